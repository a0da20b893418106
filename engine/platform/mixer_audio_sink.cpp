#include "engine/platform/mixer_audio_sink.h"

#include <fstream>
#include <mutex>
#include <stdexcept>

#include <SDL.h>
#include <nlohmann/json.hpp>

namespace engine {

std::shared_ptr<const std::vector<Clip>> MixerAudioSink::clipsOf(const std::string& recipesFile) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<const std::vector<Clip>>> cache;
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(recipesFile);
    if (it != cache.end()) return it->second;
    std::ifstream in(recipesFile, std::ios::binary);
    if (!in) throw std::runtime_error(recipesFile + ": the sound recipes cannot be read");
    nlohmann::json book;
    try {
        book = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(recipesFile + ": not valid JSON: " + e.what());
    }
    auto clips = std::make_shared<const std::vector<Clip>>(synthesizeAll(book));
    cache[recipesFile] = clips;
    return clips;
}

MixerAudioSink::MixerAudioSink(const std::string& recipesFile, bool forceDummy) : clips_(clipsOf(recipesFile)) {
    for (const Clip& c : *clips_) {
        seconds_[c.name] = c.seconds();
        output_.addClip(c);
    }
    if (forceDummy) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    output_.open();
    if (forceDummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

MixerAudioSink::~MixerAudioSink() { output_.close(); }

int MixerAudioSink::play(const std::string& clip, float volume, bool loop) { return output_.play(clip, volume, loop); }
void MixerAudioSink::setVolume(int voice, float volume) { output_.setVolume(voice, volume); }
void MixerAudioSink::pause(int voice) { output_.pause(voice); }
void MixerAudioSink::resume(int voice) { output_.resume(voice); }
void MixerAudioSink::stop(int voice) { output_.stop(voice); }
bool MixerAudioSink::hasClip(const std::string& clip) const { return seconds_.count(clip) != 0; }
double MixerAudioSink::clipSeconds(const std::string& clip) const {
    auto it = seconds_.find(clip);
    return it == seconds_.end() ? 0.0 : it->second;
}

std::vector<std::string> MixerAudioSink::clipNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : seconds_) out.push_back(k);
    return out;
}

}  // namespace engine
