#pragma once
// The engine's audio sink over SDL_mixer: every recipe of the sound book is synthesised once per
// process and handed to the mixer. Whether a sound plays is the engine's business (engine time and
// the clip lengths given here), so runs with the dummy audio driver behave exactly like runs with
// speakers.
//
// The clips are made on worker threads while the game opens its window; their lengths come from
// the recipes at once. A sound played before its clip is ready plays in the game all the same;
// a loop (the music) starts to be heard once its clip is ready, a one-shot effect is not heard.
// In a window the audio device opens once the first frame is up (see pump()).
#include <future>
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
    // Reads and checks every recipe of `recipesFile` (assets/sounds/recipes.json) and starts
    // synthesising them. With forceDummy the mixer runs over SDL's dummy driver (headless runs).
    // Throws std::runtime_error when the book cannot be read or a recipe is wrong.
    MixerAudioSink(const std::string& recipesFile, bool forceDummy, bool deferOpen = false);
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
    // Waits until every clip is synthesised and with the mixer; true when that worked.
    bool waitForClips();
    bool clipsReady() const;
    // Once a frame: opens a deferred device (from the second call on, so the first frame is
    // drawn before) and starts loops whose clips have become ready.
    void pump();

    // The synthesised clips of a book, made once per process (they never change during a run).
    static std::shared_ptr<const std::vector<Clip>> clipsOf(const std::string& recipesFile);

private:
    // Hands a finished clip to the mixer the first time it is played.
    void prepare(const std::string& clip, bool wait);
    bool playable(const std::string& clip) const { return output_.isOpen() && added_.count(clip) != 0; }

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
    bool deferOpen_ = false;
    int pumps_ = 0;

    AudioOutput output_;
    std::string recipesFile_;
    std::shared_future<std::shared_ptr<const std::vector<Clip>>> pending_;
    std::shared_ptr<const std::vector<Clip>> clips_;  // set once the synthesis is done
    std::set<std::string> added_;                       // clips the mixer has
    std::map<std::string, double> seconds_;
};

}  // namespace engine
