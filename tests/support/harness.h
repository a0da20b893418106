#pragma once
// Boots the game headless for a test: a temporary data folder (removed afterwards), a fixed seed,
// optional language and store values, fixed frames of 1/60 s. Actions run frames so that a test
// reads like the behaviour it checks:
//
//   HarnessOptions o;
//   o.lang = "DE";
//   o.ints = {{"LEVEL", 3}};
//   Harness h(o);
//   h.loadScene("Demo");
//   h.press("dropbutton");
//   EXPECT_EQ(h.engine().find("box1")->name, "box1");
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/platform/headless/headless_device.h"
#include "engine/runtime/runtime.h"
#include "engine/base/store.h"

namespace qvtest {

struct HarnessOptions {
    std::string lang;                           // "" = the device's language ("en")
    uint64_t seed = 1;
    int fps = 60;
    std::map<std::string, int> ints;            // store values set before anything runs
    std::map<std::string, std::string> strings;
    std::string assetDir;                       // "" = the game's assets
    bool audio = true;
    bool videoOnThread = false;                 // the rewarded video in real time on its own thread
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Loads the scene and runs until its first frame has run.
    void loadScene(const std::string& name);
    void frames(int n = 1);
    void seconds(double s);

    // Pointer down on the centre of the topmost active object named `name`, a frame, up, a frame.
    // Fails the test (throws) when there is no such object.
    void press(const std::string& name);
    void pressObject(engine::Object* obj);
    // One pointer event at a world point, then one frame.
    void down(float x, float y);
    void move(float x, float y);
    void up(float x, float y);
    void touches(int n);
    // The back key goes down in the next frame, which runs.
    void back();

    engine::Runtime& runtime() { return *runtime_; }
    engine::Engine& engine() { return runtime_->engine(); }
    engine::Store& store() { return runtime_->store(); }
    engine::HeadlessDevice& device() { return *runtime_->headlessDevice(); }
    // Shorthands: the first active object of that name (nullptr when none).
    engine::Object* find(const std::string& name) { return engine().find(name); }

    nlohmann::json dump();
    // Writes a PNG of the current frame; false (with the reason) when it fails.
    bool screenshot(const std::string& path, std::string* error = nullptr);

    const std::string& dataDir() const { return dataDir_; }

private:
    std::string dataDir_;
    std::unique_ptr<engine::Runtime> runtime_;
};

// A fresh empty folder under the system's temporary folder; the caller removes it.
std::string makeTempDir(const std::string& prefix);

}  // namespace qvtest
