// The running game: the engine wired to its store, device, physics, audio, renderer and scene files.
#include "engine/runtime/runtime.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/data/scene_loader.h"
#include "engine/physics/box2d_physics.h"
#include "engine/platform/headless/headless_device.h"
#include "engine/platform/recording_device.h"
#include "engine/platform/mixer_audio_sink.h"
#include "engine/base/safe_file.h"
#include "engine/base/start_trace.h"
#include "engine/base/store.h"
#include "engine/platform/window_device.h"
#include "engine/platform/window_loop.h"
#include "engine/render/image_library.h"
#include "engine/render/picture_cache.h"
#include "engine/render/renderer.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

Runtime* g_runtime = nullptr;

std::string stringSetting(const nlohmann::json& doc, const char* key, const std::string& file, const std::string& fallback) {
    auto it = doc.find(key);
    if (it == doc.end()) return fallback;
    if (!it->is_string()) throw std::runtime_error(file + ": setting \"" + key + "\" must be a string");
    return it->get<std::string>();
}

}  // namespace

RuntimeSettings RuntimeSettings::load(const std::string& file) {
    RuntimeSettings s;
    std::string text, why;
    RegularFile in;
    bool absent = false;
    if (!in.open(file, kMaxAssetBytes, &why, true, &absent)) {
        if (absent) return s;
        throw std::runtime_error("the settings cannot be read: " + why);
    }
    if (!in.readAll(&text)) throw std::runtime_error(file + ": the settings cannot be read");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file + ": not valid JSON: " + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error(file + ": the settings are one JSON object");
    s.firstScene = stringSetting(doc, "firstScene", file, s.firstScene);
    s.policyUrl = stringSetting(doc, "policyUrl", file, s.policyUrl);
    s.levelPolicyUrl = stringSetting(doc, "levelPolicyUrl", file, s.levelPolicyUrl);
    s.rewardedAdUnit = stringSetting(doc, "rewardedAdUnit", file, s.rewardedAdUnit);
    if (s.firstScene.empty()) throw std::runtime_error(file + ": setting \"firstScene\" is empty");
    return s;
}

std::string defaultAssetDir() {
    if (const char* env = std::getenv("QV_ASSET_DIR"); env && *env) return env;
#ifdef QV_INSTALLED_ASSET_DIR
    // An installed game: its assets lie beside its binary (prefix/bin and prefix/share/...),
    // wherever the prefix is and whatever the working folder.
    if (char* base = SDL_GetBasePath()) {
        fs::path installed = fs::path(base) / QV_INSTALLED_ASSET_DIR;
        SDL_free(base);
        std::error_code ec;
        if (fs::is_regular_file(installed / "settings.json", ec)) return fs::weakly_canonical(installed, ec).string();
    }
#endif
#ifdef QV_ASSET_DIR
    return QV_ASSET_DIR;
#else
    return "assets";
#endif
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    if (options_.fps <= 0 || options_.fps > 1000) throw std::runtime_error("the frame rate must be between 1 and 1000");
    assetDir_ = options_.assetDir.empty() ? defaultAssetDir() : options_.assetDir;
    settings_ = RuntimeSettings::load((fs::path(assetDir_) / "settings.json").string());
    if (!options_.policyUrl.empty()) settings_.policyUrl = options_.policyUrl;
    if (!options_.levelPolicyUrl.empty()) settings_.levelPolicyUrl = options_.levelPolicyUrl;
    if (!options_.adUnit.empty()) settings_.rewardedAdUnit = options_.adUnit;

    if (options_.dataDir.empty()) {
        char* pref = SDL_GetPrefPath("quellivox", "Quellivox");
        if (!pref) throw std::runtime_error(std::string("no folder for the player's data: ") + SDL_GetError());
        dataDir_ = pref;
        SDL_free(pref);
    } else {
        dataDir_ = options_.dataDir;
        std::error_code ec;
        fs::create_directories(dataDir_, ec);
        if (ec) throw std::runtime_error("cannot make the data folder " + dataDir_ + ": " + ec.message());
    }

    engine_ = std::make_unique<Engine>();
    auto log = [this](const std::string& line) { engine_->log(line); };

    store_ = std::make_unique<Store>();
    store_->setLogger(log);
    store_->open(fs::path(dataDir_) / "player-state.json");
    engine_->setStore(store_.get());
    startMark("runtime: store read");

    Device* device = nullptr;
    std::optional<LocalDateTime> clockBase;
    if (!options_.clock.empty()) {
        clockBase = parseDateTime(options_.clock);
        if (!clockBase) throw std::runtime_error("the clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + options_.clock + "\"");
    }
    if (options_.headless) {
        const auto video =
            options_.videoOnThread ? RewardedVideoService::Countdown::Thread : RewardedVideoService::Countdown::Manual;
        auto d = clockBase ? std::make_unique<RecordingDevice<HeadlessDevice>>(*clockBase, video)
                           : std::make_unique<RecordingDevice<HeadlessDevice>>(video);
        d->events = engine_.get();
        device = d.get();
        headless_ = std::move(d);
    } else {
        window_ = makeWindowDevice(*engine_);
        device = window_.get();
    }
    device->setLogger(log);
    device->setLanguageOverride(options_.lang);
    device->setPage(Page::Policy, settings_.policyUrl);
    device->setPage(Page::LevelPolicy, settings_.levelPolicyUrl);
    device->setRewardedAdUnit(settings_.rewardedAdUnit);
    engine_->setDevice(device);

    uint64_t seed = options_.seed ? *options_.seed
                    : options_.headless
                        ? 1
                        : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    engine_->random().setSeed(seed);

    engine_->setPhysics(std::make_unique<Box2DPhysics>(*engine_));
    if (options_.audio) {
        // In a window the audio device opens after the first frame (it can take a tenth of a
        // second); headless nothing is heard, so nothing is opened or synthesised.
        MixerAudioSink::Options ao;
        ao.output = options_.headless ? MixerAudioSink::Output::None : MixerAudioSink::Output::DeviceLater;
        ao.cacheDir = MixerAudioSink::defaultCacheDir();
        audio_ = std::make_unique<MixerAudioSink>((fs::path(assetDir_) / "sounds" / "recipes.json").string(), ao);
        engine_->setAudio(audio_.get());
    }
    startMark("runtime: physics and sound made");
    // In a window the loop is not ours, so rewarded-video events reach the game from a routine
    // at the end of every frame; a scene load clears such routines, so each load sets it again.
    engine_->setSceneBuilder([this, build = sceneFileBuilder(assetDir_)](Engine& e, const std::string& name) {
        build(e, name);
        if (window_) armAdPump();
    });
    engine_->setSceneCheck([dir = assetDir_](const std::string& name) { return sceneFileExists(dir, name); });

    // Made at once so that particle bursts age with the frames and screenshots show them as a
    // window would.
    renderer();

    previous_ = g_runtime;
    g_runtime = this;
}

