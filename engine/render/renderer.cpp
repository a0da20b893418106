// The renderer's camera, the calls of renderer.h, and screenshots.
//
// Sections: camera · construction · the calls of renderer.h · screenshots.
#include "engine/render/renderer_local.h"

#include <algorithm>
#include <cmath>

#include "engine/render/png_file.h"

namespace engine {

using namespace render;

// ---- camera ----

namespace {

Renderer::SafeInsets g_safe;

// The insets that hold for a window of pw x ph (none unless set for that size).
const Renderer::SafeInsets* safeFor(int pw, int ph) {
    const Renderer::SafeInsets& s = g_safe;
    if (s.windowW != pw || s.windowH != ph || (s.left | s.top | s.right | s.bottom) == 0) return nullptr;
    return &s;
}

// The centre of the 9:16 area in pixels: the window's, moved as little as keeps the area (of
// half-size hw x hh) inside the safe area.
Vec2 areaCentre(int pw, int ph, float hw, float hh) {
    Vec2 c{float(pw) * 0.5f, float(ph) * 0.5f};
    if (const Renderer::SafeInsets* s = safeFor(pw, ph)) {
        c.x = std::clamp(c.x, float(s->left) + hw, std::max(float(s->left) + hw, float(pw - s->right) - hw));
        c.y = std::clamp(c.y, float(s->top) + hh, std::max(float(s->top) + hh, float(ph - s->bottom) - hh));
    }
    return c;
}

}  // namespace

void Renderer::setSafeInsets(const SafeInsets& insets) {
    g_safe = insets;
    g_safe.left = std::max(0, insets.left);
    g_safe.top = std::max(0, insets.top);
    g_safe.right = std::max(0, insets.right);
    g_safe.bottom = std::max(0, insets.bottom);
}

float Renderer::pixelsPerWorldUnit(int pw, int ph) {
    float w = float(pw), h = float(ph);
    if (const SafeInsets* s = safeFor(pw, ph)) {
        w = std::max(1.0f, w - float(s->left + s->right));
        h = std::max(1.0f, h - float(s->top + s->bottom));
    }
    return std::min(w / (2 * kHalfWidth), h / (2 * kHalfHeight));
}

SDL_FRect Renderer::viewport(int pw, int ph) {
    float ppu = pixelsPerWorldUnit(pw, ph);
    float w = 2 * kHalfWidth * ppu, h = 2 * kHalfHeight * ppu;
    if (!safeFor(pw, ph)) return {(float(pw) - w) * 0.5f, (float(ph) - h) * 0.5f, w, h};
    const Vec2 c = areaCentre(pw, ph, w * 0.5f, h * 0.5f);
    return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

Vec2 Renderer::worldToScreen(Vec2 w, int pw, int ph) {
    float ppu = pixelsPerWorldUnit(pw, ph);
    const Vec2 c = safeFor(pw, ph) ? areaCentre(pw, ph, kHalfWidth * ppu, kHalfHeight * ppu)
                                   : Vec2{float(pw) * 0.5f, float(ph) * 0.5f};
    return {c.x + w.x * ppu, c.y - w.y * ppu};
}

Vec2 Renderer::screenToWorld(Vec2 px, int pw, int ph) {
    float ppu = pixelsPerWorldUnit(pw, ph);
    if (ppu <= 0) return {};
    const Vec2 c = safeFor(pw, ph) ? areaCentre(pw, ph, kHalfWidth * ppu, kHalfHeight * ppu)
                                   : Vec2{float(pw) * 0.5f, float(ph) * 0.5f};
    return {(px.x - c.x) / ppu, (c.y - px.y) / ppu};
}

SDL_Rect RendererState::viewportPixels(int pw, int ph) {
    const SDL_FRect vpf = viewport(pw, ph);
    return {int(std::lround(vpf.x)), int(std::lround(vpf.y)), int(std::lround(vpf.w)), int(std::lround(vpf.h))};
}

SDL_Rect RendererState::clipOf(const Command& c, int pw, int ph) {
    // A mask takes precedence over the 9:16 area, which it already lies within; a command with
    // neither may use the whole screen.
    const SDL_Rect clip = c.masked ? c.mask : c.clipped ? viewportPixels(pw, ph) : SDL_Rect{0, 0, pw, ph};
    return intersection(clip, {0, 0, pw, ph});
}

// ---- construction ----

RendererState::RendererState(std::string assetDir)
    : assetDir_(std::move(assetDir)), svg_(assetDir_ + "/images"), fonts_(assetDir_ + "/fonts") {}

RendererState::~RendererState() {
    // The futures hold surfaces that nobody has taken yet, so they are freed here; get() waits for
    // one still being made on its thread.
    for (auto& [key, sharp] : sharpening_)
        if (SDL_Surface* s = sharp.get()) SDL_FreeSurface(s);
    // Textures go before their renderer, since destroying a renderer frees its textures too, and
    // the renderer goes before the surface it draws into.
    caches_.clear();
    if (offscreenRenderer_) SDL_DestroyRenderer(offscreenRenderer_);
    if (offscreen_) SDL_FreeSurface(offscreen_);
}

// ---- the calls of renderer.h ----

Renderer::Renderer(std::string assetDir) : s_(std::make_unique<RendererState>(std::move(assetDir))) {}

// Defined here, where RendererState is complete; renderer.h only declares it, and unique_ptr needs
// the full type to delete it.
Renderer::~Renderer() = default;

void Renderer::advance(Engine& e, float frameTime) { s_->advance(e, frameTime); }

void Renderer::draw(Engine& e, SDL_Renderer* r, int pw, int ph, float frameTime) { s_->draw(e, r, pw, ph, frameTime); }

std::uint64_t Renderer::pictureHash(Engine& e, int pw, int ph) {
    // Overwrites commands_, the same list drawFrame fills; drawFrame builds it afresh, so a hash
    // taken in between does not affect it.
    s_->build(e, pw, ph, s_->commands_);
    return s_->hashBuilt(pw, ph);
}

bool Renderer::advanceAndCheck(Engine& e, float frameTime, int pw, int ph) {
    s_->advance(e, frameTime);
    return s_->looksChanged(e, pw, ph);
}

void Renderer::drawFrame(Engine& e, SDL_Renderer* r, int pw, int ph, std::vector<SDL_Rect>* damage) {
    s_->build(e, pw, ph, s_->commands_);
    s_->drawBuilt(r, pw, ph, damage);
}

bool Renderer::screenshot(Engine& e, const std::string& pngPath, int pw, int ph, std::string* error) {
    return s_->screenshot(e, pngPath, pw, ph, error);
}

void Renderer::forgetPicture(SDL_Renderer* r) {
    // Only the record of what was drawn is dropped; the cached textures stay usable. A renderer
    // without a cache is left alone.
    if (auto it = s_->caches_.find(r); it != s_->caches_.end()) it->second->drawnValid = false;
}

void Renderer::releaseTextures(SDL_Renderer* r) {
    if (s_->aheadTarget_ == r) s_->aheadJobs_.clear();
    s_->caches_.erase(r);
}

void Renderer::makeAhead(Engine& scene, SDL_Renderer* r, int pw, int ph) { s_->makeAhead(scene, r, pw, ph); }

bool Renderer::makeAheadStep() { return s_->makeAheadStep(); }

void Renderer::setTargetFormat(SDL_Renderer* r, Uint32 format) { s_->setTargetFormat(r, format); }

bool Renderer::spriteExists(const std::string& sprite) const { return s_->svg_.exists(sprite); }

void Renderer::setNotice(const std::string& text, double seconds) {
    // The look compares drawables and does not see the notice, so the change has to be flagged by
    // hand.
    s_->lookStale_ = true;
    s_->noticeText_ = text;
    s_->noticeLeft_ = std::max(0.0, seconds);
}

const std::string& Renderer::notice() const { return s_->noticeText_; }

bool Renderer::noticeShowing() const { return s_->noticeLeft_ > 0; }

void Renderer::setRasterBudget(double ms) { s_->rasterBudgetMs_ = ms; }

void Renderer::setPictureMemory(std::size_t bytes) {
    s_->pictureMemory_ = bytes;
    // Caches that already exist take the new cap at once. For 0 they get 52 MB, the sum of the
    // default caps for sprites, texts, tinted texts and turned pictures (32 + 8 + 4 + 8).
    for (auto& [r, cache] : s_->caches_)
        if (bytes > 0) cache->capPictures(bytes);
        else cache->capPictures(std::size_t(52) << 20);
}

void Renderer::setPictureCache(const std::string& dir) {
    // Shared, because a sharpening job from rasteriseAhead holds its own reference and may still
    // store into the old cache after it is replaced here.
    s_->pictures_ = dir.empty() ? nullptr : std::make_shared<PictureCache>(dir);
}

void Renderer::setBackgroundColor(Color c) {
    s_->background_ = c;
    s_->lookStale_ = true;
}

void Renderer::setLetterboxColor(Color c) {
    s_->letterbox_ = c;
    s_->lookStale_ = true;
}

const Renderer::Stats& Renderer::stats() const { return s_->stats_; }

const std::set<std::string>& Renderer::missingSprites() const { return s_->missing_; }

// ---- screenshots ----

bool RendererState::screenshot(Engine& e, const std::string& pngPath, int pw, int ph, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (pw <= 0 || ph <= 0 || pw > 16384 || ph > 16384) return fail("bad screenshot size");
    // The surface and its renderer are kept from one screenshot to the next and made again only
    // when the size changes.
    if (!offscreen_ || offscreen_->w != pw || offscreen_->h != ph) {
        if (offscreenRenderer_) {
            // Must come before the renderer is destroyed, as in the destructor; caches_ is keyed
            // by pointer, so a stale entry could also be taken for that of a new renderer at the
            // same address.
            caches_.erase(offscreenRenderer_);
            SDL_DestroyRenderer(offscreenRenderer_);
            offscreenRenderer_ = nullptr;
        }
        if (offscreen_) SDL_FreeSurface(offscreen_);
        offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!offscreen_) return fail(std::string("cannot make the picture: ") + SDL_GetError());
        offscreenRenderer_ = SDL_CreateSoftwareRenderer(offscreen_);
        if (!offscreenRenderer_) {
            SDL_FreeSurface(offscreen_);
            // Without this the next call at the same size would find a surface, skip this block
            // and draw with a null renderer.
            offscreen_ = nullptr;
            return fail(std::string("cannot make a software renderer: ") + SDL_GetError());
        }
    }
    const double budget = rasterBudgetMs_;
    // A budget of 0 means no limit and turns off the drafts in rasteriseAhead, so sprites are
    // exact; the window's budget is put back after the draw.
    rasterBudgetMs_ = 0;
    draw(e, offscreenRenderer_, pw, ph, 0);
    rasterBudgetMs_ = budget;
    // SDL may queue drawing commands; they have to reach offscreen_ before savePng reads its
    // pixels.
    SDL_RenderFlush(offscreenRenderer_);
    std::string why;
    if (!savePng(offscreen_, pngPath, &why)) return fail(why);
    return true;
}

}  // namespace engine
