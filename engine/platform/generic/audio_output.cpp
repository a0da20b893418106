// Sound out through SDL_mixer: the device opened (or the dummy driver), clips played on channels, paused, stopped.
#include "engine/audio/audio_output.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/mixer_library.h"

namespace engine {

namespace mix {
namespace {
// Only once open() loaded it.
const Library& lib() { return *load(); }
}  // namespace
}  // namespace mix

namespace {

constexpr int kFrequency = 44100;
// In sample frames: 1024 at 44100 Hz is about 23 ms of sound per mixing step.
constexpr int kChunkSize = 1024;
// When no device opens the mixer falls back to SDL's dummy driver, which plays nothing: larger
// chunks keep its mixing thread from waking 43 times a second for silence.
constexpr int kFallbackChunkSize = 4096;
constexpr int kStartChannels = 32;
constexpr int kMaxChannels = 256;  // a coin shower plays many pickups at once

int mixVolume(float v) {
    // Rounds to the nearest of SDL_mixer's steps, 0 to 128: 0.7 gives 89.6, plus 0.5 is 90.1, so
    // 90.
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

// SDL_mixer's side: the clips by name, their chunks in the device's format, and which voice plays
// on each mixer channel.
struct AudioOutput::State {
    bool openMixer(int chunkSize);
    Mix_Chunk* makeChunk(const Clip& clip) const;
    int channelOf(int voice) const;
    int freeChannel();

    bool open = false;
    // False while open on the dummy or disk driver: clips then play without being heard.
    bool real = false;
    // Frequency, channels and format are what the mixer reports after opening, which may differ
    // from what was asked. makeChunk() converts to these.
    int frequency = 0;
    int channels = 0;
    unsigned short format = 0;
    std::unordered_map<std::string, Clip> clips;
    // Filled only while open. The clips above outlive close(), so the next open() can build the
    // chunks again.
    std::unordered_map<std::string, Mix_Chunk*> chunks;
    std::vector<int> channelVoice;           // voice id on each mixer channel, 0 = none
    // The reverse of channelVoice. A voice that ends by itself stays in both until its channel is
    // reused or the output closes.
    std::unordered_map<int, int> voiceChannel;
    // Keeps counting across close() and open(), so an old id does not come to mean a newer sound.
    int nextVoice = 1;
};

AudioOutput::AudioOutput() : s_(std::make_unique<State>()) {}

AudioOutput::~AudioOutput() { close(); }

bool AudioOutput::isOpen() const { return s_->open; }

bool AudioOutput::hasRealSound() const { return s_->real; }

bool AudioOutput::holdsClipsOutside() const { return false; }

bool AudioOutput::State::openMixer(int chunkSize) {
    if (mix::lib().OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, chunkSize, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0)
        return false;
    int freq = 0, chans = 0;
    Uint16 fmt = 0;
    // Zero means the query failed. Without the device's format no clip could be converted, so the
    // device is closed again.
    if (mix::lib().QuerySpec(&freq, &fmt, &chans) == 0) {
        mix::lib().CloseAudio();
        return false;
    }
    frequency = freq;
    format = fmt;
    channels = chans;
    return true;
}

bool AudioOutput::open(bool fallBackToDummy) {
    // A repeated call reopens nothing and ignores its argument; it just reports whether the sound
    // is real.
    if (s_->open) return s_->real;
    if (!mix::load()) {
        SDL_Log("audio: SDL_mixer cannot be loaded (%s); carrying on without sound", SDL_GetError());
        return false;
    }
    bool subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    bool mixer = subsystem && s_->openMixer(kChunkSize);
    if (mixer) {
        const char* driver = SDL_GetCurrentAudioDriver();
        const std::string name = driver ? driver : "";
        // SDL can itself end up on a driver that makes no sound. A caller that did not accept the
        // fallback gets that treated as having no device.
        if (!fallBackToDummy && (name == "dummy" || name == "disk" || name.empty())) {
            mix::lib().CloseAudio();
            mixer = false;
        }
    }
    if (!mixer && !fallBackToDummy) {
        SDL_Log("audio: no audio device (%s); carrying on without sound", SDL_GetError());
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (!mixer) {
        SDL_Log("audio: no audio device (%s); carrying on without sound", SDL_GetError());
        if (subsystem) {
            // Switch the running audio subsystem over to the dummy driver.
            mixer = SDL_AudioInit("dummy") == 0 && s_->openMixer(kFallbackChunkSize);
        } else {
            // The override priority beats a driver chosen through the environment. The hint is
            // reset right after the init, so later ones choose normally.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            mixer = subsystem && s_->openMixer(kFallbackChunkSize);
        }
    }
    if (!mixer) {
        SDL_Log("audio: not even the dummy driver opens (%s)", SDL_GetError());
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }

    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string name = driver ? driver : "";
    s_->real = name != "dummy" && name != "disk" && !name.empty();
    s_->open = true;
    mix::lib().AllocateChannels(kStartChannels);
    // Must stay as long as the mixer's channel count, because channel numbers index it directly.
    s_->channelVoice.assign(kStartChannels, 0);
    s_->voiceChannel.clear();
    // Clips added while closed get their chunks here, now that the device's format is known.
    for (const auto& [clipName, clip] : s_->clips)
        if (Mix_Chunk* chunk = s_->makeChunk(clip)) s_->chunks[clipName] = chunk;
    return s_->real;
}

void AudioOutput::close() {
    if (!s_->open) return;
    // Playback stops first, then the chunks are freed, and only then do the mixer and the
    // subsystem go.
    mix::lib().HaltChannel(-1);
    for (auto& [name, chunk] : s_->chunks) mix::lib().FreeChunk(chunk);
    s_->chunks.clear();
    s_->channelVoice.clear();
    s_->voiceChannel.clear();
    mix::lib().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_->open = false;
    s_->real = false;
}

// Unlike close(), frees no chunk and leaves the device and the audio subsystem as they are. With
// open cleared, the destructor's close() then does nothing.
void AudioOutput::abandon() {
    if (!s_->open) return;
    mix::lib().HaltChannel(-1);
    s_->chunks.clear();  // the mixer may still read them: they go with the process
    s_->channelVoice.clear();
    s_->voiceChannel.clear();
    s_->open = false;
    s_->real = false;
}

Mix_Chunk* AudioOutput::State::makeChunk(const Clip& clip) const {
    // No chunk is made for an empty clip or one without a sample rate, so play() returns -1 for
    // it.
    if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
    SDL_AudioCVT cvt;
    // Clips are taken as mono 16-bit samples in native byte order.
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format, static_cast<Uint8>(channels),
                          frequency) < 0) {
        SDL_Log("audio: cannot convert clip '%s': %s", clip.name.c_str(), SDL_GetError());
        return nullptr;
    }
    const int bytes = static_cast<int>(clip.samples.size() * sizeof(int16_t));
    cvt.len = bytes;
    // SDL converts in place, so the buffer needs room for the largest stage. Mono 22050 Hz to
    // stereo 44100 Hz, both 16-bit, turns 1000 bytes into about 4000.
    cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(bytes) * cvt.len_mult));
    if (!cvt.buf) return nullptr;
    std::memcpy(cvt.buf, clip.samples.data(), static_cast<size_t>(bytes));
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    // Mix_FreeChunk releases both blocks with SDL_free.
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    // Marks the sample buffer as owned by the chunk, so Mix_FreeChunk releases it too.
    chunk->allocated = 1;
    chunk->abuf = cvt.buf;
    chunk->alen = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : bytes);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

