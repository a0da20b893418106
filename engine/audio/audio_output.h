#pragma once

// Plays synthesised clips through SDL_mixer. Fire-and-forget: the game keeps its own idea of
// whether a sound is playing (engine time and clip length), so nothing here feeds back into
// game logic and headless runs stay deterministic.
//
// Each play() takes a mixer channel and returns a voice id that is never reused; a voice id whose
// channel has since been given to another sound no longer reaches it, so stopping a finished
// sound cannot cut off a newer one.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/synth.h"

struct Mix_Chunk;

namespace engine {

class AudioOutput {
public:
    AudioOutput() = default;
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
    bool isOpen() const { return open_; }
    bool hasRealSound() const { return real_; }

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
    bool openMixer(int chunkSize);
    Mix_Chunk* makeChunk(const Clip& clip) const;
    int channelOf(int voice) const;
    int freeChannel();

    bool open_ = false;
    bool real_ = false;
    int frequency_ = 0;
    int channels_ = 0;
    unsigned short format_ = 0;
    std::unordered_map<std::string, Clip> clips_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::vector<int> channelVoice_;           // voice id on each mixer channel, 0 = none
    std::unordered_map<int, int> voiceChannel_;
    int nextVoice_ = 1;
};

}  // namespace engine
