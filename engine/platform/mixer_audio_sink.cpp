// The engine's audio sink: the recipes' clips made (or read back) in the background, voices played.
#include "engine/platform/mixer_audio_sink.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/base/background_work.h"
#include "engine/base/cache_folder.h"
#include "engine/platform/kept_clips.h"
#include "engine/base/safe_file.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

nlohmann::json readBook(const std::string& recipesFile) {
    std::string text, why;
    if (!readRegularFile(recipesFile, kMaxAssetBytes, &text, &why, true))
        throw std::runtime_error("the sound recipes cannot be read: " + why);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(recipesFile + ": not valid JSON: " + e.what());
    }
}

}  // namespace

// What the worker and the sink share. The worker holds it too, so a sink that goes away while a
// clip is being made leaves the worker to finish that clip and stop on its own.
struct MixerAudioSink::Work {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<std::string, nlohmann::json>> recipes;  // in the book's order
    std::set<std::string> taken;                                   // being made or made
    std::deque<std::string> urgent;                                // asked for before their turn
    std::vector<Clip> done;                                        // made, not yet collected
    std::size_t finished = 0;
    bool stop = false;
    bool running = false;
    std::string cacheDir;

    // The next clip to make ("" when none is left).
    std::string next() {
        while (!urgent.empty()) {
            std::string n = urgent.front();
            urgent.pop_front();
            if (taken.insert(n).second) return n;
        }
        // The loops first: they are long and a scene starts with one.
        for (int pass = 0; pass < 2; ++pass)
            for (auto& [name, recipe] : recipes) {
                const bool loop = recipe.is_object() && recipe.value("loop", false);
                if ((pass == 0) == loop && !taken.count(name)) {
                    taken.insert(name);
                    return name;
                }
            }
        return "";
    }

    // The clip being made, between steps.
    struct Making {
        bool first = true;
        std::string name, file;
        std::optional<ClipSynthesis> synthesis;
    };
    // A step's share of a clip: about a tenth of a second of notes (a few milliseconds' work), so
    // that where the steps run between frames none of them is held up.
    static constexpr std::size_t kStepSamples = 4410;

    // A step: a clip read back, or a piece of one made; false once there is nothing left to make
    // or the sink is gone. The first step clears what an earlier run left of cut-short saves.
    static bool step(const std::shared_ptr<Work>& w, Making& at) {
        if (!at.synthesis) {
            std::string name, dir;
            const nlohmann::json* recipe = nullptr;
            {
                std::lock_guard<std::mutex> lock(w->m);
                dir = w->cacheDir;
            }
            if (at.first && !dir.empty()) removeKeptClipLeftovers(dir);  // saves of an earlier run cut short
            at.first = false;
            {
                std::lock_guard<std::mutex> lock(w->m);
                if (!w->stop) name = w->next();
                if (name.empty()) {
                    w->running = false;
                    w->cv.notify_all();
                    return false;
                }
                for (auto& [n, r] : w->recipes)
                    if (n == name) recipe = &r;
            }
            Clip clip;
            clip.name = name;
            if (!recipe) return w->deliver(std::move(clip));
            const std::string file = dir.empty() ? "" : keptClipFile(dir, name, *recipe);
            if (!file.empty() && readKeptClip(file, *recipe, clip)) return w->deliver(std::move(clip));
            try {
                at.synthesis.emplace(*recipe, name);
            } catch (const std::exception& e) {
                SDL_Log("audio: the sound %s could not be made: %s", name.c_str(), e.what());
                return w->deliver(std::move(clip));
            }
            at.name = name;
            at.file = file;
        }
        Clip clip;
        clip.name = at.name;
        try {
            if (at.synthesis->step(kStepSamples)) return true;
            clip = at.synthesis->take();
            if (!at.file.empty()) keepClip(at.file, clip);
        } catch (const std::exception& e) {
            SDL_Log("audio: the sound %s could not be made: %s", at.name.c_str(), e.what());
            clip.samples.clear();
        }
        at.synthesis.reset();
        return w->deliver(std::move(clip));
    }

    // A clip made (empty: it could not be), for the sink to collect.
    bool deliver(Clip clip) {
        std::lock_guard<std::mutex> lock(m);
        done.push_back(std::move(clip));
        ++finished;
        cv.notify_all();
        return true;
    }
};

