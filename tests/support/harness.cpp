/*
 * Ties one headless runtime to the lifetime of a test object. The constructor makes the data
 * folder, starts the runtime on it and fills the store; the destructor takes these down in
 * reverse. The pointer and back-key helpers queue an input and then run a frame to have it
 * handled, while touches() sets its count without running one.
 */
#include "tests/support/harness.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/pointer_actions.h"
#include "app/state_dump.h"

namespace qvtest {

namespace fs = std::filesystem;

std::string makeTempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary folder for " + prefix);
    return buf.data();
}

Harness::Harness(HarnessOptions o) : dataDir_(makeTempDir("qv-harness")) {
    engine::RuntimeOptions ro;
    ro.headless = true;
    ro.dataDir = dataDir_;
    ro.lang = o.lang;
    ro.seed = o.seed;
    ro.fps = o.fps;
    ro.assetDir = o.assetDir;
    ro.audio = o.audio;
    ro.videoOnThread = o.videoOnThread;
    // A constructor that throws never gets its destructor run, so the folder has to be removed
    // here before the exception goes on.
    try {
        runtime_ = std::make_unique<engine::Runtime>(ro);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
        throw;
    }
    for (auto& [k, v] : o.ints) store().setInt(k, v);
    for (auto& [k, v] : o.strings) store().setString(k, v);
}

Harness::~Harness() {
    // The runtime goes first because it was given this folder; left to member destruction, it
    // would outlive the folder.
    runtime_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

void Harness::loadScene(const std::string& name) { runtime_->loadScene(name); }
void Harness::frames(int n) { runtime_->frames(n); }
void Harness::seconds(double s) { runtime_->frames(runtime_->framesFor(s)); }

void Harness::press(const std::string& name) {
    engine::Object* o = app::topmostNamed(engine(), name);
    if (!o) throw std::runtime_error("no active object named \"" + name + "\" to press");
    pressObject(o);
}

void Harness::pressObject(engine::Object* obj) {
    if (!obj) throw std::invalid_argument("pressObject: no object");
    // The point is taken once, so the release lands where the press did even if the object moves
    // in between.
    engine::Vec2 at = app::pressPoint(*obj);
    app::queuePointer(engine(), engine::PointerInput::Type::Down, at);
    frames(1);
    app::queuePointer(engine(), engine::PointerInput::Type::Up, at);
    frames(1);
}

void Harness::down(float x, float y) {
    app::queuePointer(engine(), engine::PointerInput::Type::Down, {x, y});
    frames(1);
}
void Harness::move(float x, float y) {
    app::queuePointer(engine(), engine::PointerInput::Type::Move, {x, y});
    frames(1);
}
void Harness::up(float x, float y) {
    app::queuePointer(engine(), engine::PointerInput::Type::Up, {x, y});
    frames(1);
}
void Harness::touches(int n) { engine().setTouchCount(n); }
void Harness::back() {
    engine().queueBackKey();
    frames(1);
}

nlohmann::json Harness::dump() { return app::stateDump(engine()); }

bool Harness::screenshot(const std::string& path, std::string* error) { return runtime_->screenshot(path, error); }

}  // namespace qvtest
