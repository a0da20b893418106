// The desktop's window loop: the window opened, SDL's events read, a frame of logic at the pacer's beat, the picture presented when it changed.
#include "engine/platform/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/platform/desktop/presenter.h"
#include "engine/platform/sdl_events.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/large_blocks.h"
#include "engine/platform/rest_wait.h"
#include "engine/base/start_trace.h"
#include "engine/base/store.h"
#include "engine/base/system.h"
#include "engine/platform/save_notice.h"
#include "engine/platform/window_loss.h"
#include "engine/platform/window_size_store.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// The size: as asked, else as the player left it, else 9:16 at about 80 % of the screen.
void chooseWindowSize(const WindowOptions& opt, int* width, int* height) {
    *width = opt.width;
    *height = opt.height;
    SDL_Rect screen{0, 0, 0, 0};
    const bool screenKnown = SDL_GetDisplayUsableBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0;
    if (*width > 0 && *height > 0) return;
    if (!readWindowSize(opt.sizeFile, width, height)) {
        *width = 450;
        *height = 800;
        if (screenKnown) fitWindowToScreen(screen.w, screen.h, width, height);
    } else if (screenKnown && (*width > screen.w || *height > screen.h)) {
        // A window remembered from a larger screen still fits this one.
        fitWindowToScreen(screen.w, screen.h, width, height);
    }
}

// The frame period: as asked, else the display's refresh, else 60 Hz.
double refreshPeriod(SDL_Window* window, int fps) {
    if (fps > 0) return 1.0 / fps;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

// One run of the window, from its first frame to the close or the game's quit.
class WindowRun {
public:
    WindowRun(Engine& e, Renderer& r, Store& s, Device& d, const WindowOptions& o, Presenter& p, WindowStats& stats)
        : engine_(e), renderer_(r), store_(s), device_(d), opt_(o), presenter_(p), stats_(stats), noticesSeen_(d.noticeCount()),
          pacer_({refreshPeriod(p.window(), o.fps), o.restFrames, o.restAfterSeconds}, steadySeconds()),
          windowLoss_(p.window(), [this] { leaving(); }),
          rest_(p.window(), int(std::ceil(pacer_.period() * 1000.0))) {}

    // Returns the exit code.
    int run() {
        for (;;) {
            const double frameStart = steadySeconds();
            if (surfaceLost_ && presenter_.software()) {
                if (!presenter_.renewSurface()) {
                    engine_.log(std::string("cannot draw into the resized window: ") + SDL_GetError());
                    return stop(1);
                }
                redraw_ = true;
            }
            surfaceLost_ = false;
            bool input = false;  // the player (or the window system) did something this frame
            if (!readEvents(input)) return stop(code_);
            if (surfaceLost_) continue;  // the new surface first; the frame follows at once

            const float dt = std::min(pacer_.beginFrame(steadySeconds()), Engine::kMaxFrameTime);
            if (!logicFrame(dt)) return stop(code_);
            if (!firstFrame_) {
                firstFrame_ = true;
                startMark("first frame of logic");
            }
            const long long presentsBefore = presenter_.presents();
            if (presenter_.present(engine_, dt, redraw_, repaint_) == Presenter::Shown::FirstPictureThenExit)
                return stop(code_);
            const FramePacer::Wait wait = pacer_.endFrame(frameStart, presenter_.presents() != presentsBefore || input);
            if (!wait.rest) {
                rest_.sleepUntil(wait.until);
            } else if (!restThenCatchUp(wait)) {
                return stop(code_);
            }
        }
    }

private:
    // One look at the window system a frame, then everything it had queued; false: quit.
    bool readEvents(bool& input) {
        const SdlEventTranslator::Geometry g = presenter_.geometry();
        SDL_PumpEvents();
        SDL_Event ev;
        while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            input = true;
            switch (translator_.translate(ev, g, engine_)) {
                case WindowEvent::Quit: return false;
                case WindowEvent::Leaving: leaving(); break;
                case WindowEvent::Returned: redraw_ = true; break;
                case WindowEvent::Resized:
                    surfaceLost_ = true;
                    redraw_ = true;
                    break;
                case WindowEvent::Exposed: repaint_ = true; break;
                case WindowEvent::DisplayChanged:
                    pacer_.setPeriod(refreshPeriod(presenter_.window(), opt_.fps));
                    redraw_ = true;
                    break;
                case WindowEvent::FocusLost: store_.flush(); break;
                case WindowEvent::None: break;
            }
        }
        return true;
    }

    // One frame of the game's logic; false when the game is to stop (code_ says how).
    bool logicFrame(float dt) {
        if (opt_.beforeFrame) {
            const int stop = opt_.beforeFrame();
            if (stop >= 0) {
                code_ = stop;
                return false;
            }
        }
        engine_.frame(dt);
        ++stats_.frames;
        store_.saveIfDirty(engine_.time());
        if (device_.noticeCount() != noticesSeen_) {
            noticesSeen_ = device_.noticeCount();
            renderer_.setNotice(device_.lastNotice(), 2.5);
        }
        saveNotice_.update(store_, renderer_);
        return !device_.quitRequested();
    }

    // A rest over several frames, then the frames that fell due meanwhile; false: stop.
    bool restThenCatchUp(const FramePacer::Wait& wait) {
        ++stats_.rests;
        const bool woken = rest_.wait(wait.until);
        const long long catchUp = pacer_.dueAfterRest(steadySeconds(), woken);
        const long long scene = engine_.sceneLoadFrame();
        for (long long i = 0; i < catchUp; ++i) {
            if (sdlQuitQueued()) break;  // closed meanwhile
            if (!logicFrame(float(pacer_.period()))) return false;
            renderer_.advance(engine_, float(pacer_.period()));
            pacer_.ranDueFrame();
            // A still screen that moved on to a new scene (a timer's): the new one is seen from its start.
            if (engine_.sceneLoadFrame() != scene) {
                pacer_.skipDueFrames(catchUp - i - 1);
                break;
            }
        }
        if (woken) {
            pacer_.wokenAt(steadySeconds());
            rest_.sleepUntil(pacer_.nextFrame());
        }
        return true;
    }

    // Quitting or going to the background: the game stores what must not be lost, then the save.
    void leaving() {
        engine_.notifyLeaving();
        store_.flush();
    }

    int stop(int code) {
        leaving();
        stats_.presents = presenter_.presents();
        stats_.partialPresents = presenter_.partialPresents();
        return code;
    }

    Engine& engine_;
    Renderer& renderer_;
    Store& store_;
    Device& device_;
    const WindowOptions& opt_;
    Presenter& presenter_;
    WindowStats& stats_;
    int noticesSeen_;
    SaveRefusalNotice saveNotice_;
    FramePacer pacer_;
    // A window destroyed from outside closes as the close does; a cut connection stores first.
    WindowLoss windowLoss_;
    RestWait rest_;
    SdlEventTranslator translator_;
    bool redraw_ = true;        // draw everything
    bool repaint_ = false;      // show the picture again (it is still in the window's surface)
    bool surfaceLost_ = false;
    bool firstFrame_ = false;
    int code_ = 0;
};

}  // namespace