std::string MixerAudioSink::defaultCacheDir() { return userCacheFolder("sounds"); }

MixerAudioSink::MixerAudioSink(const std::string& recipesFile, bool forceDummy, bool deferOpen)
    : MixerAudioSink(recipesFile, Options{forceDummy ? Output::Dummy : deferOpen ? Output::DeviceLater : Output::Device,
                                          forceDummy ? "" : defaultCacheDir()}) {}

MixerAudioSink::MixerAudioSink(const std::string& recipesFile, Options options) : options_(std::move(options)) {
    // The lengths (and the checks of every recipe) now; the sound itself only once it can be heard.
    const nlohmann::json book = readBook(recipesFile);
    if (!book.is_object()) throw std::runtime_error("sound recipes: the book must be an object of name: recipe");
    work_ = std::make_shared<Work>();
    work_->cacheDir = options_.cacheDir;
    for (auto it = book.begin(); it != book.end(); ++it) {
        seconds_[it.key()] = recipeSeconds(it.value(), it.key());
        work_->recipes.emplace_back(it.key(), it.value());
    }
    switch (options_.output) {
        case Output::None: break;
        case Output::DeviceLater: openLater_ = true; break;
        case Output::Dummy:
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            output_.open();
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            startWorker();
            break;
        case Output::Device:
            output_.open();
            startWorker();
            break;
    }
}

MixerAudioSink::~MixerAudioSink() {
    {
        std::lock_guard<std::mutex> lock(work_->m);
        work_->stop = true;
    }
    // A real device is left to the end of the process: closing it waits for the audio thread
    // to drain two buffers, which only delays the exit.
    if (output_.hasRealSound())
        output_.abandon();
    else
        output_.close();
}

void MixerAudioSink::startWorker() {
    std::lock_guard<std::mutex> lock(work_->m);
    if (work_->running || work_->finished == work_->recipes.size()) return;
    work_->running = true;
    // Behind the game's own work: the clips are wanted soon, not before the next frame.
    runInBackground([w = work_, at = std::make_shared<Work::Making>()] { return Work::step(w, *at); });
}

void MixerAudioSink::collect() {
    std::vector<Clip> done;
    {
        std::lock_guard<std::mutex> lock(work_->m);
        done.swap(work_->done);
    }
    for (Clip& c : done) {
        if (c.samples.empty()) continue;
        if (output_.isOpen()) output_.addClip(c);
        // Held outside (a browser's sound buffers): the name and rate stand for the clip here.
        if (output_.isOpen() && output_.holdsClipsOutside()) std::vector<int16_t>().swap(c.samples);
        made_[c.name] = std::move(c);
    }
}

void MixerAudioSink::pump() {
    if (openLater_ && ++pumps_ >= 2) {
        openLater_ = false;
        // Sound only where it can be heard: with no device nothing is opened or made.
        if (output_.open(false)) startWorker();
    }
    collect();
    for (auto& [id, w] : waiting_) {
        if (w.voice >= 0 || !playable(w.clip)) continue;
        w.voice = output_.play(w.clip, w.volume, true);
        if (w.paused) output_.pause(w.voice);
    }
}

bool MixerAudioSink::clipsReady() const {
    std::lock_guard<std::mutex> lock(work_->m);
    return work_->finished == work_->recipes.size();
}

bool MixerAudioSink::waitForClips() {
    startWorker();
    {
        std::unique_lock<std::mutex> lock(work_->m);
        work_->cv.wait(lock, [&] { return work_->finished == work_->recipes.size() || !work_->running; });
    }
    collect();
    return made_.size() == seconds_.size();
}

const Clip* MixerAudioSink::clip(const std::string& name) const {
    auto it = made_.find(name);
    return it == made_.end() ? nullptr : &it->second;
}

int MixerAudioSink::play(const std::string& clip, float volume, bool loop) {
    collect();
    if (playable(clip) || !seconds_.count(clip)) return output_.play(clip, volume, loop);
    if (output_.isOpen()) {
        // Wanted now: made next.
        std::lock_guard<std::mutex> lock(work_->m);
        if (!work_->taken.count(clip)) work_->urgent.push_front(clip);
    }
    if (output_.isOpen()) startWorker();
    if (!loop) return -1;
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
