#pragma once
// The running game: the engine wired to its services (store, device, physics, audio, renderer,
// scene files) and the settings of assets/settings.json. Windowed play and the headless driver
// both go through here. The game reaches none of it: what it asks of the platform goes through
// its Device (engine/platform/device.h), which the runtime gives the settings it needs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/rewarded_video.h"
#include "engine/platform/save_notice.h"
#include "engine/platform/window_loop.h"

namespace engine {

class Store;
class Device;
class HeadlessDevice;
class MixerAudioSink;
class Renderer;

struct RuntimeOptions {
    bool headless = true;
    std::string dataDir;             // "" = the platform's per-user folder (SDL_GetPrefPath)
    std::string lang;                // "RU", "DE", "FR", "EN" or ""; overrides the device language
    std::optional<uint64_t> seed;    // default: 1 headless, the clock in a window
    int fps = 60;                    // headless frame rate (frame time 1/fps)
    std::string scene;               // "" = the settings' first scene
    std::string clock;               // headless: the device clock at start, "YYYY-MM-DD HH:MM:SS" ("" = now)
    std::string assetDir;            // "" = $QV_ASSET_DIR, else the build's asset folder
    // Overrides of assets/settings.json ("" = keep the file's value).
    std::string policyUrl;
    std::string levelPolicyUrl;
    std::string adUnit;
    bool audio = true;               // synthesise the sounds and open the mixer
    // Headless: the rewarded-video stand-in runs in real time on a thread of its own, as in a
    // window, instead of counting down in engine time.
    bool videoOnThread = false;
    // The window (playing, not headless): its renderer, and its size in points (0 x 0: as the
    // player left it, else fitted to the screen).
    RendererChoice renderer = RendererChoice::Auto;
    int windowWidth = 0, windowHeight = 0;
};

// assets/settings.json.
struct RuntimeSettings {
    std::string firstScene = "Demo";
    std::string policyUrl;
    std::string levelPolicyUrl;
    std::string rewardedAdUnit;

    // Reads the file; a missing file gives the defaults, a bad one throws std::runtime_error.
    static RuntimeSettings load(const std::string& file);
};

class Runtime {
public:
    using AdListener = std::function<void(const AdEventRecord&)>;

    // Throws std::runtime_error when the settings, the data folder or the sounds are unusable.
    explicit Runtime(RuntimeOptions options);
    ~Runtime();  // saves the store
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime the game runs in (nullptr when none).
    static Runtime* current();

    Engine& engine() { return *engine_; }
    Store& store() { return *store_; }
    Device& device();
    HeadlessDevice* headlessDevice() { return headless_.get(); }  // null in a window
    Device* windowDevice() { return window_.get(); }               // null headless
    MixerAudioSink* audio() { return audio_.get(); }               // null with options.audio off
    Renderer& renderer();
    const RuntimeOptions& options() const { return options_; }
    const RuntimeSettings& settings() const { return settings_; }
    const std::string& assetDir() const { return assetDir_; }
    const std::string& dataDir() const { return dataDir_; }
    // The scene a run starts in: --scene, else the settings' first scene.
    std::string startScene() const;

    // Headless frames of 1/fps seconds.
    float frameTime() const { return 1.0f / float(options_.fps); }
    // One frame: the device clock and video countdown move on, rewarded-video events reach their
    // listeners, the engine runs the frame, the store is saved if it changed.
    void step();
    void step(float dt);
    void frames(int n);
    // How many frames cover `seconds` (at least one for any positive time).
    int framesFor(double seconds) const;
    // Loads a scene at once and runs until its first frame has run.
    void loadScene(const std::string& name);
    // The run ends (or the app goes to the background): the behaviours' onLeaving(), then the
    // store is saved.
    void leave();

    // Windowed play from the start scene until the player quits; returns the process exit code.
    // beforeFrame, when given, is asked before every frame (see WindowOptions::beforeFrame).
    int runWindow(std::function<int()> beforeFrame = {});
    // Loads the start scene for runWindow ahead of it (once; runWindow then does not load it again),
    // so that the load can go on while the video system starts on another thread.
    void prepareWindow();

    // Renders the current frame to a PNG of w x h pixels (headless through the software renderer).
    bool screenshot(const std::string& path, std::string* error, int w = 720, int h = 1280);

    // Rewarded-video events, delivered on the main thread at the start of a frame (the device's
    // listeners).
    int addAdListener(AdListener listener);
    void removeAdListener(int id);

    // Called by the window loop around each engine frame.
    void beforeFrame(float dt);
    void afterFrame();

private:
    bool windowPrepared_ = false;
    void deliverAdEvents();
    void armAdPump();

    RuntimeOptions options_;
    RuntimeSettings settings_;
    std::string assetDir_;
    std::string dataDir_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<HeadlessDevice> headless_;
    std::unique_ptr<Device> window_;  // the system's (window_device.h)
    std::unique_ptr<MixerAudioSink> audio_;
    std::unique_ptr<Renderer> renderer_;
    SaveRefusalNotice saveNotice_;
    std::unique_ptr<Engine> engine_;  // last: goes first, before the services it uses
    Runtime* previous_ = nullptr;
};

// Where the assets are when none is given: $QV_ASSET_DIR, else those of the installed game beside
// the binary, else the build tree's folder.
std::string defaultAssetDir();

}  // namespace engine
