#include "engine/platform/mixer_audio_sink.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include <SDL.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

nlohmann::json readBook(const std::string& recipesFile) {
    std::ifstream in(recipesFile, std::ios::binary);
    if (!in) throw std::runtime_error(recipesFile + ": the sound recipes cannot be read");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(recipesFile + ": not valid JSON: " + e.what());
    }
}

}  // namespace

std::shared_ptr<const std::vector<Clip>> MixerAudioSink::clipsOf(const std::string& recipesFile) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<const std::vector<Clip>>> cache;
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(recipesFile);
    if (it != cache.end()) return it->second;
    auto clips = std::make_shared<const std::vector<Clip>>(synthesizeAll(readBook(recipesFile)));
    cache[recipesFile] = clips;
    return clips;
}

MixerAudioSink::MixerAudioSink(const std::string& recipesFile, bool forceDummy, bool deferOpen)
    : recipesFile_(recipesFile) {
    deferOpen_ = deferOpen && !forceDummy;
    // The lengths (and the checks of every recipe) now; the sound itself meanwhile.
    const nlohmann::json book = readBook(recipesFile);
    if (!book.is_object()) throw std::runtime_error("sound recipes: the book must be an object of name: recipe");
    for (auto it = book.begin(); it != book.end(); ++it) seconds_[it.key()] = recipeSeconds(it.value(), it.key());
    pending_ = std::async(std::launch::async, [file = recipesFile] { return clipsOf(file); }).share();

    if (deferOpen_) return;
    if (forceDummy) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    output_.open();
    if (forceDummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

void MixerAudioSink::pump() {
    if (deferOpen_ && ++pumps_ >= 2) {
        deferOpen_ = false;
        output_.open();
    }
    for (auto& [id, w] : waiting_) {
        if (w.voice >= 0) continue;
        prepare(w.clip, false);
        if (!playable(w.clip)) continue;
        w.voice = output_.play(w.clip, w.volume, true);
        if (w.paused) output_.pause(w.voice);
    }
}

MixerAudioSink::~MixerAudioSink() {
    if (pending_.valid()) pending_.wait();  // the workers finish before the sink goes
    output_.close();
}

bool MixerAudioSink::clipsReady() const {
    return clips_ || (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

void MixerAudioSink::prepare(const std::string& clip, bool wait) {
    if (!clips_) {
        if (!pending_.valid()) return;
        if (!wait && pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        try {
            clips_ = pending_.get();
        } catch (const std::exception& e) {
            SDL_Log("audio: the sounds could not be made: %s", e.what());
            pending_ = {};
            return;
        }
    }
    if (added_.count(clip)) return;
    for (const Clip& c : *clips_)
        if (c.name == clip) {
            output_.addClip(c);
            added_.insert(clip);
            return;
        }
}

bool MixerAudioSink::waitForClips() {
    for (const auto& [name, s] : seconds_) prepare(name, true);
    return clips_ != nullptr;
}

int MixerAudioSink::play(const std::string& clip, float volume, bool loop) {
    prepare(clip, false);
    if (playable(clip) || !loop || !seconds_.count(clip)) return output_.play(clip, volume, loop);
    // Not ready yet: the loop is heard from when it is.
    int id = nextWaiting_++;
    if (nextWaiting_ == 0x7FFFFFFF) nextWaiting_ = kWaitingVoiceBase;
    waiting_[id] = {clip, volume, false, -1};
    return id;
}

// Voices of waiting loops are the sink's own; the mixer's voice stands in once the loop sounds.
void MixerAudioSink::setVolume(int voice, float volume) {
    if (auto it = waiting_.find(voice); it != waiting_.end()) {
        it->second.volume = volume;
        voice = it->second.voice;
    }
    output_.setVolume(voice, volume);
}
void MixerAudioSink::pause(int voice) {
    if (auto it = waiting_.find(voice); it != waiting_.end()) {
        it->second.paused = true;
        voice = it->second.voice;
    }
    output_.pause(voice);
}
void MixerAudioSink::resume(int voice) {
    if (auto it = waiting_.find(voice); it != waiting_.end()) {
        it->second.paused = false;
        voice = it->second.voice;
    }
    output_.resume(voice);
}
void MixerAudioSink::stop(int voice) {
    if (auto it = waiting_.find(voice); it != waiting_.end()) {
        voice = it->second.voice;
        waiting_.erase(it);
    }
    output_.stop(voice);
}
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
