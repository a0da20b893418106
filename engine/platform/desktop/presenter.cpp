// The window with its renderer, and the presenter that draws the picture into it only when it changed.
#include "engine/platform/desktop/presenter.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/base/start_trace.h"
#include "engine/base/system.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

constexpr Uint32 kWindowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;

}  // namespace

SDL_Renderer* makeSurfaceRenderer(SDL_Window* w) {
    SDL_Surface* surface = w ? SDL_GetWindowSurface(w) : nullptr;
    return surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
}

WindowRenderer openWindowRenderer(RendererChoice choice, const std::string& title, int w, int h) {
    WindowRenderer wr;
    w = std::max(1, w);
    h = std::max(1, h);
    const bool gl = choice == RendererChoice::Gl || (choice == RendererChoice::Auto && machineHasGpu());
    if (gl) {
        wr.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     kWindowFlags | SDL_WINDOW_OPENGL);
        if (wr.window) {
            wr.renderer = SDL_CreateRenderer(wr.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!wr.renderer) wr.renderer = SDL_CreateRenderer(wr.window, -1, SDL_RENDERER_ACCELERATED);
            if (!wr.renderer) {
                wr.fallback = SDL_GetError();
                SDL_DestroyWindow(wr.window);  // never shown
                wr.window = nullptr;
            }
        } else {
            wr.fallback = SDL_GetError();
        }
        if (wr.fallback.empty() && !wr.renderer) wr.fallback = "no GL renderer";
    }
    if (!wr.renderer) {
        // The window's own surface, drawn by SDL's software renderer (not through a GL texture).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        wr.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, kWindowFlags);
        if (!wr.window) {
            wr.error = std::string("cannot open a window: ") + SDL_GetError();
            return wr;
        }
        wr.renderer = makeSurfaceRenderer(wr.window);
        if (!wr.renderer) {
            wr.error = std::string("cannot make a renderer: ") + SDL_GetError();
            SDL_DestroyWindow(wr.window);
            wr.window = nullptr;
            return wr;
        }
        wr.software = true;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(wr.renderer, &info);
    wr.name = info.name ? info.name : "?";
    if ((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0) wr.name += " with vsync";
    return wr;
}

void closeWindowRenderer(WindowRenderer& wr) {
    if (wr.renderer) SDL_DestroyRenderer(wr.renderer);
    if (wr.window) SDL_DestroyWindow(wr.window);
    wr.renderer = nullptr;
    wr.window = nullptr;
}

Presenter::Presenter(Renderer& renderer, WindowRenderer window) : renderer_(renderer), wr_(std::move(window)) {
    if (SDL_Surface* s = wr_.software ? SDL_GetWindowSurface(wr_.window) : nullptr) {
        renderer_.setTargetFormat(wr_.renderer, s->format->format);
        // The surface (5 MB at 864 x 1536, shared with the X server) costs some 10 ms of page faults
        // when the first picture first touches it: its pages are made present while the first frame
        // is worked out.
        if (s->pixels) prefault_ = prefaultPixels(s->pixels, std::size_t(s->pitch) * std::size_t(s->h));
    }
}

Presenter::~Presenter() {
    if (prefault_.joinable()) prefault_.join();
    if (wr_.renderer) renderer_.releaseTextures(wr_.renderer);
    closeWindowRenderer(wr_);
}

SdlEventTranslator::Geometry Presenter::geometry() const {
    SdlEventTranslator::Geometry g;
    SDL_GetWindowSize(wr_.window, &g.windowW, &g.windowH);
    SDL_GetRendererOutputSize(wr_.renderer, &g.pixelW, &g.pixelH);
    return g;
}

bool Presenter::renewSurface() {
    renderer_.releaseTextures(wr_.renderer);
    SDL_DestroyRenderer(wr_.renderer);
    wr_.renderer = makeSurfaceRenderer(wr_.window);
    if (!wr_.renderer) return false;
    if (SDL_Surface* s = SDL_GetWindowSurface(wr_.window)) renderer_.setTargetFormat(wr_.renderer, s->format->format);
    return true;
}

Presenter::Shown Presenter::present(Engine& engine, float frameTime, bool& redraw, bool& repaint) {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(wr_.renderer, &pw, &ph);
    const bool hidden = shown_ && (SDL_GetWindowFlags(wr_.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    if (hidden || pw <= 0 || ph <= 0) {
        renderer_.advance(engine, frameTime);
        return Shown::Nothing;
    }
    // The renderer's clock moves on and it looks whether anything on screen changed; only then is
    // the picture worked out and drawn (in software only where it changed).
    const bool changed = renderer_.advanceAndCheck(engine, frameTime, pw, ph);
    if (!wr_.software && repaint) redraw = true;  // a GL window keeps no picture of its own
    if (!changed && !redraw) {
        if (repaint) SDL_UpdateWindowSurface(wr_.window);  // the surface still holds the picture
        repaint = false;
        return Shown::Nothing;
    }
    if (!shown_ && !wr_.software) {
        SDL_ShowWindow(wr_.window);
        shown_ = true;
    }
    if (redraw) renderer_.forgetPicture(wr_.renderer);
    Shown shown = Shown::Picture;
    if (wr_.software) {
        shown = drawSoftware(engine, pw, ph, repaint);
    } else {
        renderer_.drawFrame(engine, wr_.renderer, pw, ph, nullptr);
        SDL_RenderPresent(wr_.renderer);
        ++presents_;
    }
    repaint = false;
    redraw = false;
    if (!loggedFirst_) firstPresented(engine);
    return shown;
}

Presenter::Shown Presenter::drawSoftware(Engine& engine, int pw, int ph, bool repaint) {
    if (prefault_.joinable()) prefault_.join();
    renderer_.drawFrame(engine, wr_.renderer, pw, ph, &damage_);
    if (damage_.empty()) return Shown::Nothing;
    SDL_RenderFlush(wr_.renderer);
    Shown shown = Shown::Picture;
    if (!shown_) {
        startMark("first picture drawn");
        // The window appears once, already showing the first picture.
        SDL_ShowWindow(wr_.window);
        shown_ = true;
        startMark("window shown");
        SDL_UpdateWindowSurface(wr_.window);
        startMark("first picture presented");
        if (startTraceExits()) shown = Shown::FirstPictureThenExit;
    } else if (repaint) {
        SDL_UpdateWindowSurface(wr_.window);
    } else {
        SDL_UpdateWindowSurfaceRects(wr_.window, damage_.data(), int(damage_.size()));
    }
    ++presents_;
    if (!(damage_.size() == 1 && damage_[0].w == pw && damage_[0].h == ph)) ++partialPresents_;
    return shown;
}

void Presenter::firstPresented(Engine& engine) {
    loggedFirst_ = true;
    returnFreedMemory();  // what making the first picture took, back to the system
    char line[96];
    std::snprintf(line, sizeof line, "first frame presented after %.0f ms", processUptimeMs());
    engine.log(line);
}

}  // namespace engine
