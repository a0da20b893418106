// The page's canvas: our surface at the screen's pixel density, drawn in software, the changed rectangles put on the canvas.
#include "engine/platform/web/canvas_presenter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/base/start_trace.h"
#include "engine/platform/web/page.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// The renderer draws fastest into the layout its pictures are made in (ARGB8888: blue, green,
// red, alpha in memory); the canvas takes red, green, blue, alpha. The bytes of a rectangle are
// swapped over for the copy, and back.
constexpr Uint32 kDrawFormat = SDL_PIXELFORMAT_ARGB8888;

// Swapping twice gives the first value back, so the same call serves before and after the copy:
// 0xff112233 becomes 0xff332211 and then 0xff112233 again. Nothing is clipped here, so the
// rectangle must already lie inside the surface.
void swapRedAndBlue(SDL_Surface* s, const SDL_Rect& r) {
    auto* base = static_cast<Uint8*>(s->pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* p = reinterpret_cast<Uint32*>(base + std::size_t(y) * std::size_t(s->pitch)) + r.x;
        for (int x = 0; x < r.w; ++x) {
            const Uint32 v = p[x];
            p[x] = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
        }
    }
}

}  // namespace

CanvasPresenter::CanvasPresenter(Renderer& renderer, long long maxPixels, int maxAreaWidth)
    : renderer_(renderer), maxPixels_(std::max(1LL, maxPixels)), maxAreaWidth_(std::max(1, maxAreaWidth)) {}

CanvasPresenter::~CanvasPresenter() { release(); }

// The order matters: textures belong to the SDL renderer, and that renderer draws into the
// surface, so the surface goes last. The cleared pointers let this run again with nothing left to
// free.
void CanvasPresenter::release() {
    if (sdl_) {
        renderer_.releaseTextures(sdl_);
        SDL_DestroyRenderer(sdl_);
    }
    if (surface_) SDL_FreeSurface(surface_);
    sdl_ = nullptr;
    surface_ = nullptr;
    w_ = h_ = 0;
}

bool CanvasPresenter::fitCanvas() {
    double cssW = 0, cssH = 0;
    web::canvasCssSize(&cssW, &cssH);
    double ratio = std::max(1.0, web::devicePixelRatio());
    const double areaCss = std::min(cssW, cssH * 9 / 16);
    if (areaCss > 0 && areaCss * ratio > maxAreaWidth_) ratio = maxAreaWidth_ / areaCss;
    double w = cssW * ratio, h = cssH * ratio;
    if (w * h > double(maxPixels_)) {
        const double down = std::sqrt(double(maxPixels_) / (w * h));
        w *= down;
        h *= down;
    }
    const int pw = std::max(1, int(std::lround(w))), ph = std::max(1, int(std::lround(h)));
    if (cssW < 1 || cssH < 1) return false;  // not laid out (yet)
    // The screen's notch, rounded corners and home bar: the 9:16 area keeps clear of them.
    double l = 0, t = 0, r = 0, b = 0;
    web::safeInsets(&l, &t, &r, &b);
    const double k = double(pw) / cssW;
    auto px = [k](double css) { return std::max(0, int(std::ceil(css * k - 0.01))); };
    const Renderer::SafeInsets insets{pw, ph, px(l), px(t), px(r), px(b)};
    const bool insetsChanged = insets.left != insets_.left || insets.top != insets_.top || insets.right != insets_.right ||
                               insets.bottom != insets_.bottom;
    insets_ = insets;
    Renderer::setSafeInsets(insets);
    if (surface_ && pw == w_ && ph == h_) return insetsChanged;
    release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, kDrawFormat);
    sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!sdl_) {
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    w_ = pw;
    h_ = ph;
    renderer_.setTargetFormat(sdl_, kDrawFormat);
    web::setCanvasPixels(pw, ph);
    return true;
}

bool CanvasPresenter::present(Engine& engine, float frameTime, bool& redraw) {
    const bool changed = advance(engine, frameTime);
    if (!changed && !redraw) return false;
    return show(engine, redraw);
}

bool CanvasPresenter::advance(Engine& engine, float frameTime) {
    if (!sdl_) {
        renderer_.advance(engine, frameTime);
        return false;
    }
    return renderer_.advanceAndCheck(engine, frameTime, w_, h_);
}

void CanvasPresenter::makeAhead(Engine& scene) {
    if (sdl_) renderer_.makeAhead(scene, sdl_, w_, h_);
}

bool CanvasPresenter::show(Engine& engine, bool& redraw) {
    if (!sdl_) return false;
    if (redraw) renderer_.forgetPicture(sdl_);
    redraw = false;
    renderer_.drawFrame(engine, sdl_, w_, h_, &damage_);
    if (damage_.empty()) return false;
    SDL_RenderFlush(sdl_);
    rects_.clear();
    for (const SDL_Rect& r : damage_) {
        const SDL_Rect c{std::max(0, r.x), std::max(0, r.y), std::min(r.x + r.w, w_) - std::max(0, r.x),
                         std::min(r.y + r.h, h_) - std::max(0, r.y)};
        if (c.w <= 0 || c.h <= 0) continue;
        swapRedAndBlue(surface_, c);
        rects_.insert(rects_.end(), {c.x, c.y, c.w, c.h});
    }
    web::showPixels(surface_->pixels, surface_->pitch / 4, h_, rects_.data(), int(rects_.size() / 4));
    for (std::size_t i = 0; i < rects_.size(); i += 4) swapRedAndBlue(surface_, {rects_[i], rects_[i + 1], rects_[i + 2], rects_[i + 3]});
    ++presents_;
    if (first_) {
        first_ = false;
        startMark("first picture presented");
        web::firstPictureShown();
    }
    return true;
}

}  // namespace engine
