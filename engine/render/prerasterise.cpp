// A window's first picture: its sprites made (or read) on a few threads at once, large ones as drafts first.
// A scene's pictures ahead of its load, a picture at a time between frames.
#include "engine/render/renderer_local.h"

#include <atomic>
#include <thread>

#include "engine/base/background_work.h"
#include "engine/render/image_library.h"

namespace engine {

using namespace render;

void RendererState::rasteriseAhead(SDL_Renderer* renderer, RendererCache& c) {
    struct Job {
        const std::string* sprite;
        int w, h;          // the size drawn at
        std::string key;   // of that size
        PictureCache::Key kept;  // its key in the picture cache (empty = none)
        int dw = 0, dh = 0;  // a draft's size, made when the picture is neither kept nor small
        SDL_Surface* surface = nullptr;
        bool sharp = false;  // surface is the picture at w x h (else the draft)
    };
    // A window's first picture shows pictures larger than this as drafts at a third of their
    // size (a full-screen background takes nanosvg some 70 ms at 864 x 1536, its draft 8 ms),
    // unless they were kept from an earlier run; screenshots are always exact.
    constexpr double kDraftAbovePixels = 200000;
    const bool drafts = rasterBudgetMs_ > 0;
    std::vector<Job> jobs;
    std::set<std::string> seen;
    for (const Command& cmd : commands_) {
        if (cmd.kind != Command::Kind::Sprite) continue;
        std::string key = sizeKey(*cmd.str, cmd.rasterW, cmd.rasterH);
        if (c.sprites.find(key, pass_) || sharpening_.count(key) || seen.count(key)) continue;
        svg_.aspect(*cmd.str);  // reads the file here, so that the threads only read
        PictureCache::Key kept = pictures_ ? PictureCache::keyFor(svg_, *cmd.str, cmd.rasterW, cmd.rasterH) : PictureCache::Key{};
        // What lies outside (a panel waiting above the screen) is read when it comes in, if it was
        // kept from an earlier run; else it is made now as the rest (drafts and all), not then.
        const SDL_Rect extent = extentOf(renderer, c, cmd, c.pw, c.ph);
        if ((extent.w <= 0 || extent.h <= 0) && pictures_ && pictures_->has(kept)) continue;
        seen.insert(key);
        Job j{cmd.str, cmd.rasterW, cmd.rasterH, std::move(key)};
        j.kept = std::move(kept);
        if (drafts && double(cmd.rasterW) * cmd.rasterH > kDraftAbovePixels) {
            j.dw = std::max(1, cmd.rasterW / 3);
            j.dh = std::max(1, cmd.rasterH / 3);
        }
        jobs.push_back(std::move(j));
    }
    if (jobs.empty()) return;
    // Large pictures first, so that the threads finish together.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return double(a.w) * a.h > double(b.w) * b.h; });
    std::atomic<std::size_t> next{0};
    PictureCache* kept = pictures_.get();
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            Job& j = jobs[i];
            if (kept && (j.surface = kept->load(j.kept))) {
                j.sharp = true;
            } else if (j.dw > 0) {
                j.surface = svg_.rasteriseLoaded(*j.sprite, j.dw, j.dh);
            } else {
                j.surface = svg_.rasteriseLoaded(*j.sprite, j.w, j.h);
                j.sharp = true;
                if (kept && j.surface) kept->store(j.kept, j.surface);
            }
            if (j.surface && j.surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
                // In the layout textures are kept in (see textureOf), here rather than on the draw.
                if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(j.surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
                    SDL_FreeSurface(j.surface);
                    j.surface = argb;
                }
            }
        }
    };
    const std::size_t threads = std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 6});
    std::vector<std::thread> pool;
    for (std::size_t t = threads > 1 ? 0 : 1; t < threads; ++t) pool.emplace_back(work);
    // Meanwhile this thread makes the texts' pictures (the fonts are used by one thread only).
    for (const Command& cmd : commands_) {
        if (cmd.kind != Command::Kind::Text || textSurelyOutside(cmd, c.pw, c.ph)) continue;
        textTexture(renderer, c, cmd, 0);
        if (cmd.outline) textTexture(renderer, c, cmd, std::max(1, int(std::lround(cmd.rasterW * 0.08f))));
    }
    work();
    for (std::thread& t : pool) t.join();
    for (Job& j : jobs) {
        if (j.sharp) {
            if (j.surface) ahead_[j.key] = j.surface;
            continue;
        }
        if (j.surface) ahead_[sizeKey(*j.sprite, j.dw, j.dh)] = j.surface;
        // The sharp picture behind this draw, on a thread of its own (and kept for the next run);
        // where there are no threads, on this one between frames, the draft standing in till then.
        auto sharpen = [make = svg_.rasteriseLater(*j.sprite, j.w, j.h), pictures = pictures_, k = j.kept] {
            SDL_Surface* s = make();
            if (pictures && s) pictures->store(k, s);
            return s;
        };
        if (backgroundHasThreads()) {
            sharpening_[j.key] = std::async(std::launch::async, std::move(sharpen));
        } else {
            auto task = std::make_shared<std::packaged_task<SDL_Surface*()>>(std::move(sharpen));
            sharpening_[j.key] = task->get_future();
            runInBackground([task] {
                (*task)();
                return false;
            });
        }
        drafts_[j.key] = {j.dw, j.dh};
    }
}