Runtime::~Runtime() {
    store_->saveIfDirty();
    // The engine goes first: its sounds stop their voices on the way out.
    engine_.reset();
    renderer_.reset();
    audio_.reset();
    if (g_runtime == this) g_runtime = previous_;
}

Runtime* Runtime::current() { return g_runtime; }

Device& Runtime::device() {
    if (headless_) return *headless_;
    return *window_;
}

Renderer& Runtime::renderer() {
    if (!renderer_) {
        renderer_ = std::make_unique<Renderer>(assetDir_);
    }
    return *renderer_;
}

std::string Runtime::startScene() const { return options_.scene.empty() ? settings_.firstScene : options_.scene; }

void Runtime::beforeFrame(float dt) {
    if (dt > Engine::kMaxFrameTime) dt = Engine::kMaxFrameTime;
    device().tick(dt);
    deliverAdEvents();
}

void Runtime::afterFrame() {
    store_->saveIfDirty(engine_->time());
    saveNotice_.update(*store_, renderer());
}

void Runtime::step() { step(frameTime()); }

void Runtime::step(float dt) {
    beforeFrame(dt);
    engine_->frame(dt);
    renderer_->advance(*engine_, dt > Engine::kMaxFrameTime ? Engine::kMaxFrameTime : dt);
    afterFrame();
}

void Runtime::frames(int n) {
    for (int i = 0; i < n; ++i) step();
}

int Runtime::framesFor(double seconds) const {
    if (!(seconds > 0)) return 0;
    return int(std::ceil(seconds * double(options_.fps) - 1e-6));
}

void Runtime::loadScene(const std::string& name) {
    engine_->loadSceneNow(name);
    step();
}

void Runtime::leave() {
    engine_->notifyLeaving();
    store_->flush();
}

int Runtime::addAdListener(AdListener listener) { return device().listenForAds(std::move(listener)); }

void Runtime::removeAdListener(int id) { device().stopListeningForAds(id); }

void Runtime::deliverAdEvents() {
    device().deliverAdEvents([this](const AdEventRecord& ev) {
        std::string detail = std::string(adEventName(ev.event)) + " " + std::to_string(ev.handle);
        if (!ev.message.empty()) detail += ": " + ev.message;
        engine_->recordEvent("ad", detail);
    });
}

bool Runtime::screenshot(const std::string& path, std::string* error, int w, int h) {
    return renderer().screenshot(*engine_, path, w, h, error);
}

void Runtime::armAdPump() {
    engine_->runAtEndOfFrame([this] {
        deliverAdEvents();
        if (audio_) audio_->pump();
        armAdPump();
    });
}

void Runtime::prepareWindow() {
    if (!window_) throw std::logic_error("a window needs a runtime made for a window");
    if (windowPrepared_) return;
    windowPrepared_ = true;
    engine_->loadSceneNow(startScene());
    startMark("scene loaded");
    // Loaded now, while the display's connection may still be opening on another thread: the
    // kept pictures' names carry SDL_image's version.
    img::version();
    startMark("SDL_image loaded");
}

int Runtime::runWindow(std::function<int()> beforeFrame) {
    if (!window_) throw std::logic_error("runWindow needs a runtime made for a window");
    prepareWindow();
    WindowOptions wo;
    wo.beforeFrame = std::move(beforeFrame);
    wo.width = options_.windowWidth;
    wo.height = options_.windowHeight;
    wo.renderer = options_.renderer;
    wo.sizeFile = (fs::path(dataDir_) / "window.json").string();
    wo.pictureCache = PictureCache::defaultDir();
    int code = engine::runWindow(*engine_, renderer(), *store_, *window_, wo);
    store_->saveIfDirty();
    return code;
}

}  // namespace engine
