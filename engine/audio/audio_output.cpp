// Sound out through SDL_mixer: the device opened (or the dummy driver), clips played on channels, paused, stopped.
#include "engine/audio/audio_output.h"

#include <algorithm>
#include <cstring>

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

// Rate and chunk size are requests: the ALLOW flags let the device answer with another rate or
// channel count, and makeChunk() converts to whatever openMixer() recorded. At 44100 Hz a chunk of
// 1024 frames lasts about 23 ms.
constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
// When no device opens the mixer falls back to SDL's dummy driver, which plays nothing: larger
// chunks keep its mixing thread from waking 43 times a second for silence.
constexpr int kFallbackChunkSize = 4096;
constexpr int kStartChannels = 32;
constexpr int kMaxChannels = 256;  // a coin shower plays many pickups at once

// Maps 0..1 onto the mixer's 0..128, rounded to the nearest step: 0.7 gives 89.6 + 0.5, cut to 90.
// Values out of range are clamped first.
int mixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

AudioOutput::~AudioOutput() { close(); }

// On success the device's actual rate, format and channel count are kept, and makeChunk() relies
// on them. A failed query closes the device again, so false leaves nothing open.
bool AudioOutput::openMixer(int chunkSize) {
    if (mix::lib().OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, chunkSize, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0)
        return false;
    int freq = 0, chans = 0;
    Uint16 fmt = 0;
    if (mix::lib().QuerySpec(&freq, &fmt, &chans) == 0) {
        mix::lib().CloseAudio();
        return false;
    }
    frequency_ = freq;
    format_ = fmt;
    channels_ = chans;
    return true;
}

bool AudioOutput::open(bool fallBackToDummy) {
    if (open_) return real_;
    if (!mix::load()) {
        SDL_Log("audio: SDL_mixer cannot be loaded (%s); carrying on without sound", SDL_GetError());
        return false;
    }
    bool subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    bool mixer = subsystem && openMixer(kChunkSize);
    if (mixer) {
        const char* driver = SDL_GetCurrentAudioDriver();
        const std::string name = driver ? driver : "";
        // Opening can succeed on a driver that reaches no speaker; without the fallback that
        // counts as having no device.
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
            mixer = SDL_AudioInit("dummy") == 0 && openMixer(kFallbackChunkSize);
        } else {
            // The subsystem is not up here, so the driver is chosen through a hint, at override
            // priority so that an environment setting cannot win. The reset below keeps the choice
            // out of later initialisations.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            mixer = subsystem && openMixer(kFallbackChunkSize);
        }
    }
    if (!mixer) {
        SDL_Log("audio: not even the dummy driver opens (%s)", SDL_GetError());
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }

    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string name = driver ? driver : "";
    real_ = name != "dummy" && name != "disk" && !name.empty();
    open_ = true;
    mix::lib().AllocateChannels(kStartChannels);
    // Slot ch holds the last voice given to that channel, 0 for none. The vector's size is also
    // the channel count freeChannel() works from, so it must follow each AllocateChannels call.
    channelVoice_.assign(kStartChannels, 0);
    voiceChannel_.clear();
    // Clips added before now wait for this point, since chunks need the device's format.
    for (const auto& [clipName, clip] : clips_)
        if (Mix_Chunk* chunk = makeChunk(clip)) chunks_[clipName] = chunk;
    return real_;
}

void AudioOutput::close() {
    if (!open_) return;
    mix::lib().HaltChannel(-1);
    // Chunks are freed while the mixer is still open; clips_ stays filled, so a later open() can
    // build them anew.
    for (auto& [name, chunk] : chunks_) mix::lib().FreeChunk(chunk);
    chunks_.clear();
    channelVoice_.clear();
    voiceChannel_.clear();
    mix::lib().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    real_ = false;
}

void AudioOutput::abandon() {
    if (!open_) return;
    mix::lib().HaltChannel(-1);
    chunks_.clear();  // the mixer may still read them: they go with the process
    channelVoice_.clear();
    voiceChannel_.clear();
    // With open_ false, the destructor's close() returns at once and leaves the device alone.
    open_ = false;
    real_ = false;
}