void RendererState::makeAhead(Engine& scene, SDL_Renderer* r, int pw, int ph) {
    aheadJobs_.clear();
    aheadMade_.clear();
    aheadDrawsLeft_ = -1;
    aheadTarget_ = r;
    aheadW_ = pw;
    aheadH_ = ph;
    auto it = caches_.find(r);
    if (it == caches_.end() || pw <= 0 || ph <= 0) return;
    RendererCache& c = *it->second;
    // The scene's commands from a list of its own: the list of the engine on show stays as it is.
    std::vector<Drawable> list;
    std::vector<const Component*> disabled;
    scene.drawList(list, disabled);
    // (Particles are emitted when first shown: not from a scene that is not on show.)
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Drawable& d) { return d.component->kind() == Component::Kind::Particles; }),
               list.end());
    std::swap(list, list_);
    std::vector<Command> commands;
    buildFromList(scene, pw, ph, commands);
    std::swap(list, list_);
    std::set<std::string> seen;
    for (const Command& cmd : commands) {
        if (!cmd.str || (cmd.kind != Command::Kind::Sprite && cmd.kind != Command::Kind::Text)) continue;
        const bool sprite = cmd.kind == Command::Kind::Sprite;
        if (sprite && (cmd.rasterW <= 0 || cmd.rasterH <= 0)) continue;
        // What lies outside the screen where the file puts it (a panel waiting above) is made
        // when it comes in.
        if (cmd.rect.x >= pw || cmd.rect.y >= ph || cmd.rect.x + cmd.rect.w <= 0 || cmd.rect.y + cmd.rect.h <= 0) continue;
        std::string key = sprite ? sizeKey(*cmd.str, cmd.rasterW, cmd.rasterH) : textKey(cmd, 0);
        if (!seen.insert(key).second || sharpening_.count(key)) continue;
        if (sprite ? c.sprites.find(key, pass_) != nullptr : c.texts.find(key, pass_) != nullptr) continue;
        AheadJob job{*cmd.str, cmd};
        job.cmd.source = nullptr;
        aheadJobs_.push_back(std::move(job));
    }
}

bool RendererState::makeAheadStep() {
    if (aheadJobs_.empty()) return false;
    auto it = caches_.find(aheadTarget_);
    if (it == caches_.end() || it->second->pw != aheadW_ || it->second->ph != aheadH_) {
        aheadJobs_.clear();  // drawn at another size by now, or gone
        return false;
    }
    RendererCache& c = *it->second;
    AheadJob job = std::move(aheadJobs_.front());
    aheadJobs_.pop_front();
    job.cmd.str = &job.str;
    // What the draw on show knows of its own pictures stays as it was.
    const bool incomplete = incomplete_, standIn = standIn_;
    const TextureCache::Core core = spriteCore_;
    const double rasterMs = rasterMsThisDraw_;
    const Renderer::Stats stats = stats_;
    rasterMsThisDraw_ = 0;
    if (job.cmd.kind == Command::Kind::Sprite) {
        spriteTexture(aheadTarget_, c, job.str, job.cmd.rasterW, job.cmd.rasterH);
        aheadMade_.push_back(sizeKey(job.str, job.cmd.rasterW, job.cmd.rasterH));
    } else {
        textTexture(aheadTarget_, c, job.cmd, 0);
        aheadMade_.push_back('\x1e' + textKey(job.cmd, 0));
        if (job.cmd.outline) {
            const int outline = std::max(1, int(std::lround(job.cmd.rasterW * 0.08f)));
            textTexture(aheadTarget_, c, job.cmd, outline);
            aheadMade_.push_back('\x1e' + textKey(job.cmd, outline));
        }
    }
    incomplete_ = incomplete;
    standIn_ = standIn;
    spriteCore_ = core;
    rasterMsThisDraw_ = rasterMs;
    stats_ = stats;
    return !aheadJobs_.empty();
}

void RendererState::keepAheadMade(RendererCache& c) {
    if (aheadMade_.empty() || caches_.find(aheadTarget_) == caches_.end() || caches_[aheadTarget_].get() != &c) return;
    // The scene made ahead has come once a draw shows a picture of it; what its scripts switch on
    // in its first moments (a dim, the tiles' fall) is kept a few draws longer.
    constexpr int kDrawsAfterComing = 60;
    if (aheadDrawsLeft_ < 0) {
        for (const Command& cmd : commands_) {
            if (cmd.kind != Command::Kind::Sprite || !cmd.str) continue;
            const std::string key = sizeKey(*cmd.str, cmd.rasterW, cmd.rasterH);
            if (std::find(aheadMade_.begin(), aheadMade_.end(), key) != aheadMade_.end()) {
                aheadDrawsLeft_ = kDrawsAfterComing;
                break;
            }
        }
    } else if (aheadDrawsLeft_-- == 0) {
        aheadMade_.clear();
        return;
    }
    // Until then the least recently drawn pictures (the scene before's) go first, not these.
    for (const std::string& key : aheadMade_) {
        if (key[0] == '\x1e')
            c.texts.find(key.substr(1), pass_);
        else
            c.sprites.find(key, pass_);
    }
}

}  // namespace engine
