#pragma once
// The engine's audio sink over SDL_mixer: every recipe of the sound book is synthesised at start-up
// and handed to the mixer. Whether a sound plays is the engine's business (engine time and the clip
// lengths given here), so runs with the dummy audio driver behave exactly like runs with speakers.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"

namespace engine {

class MixerAudioSink : public AudioSink {
public:
    // Synthesises every recipe of `recipesFile` (assets/sounds/recipes.json). With forceDummy the
    // mixer runs over SDL's dummy driver (headless runs). Throws std::runtime_error when the book
    // cannot be read or a recipe is wrong.
    MixerAudioSink(const std::string& recipesFile, bool forceDummy);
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

    // The synthesised clips of a book, made once per process (they never change during a run).
    static std::shared_ptr<const std::vector<Clip>> clipsOf(const std::string& recipesFile);

private:
    AudioOutput output_;
    std::shared_ptr<const std::vector<Clip>> clips_;
    std::map<std::string, double> seconds_;
};

}  // namespace engine
