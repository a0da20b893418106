#pragma once
// The engine's audio sink over the system's audio output (engine/audio/audio_output.h: SDL_mixer,
// or a browser's Web Audio). Whether a sound plays is the engine's business (engine
// time and the clip lengths given here, found from the recipes at once), so runs without sound
// behave exactly like runs with speakers.
//
// The clips are made only where they can be heard: by one background job (background_work.h: a
// worker thread of low priority, or in a browser a clip at a time between frames), after the
// audio device opened (in a window once the first frame is up, see pump()), the clips asked
// for first. A clip once made is kept in the user's cache folder under the hash of its recipe, so
// later starts read it instead. A loop (the music) played before its clip is ready starts to be
// heard once it is; a one-shot effect is not heard. With no audio device nothing is made at all.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"

namespace engine {

class MixerAudioSink : public AudioSink {
public:
    enum class Output {
        None,         // nothing is heard or made (headless runs): only the lengths
        Dummy,        // SDL's dummy driver, opened at once (the clips are made all the same)
        Device,       // the audio device, opened at once (the dummy driver when there is none)
        DeviceLater,  // the audio device, opened by the second pump(); nothing when there is none
    };
    struct Options {
        Output output = Output::Device;
        std::string cacheDir;  // where made clips are kept ("" = nowhere)
    };

    // Reads and checks every recipe of `recipesFile` (assets/sounds/recipes.json). Throws
    // std::runtime_error when the book cannot be read or a recipe is wrong.
    MixerAudioSink(const std::string& recipesFile, Options options);
    // forceDummy: Output::Dummy (keeping nothing); deferOpen: Output::DeviceLater; else
    // Output::Device; those two with the user's cache folder.
    MixerAudioSink(const std::string& recipesFile, bool forceDummy, bool deferOpen = false);
    // Quick: the clip being made is left to finish on its own, and an open device is not drained.
    ~MixerAudioSink() override;

    int play(const std::string& clip, float volume, bool loop) override;
    void setVolume(int voice, float volume) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void stop(int voice) override;
    bool hasClip(const std::string& clip) const override;
    double clipSeconds(const std::string& clip) const override;

    bool hasRealSound() const { return output_.hasRealSound(); }
    std::vector<std::string> clipNames() const;
    // Makes every clip that is not made yet and waits for them; true when all were made.
    bool waitForClips();
    bool clipsReady() const;
    // The made clip of that name (nullptr while it is not). Where the output holds the sound
    // outside the program's memory (a browser's), without its samples.
    const Clip* clip(const std::string& name) const;
    // Once a frame: opens a later device (from the second call on, so the first frame is drawn
    // before), hands finished clips to the mixer and starts loops whose clips have become ready.
    void pump();

    // The user's folder for clips kept between runs ("" when the platform has none).
    static std::string defaultCacheDir();

    struct Work;  // the worker's share (engine/platform/mixer_audio_sink.cpp)

private:
    void startWorker();
    void collect();  // finished clips to the mixer
    bool playable(const std::string& clip) const { return output_.isOpen() && made_.count(clip) != 0; }

    // Loops played before they could be heard, by the voice id handed out for them.
    static constexpr int kWaitingVoiceBase = 1 << 30;
    struct Waiting {
        std::string clip;
        float volume = 1;
        bool paused = false;
        int voice = -1;  // the mixer's voice once it sounds
    };
    std::map<int, Waiting> waiting_;
    int nextWaiting_ = kWaitingVoiceBase;
    Options options_;
    bool openLater_ = false;
    int pumps_ = 0;

    AudioOutput output_;
    std::shared_ptr<Work> work_;
    std::map<std::string, Clip> made_;  // clips collected from the worker
    std::map<std::string, double> seconds_;
};

}  // namespace engine