void AudioOutput::addClip(const Clip& clip) {
    // Stored even while closed, for open() to convert later. A clip of the same name is replaced.
    s_->clips[clip.name] = clip;
    if (!s_->open) return;
    auto it = s_->chunks.find(clip.name);
    if (it != s_->chunks.end()) {
        mix::lib().FreeChunk(it->second);  // halts the channels that play it
        s_->chunks.erase(it);
    }
    if (Mix_Chunk* chunk = s_->makeChunk(clip)) s_->chunks[clip.name] = chunk;
}

int AudioOutput::State::freeChannel() {
    const int count = static_cast<int>(channelVoice.size());
    for (int ch = 0; ch < count; ++ch)
        if (!mix::lib().Playing(ch)) return ch;
    if (count >= kMaxChannels) return -1;
    const int grown = std::min(count * 2, kMaxChannels);
    // Doubles up to the limit, 32, 64, 128, 256. The old channels keep their numbers, so the first
    // new one is the old count.
    mix::lib().AllocateChannels(grown);
    channelVoice.resize(static_cast<size_t>(grown), 0);
    return count;
}

int AudioOutput::play(const std::string& clip, float volume, bool loop) {
    if (!s_->open) return -1;
    auto it = s_->chunks.find(clip);
    if (it == s_->chunks.end()) return -1;
    const int ch = s_->freeChannel();
    if (ch < 0) return -1;
    // A channel keeps the volume of its previous sound, so it is set before the new one starts.
    mix::lib().Volume(ch, mixVolume(volume));
    // Loops count the repeats after the first pass: -1 repeats without end, 0 plays once. The last
    // -1 sets no time limit.
    if (mix::lib().PlayChannelTimed(ch, it->second, loop ? -1 : 0, -1) < 0) return -1;
    const int voice = s_->nextVoice++;
    // The channel's previous voice has ended. Dropping its id keeps later calls with it from
    // reaching the new sound.
    if (const int old = s_->channelVoice[static_cast<size_t>(ch)]; old != 0) s_->voiceChannel.erase(old);
    s_->channelVoice[static_cast<size_t>(ch)] = voice;
    s_->voiceChannel[voice] = ch;
    return voice;
}

int AudioOutput::State::channelOf(int voice) const {
    if (!open) return -1;
    auto it = voiceChannel.find(voice);
    if (it == voiceChannel.end()) return -1;
    // Both maps must agree on the voice. A finished voice still resolves here until its channel is
    // reused.
    return channelVoice[static_cast<size_t>(it->second)] == voice ? it->second : -1;
}

void AudioOutput::setVolume(int voice, float volume) {
    if (const int ch = s_->channelOf(voice); ch >= 0) mix::lib().Volume(ch, mixVolume(volume));
}

void AudioOutput::pause(int voice) {
    if (const int ch = s_->channelOf(voice); ch >= 0) mix::lib().Pause(ch);
}

void AudioOutput::resume(int voice) {
    if (const int ch = s_->channelOf(voice); ch >= 0) mix::lib().Resume(ch);
}

void AudioOutput::stop(int voice) {
    const int ch = s_->channelOf(voice);
    if (ch < 0) return;
    mix::lib().HaltChannel(ch);
    // Once both entries are cleared the id no longer resolves, so stopping it again does nothing.
    s_->channelVoice[static_cast<size_t>(ch)] = 0;
    s_->voiceChannel.erase(voice);
}

bool AudioOutput::isVoicePlaying(int voice) const {
    const int ch = s_->channelOf(voice);
    // The mixer is asked as well, because a finished voice can still have its channel. A paused
    // one counts as playing.
    return ch >= 0 && mix::lib().Playing(ch) != 0;
}

}  // namespace engine