Mix_Chunk* AudioOutput::makeChunk(const Clip& clip) const {
    if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format_, static_cast<Uint8>(channels_),
                          frequency_) < 0) {
        SDL_Log("audio: cannot convert clip '%s': %s", clip.name.c_str(), SDL_GetError());
        return nullptr;
    }
    const int bytes = static_cast<int>(clip.samples.size() * sizeof(int16_t));
    cvt.len = bytes;
    // SDL converts in place, so the buffer needs room for the largest stage, len_mult times the
    // input. 1000 mono samples at 22050 Hz are 2000 bytes and become about 8000 as 16-bit stereo
    // at 44100 Hz.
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
    // Marks abuf as owned by the chunk; without it Mix_FreeChunk would release only the struct.
    chunk->allocated = 1;
    chunk->abuf = cvt.buf;
    chunk->alen = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : bytes);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

void AudioOutput::addClip(const Clip& clip) {
    clips_[clip.name] = clip;
    if (!open_) return;
    auto it = chunks_.find(clip.name);
    if (it != chunks_.end()) {
        mix::lib().FreeChunk(it->second);  // halts the channels that play it
        chunks_.erase(it);
    }
    // If the new clip yields no chunk, the name stays without one and play() returns -1 for it.
    if (Mix_Chunk* chunk = makeChunk(clip)) chunks_[clip.name] = chunk;
}

// Looks for a channel with nothing on it; a paused one still counts as playing and is not taken.
// When all are busy the pool doubles, 32 to 64 to 128 to 256, and the first new channel has the
// old count as its index. With 256 busy it returns -1.
int AudioOutput::freeChannel() {
    const int count = static_cast<int>(channelVoice_.size());
    for (int ch = 0; ch < count; ++ch)
        if (!mix::lib().Playing(ch)) return ch;
    if (count >= kMaxChannels) return -1;
    const int grown = std::min(count * 2, kMaxChannels);
    mix::lib().AllocateChannels(grown);
    channelVoice_.resize(static_cast<size_t>(grown), 0);
    return count;
}

int AudioOutput::play(const std::string& clip, float volume, bool loop) {
    if (!open_) return -1;
    auto it = chunks_.find(clip);
    if (it == chunks_.end()) return -1;
    const int ch = freeChannel();
    if (ch < 0) return -1;
    // Set before the start, because the channel still has the volume its last sound left.
    mix::lib().Volume(ch, mixVolume(volume));
    if (mix::lib().PlayChannelTimed(ch, it->second, loop ? -1 : 0, -1) < 0) return -1;
    const int voice = nextVoice_++;
    // A sound that simply ends leaves its mapping behind; it is dropped here, when the channel is
    // taken over.
    if (const int old = channelVoice_[static_cast<size_t>(ch)]; old != 0) voiceChannel_.erase(old);
    channelVoice_[static_cast<size_t>(ch)] = voice;
    voiceChannel_[voice] = ch;
    return voice;
}

int AudioOutput::channelOf(int voice) const {
    if (!open_) return -1;
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return -1;
    return channelVoice_[static_cast<size_t>(it->second)] == voice ? it->second : -1;
}

void AudioOutput::setVolume(int voice, float volume) {
    if (const int ch = channelOf(voice); ch >= 0) mix::lib().Volume(ch, mixVolume(volume));
}

void AudioOutput::pause(int voice) {
    if (const int ch = channelOf(voice); ch >= 0) mix::lib().Pause(ch);
}

void AudioOutput::resume(int voice) {
    if (const int ch = channelOf(voice); ch >= 0) mix::lib().Resume(ch);
}

void AudioOutput::stop(int voice) {
    const int ch = channelOf(voice);
    if (ch < 0) return;
    mix::lib().HaltChannel(ch);
    // Both maps are cleared together, so the id reaches nothing from here on.
    channelVoice_[static_cast<size_t>(ch)] = 0;
    voiceChannel_.erase(voice);
}

// A voice whose sound has ended can still map to its channel, so the mixer has the last word.
bool AudioOutput::isVoicePlaying(int voice) const {
    const int ch = channelOf(voice);
    return ch >= 0 && mix::lib().Playing(ch) != 0;
}

}  // namespace engine
