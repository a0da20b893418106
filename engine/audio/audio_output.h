#pragma once

// Plays synthesised clips: through SDL_mixer (engine/platform/generic/), or through the browser's
// Web Audio (engine/platform/web/). Fire-and-forget: the game keeps its own idea of
// whether a sound is playing (engine time and clip length), so nothing here feeds back into
// game logic and headless runs stay deterministic.
//
// Each play() takes a mixer channel and returns a voice id that is never reused; a voice id whose
// channel has since been given to another sound no longer reaches it, so stopping a finished
// sound cannot cut off a newer one.

#include <memory>
#include <string>

#include "engine/audio/synth.h"

namespace engine {

class AudioOutput {
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the audio device; when none opens, falls back to SDL's dummy driver and carries on
    // silently (or, without fallBackToDummy, stays closed). Returns whether real sound is available.
    bool open(bool fallBackToDummy = true);
    void close();
    // For the end of the process: silences every channel and leaves the device open, so that no
    // one waits for the audio thread to drain its buffers; the process's exit closes it.
    void abandon();
    bool isOpen() const;
    bool hasRealSound() const;
    // Whether the clips added are held outside the program's memory (a browser's Web Audio
    // buffers): a caller need not keep their samples for it.
    bool holdsClipsOutside() const;

    // Adds (or replaces) a clip by its name. Clips added before open() are kept and converted
    // when the mixer opens.
    void addClip(const Clip& clip);

    // Returns a voice id, or -1 when the mixer is not open, the clip is unknown or empty, or no
    // channel could be had. Volume 0..1.
    int play(const std::string& clip, float volume, bool loop);
    void setVolume(int voice, float volume);
    void pause(int voice);
    void resume(int voice);
    void stop(int voice);

    // Mixer-side state of a voice (still sounding or paused); for diagnostics and tests only.
    bool isVoicePlaying(int voice) const;

private:
    // What the system's output keeps (engine/platform/<system>/audio_output.cpp: SDL_mixer's
    // channels, or the browser's Web Audio voices).
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace engine