void fitWindowToScreen(int screenW, int screenH, int* w, int* h) {
    int hh = int(std::lround(screenH * 0.8)), ww = int(std::lround(hh * 9.0 / 16.0));
    if (ww > screenW * 0.9) {
        ww = int(std::lround(screenW * 0.9));
        hh = int(std::lround(ww * 16.0 / 9.0));
    }
    *w = std::max(kMinWindowWidth, ww);
    *h = std::max(kMinWindowHeight, hh);
}

int runWindow(Engine& engine, Renderer& renderer, Store& store, Device& device, const WindowOptions& opt) {
    // The loop drains the queue itself: no end-of-poll marker, which would also end every wait
    // for events at once where the video driver cannot wait (the dummy one).
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine.log(std::string("cannot start SDL video: ") + SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Pictures are large blocks that come and go (a full-screen one is 5 MB): mapped, and given
    // back to the system when freed; screenfuls of pixels on huge pages where the system has them.
    preferMappedLargeBlocks();
    useLargeBlocksForSdl();

    int width = 0, height = 0;
    chooseWindowSize(opt, &width, &height);
    WindowRenderer wr = openWindowRenderer(opt.renderer, opt.title, width, height);
    startMark("window and renderer made");
    if (!wr.renderer) {
        engine.log(wr.error);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    engine.log("renderer " + wr.name + (wr.fallback.empty() ? "" : " (no GL: " + wr.fallback + ")"));
    WindowStats localStats;
    WindowStats& stats = opt.stats ? *opt.stats : localStats;
    stats = WindowStats{};
    stats.renderer = wr.name;
    stats.software = wr.software;
    renderer.setRasterBudget(12);
    renderer.setPictureCache(opt.pictureCache);

    int code = 0;
    {
        Presenter presenter(renderer, std::move(wr));
        code = WindowRun(engine, renderer, store, device, opt, presenter, stats).run();
        SDL_GetWindowSize(presenter.window(), &stats.width, &stats.height);
        if ((opt.width <= 0 || opt.height <= 0) && (stats.width != width || stats.height != height))
            writeWindowSize(opt.sizeFile, stats.width, stats.height);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return code;
}

}  // namespace engine
