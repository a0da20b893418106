// The game's loop in a browser: called back at the display's rate, a frame of logic at the pacer's 60 Hz beat, the picture on the canvas when it changed.
#include "engine/platform/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/platform/sdl_events.h"
#include "engine/core/engine.h"
#include "engine/base/background_work.h"
#include "engine/platform/callback_loop.h"
#include "engine/platform/device.h"
#include "engine/platform/rest_wait.h"
#include "engine/base/start_trace.h"
#include "engine/base/store.h"
#include "engine/platform/save_notice.h"
#include "engine/platform/web/canvas_presenter.h"
#include "engine/platform/web/page.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// The game's logic runs 60 frames a second of 1/60 s each, whatever the display's rate (60, 90,
// 120 Hz, or a browser that calls back less often).
constexpr double kFramePeriod = 1.0 / 60;
// A page that comes back after a long time away (a tab in the background gets no frames) runs at
// most this many frames to catch up; the rest of the time away is not played.
constexpr int kMostFramesToCatchUp = 8;
// The largest drawing: a phone's screen at its full pixel ratio (1440 x 3200 at the most); a
// larger screen (a tablet's) is drawn a little below its pixel ratio, within the page's memory.
constexpr long long kMaxDrawingPixels = 1440LL * 3200;
// For now the 9:16 area is drawn at most 720 pixels wide (the margins around it as sharp): at a
// phone's full pixel ratio (1170 wide on a 390 px phone) every picture costs 2.6 times the pixels,
// which the frames that load a level and the coin shower, and the page's memory, cannot yet pay
// (244 ms and 55 ms at the 95th percentile; 106 MiB). Raised to the full ratio once they can.
constexpr int kMaxAreaWidth = 720;
// The pictures kept for drawing, between draws (the desktop keeps some 52 MB: the scene before's
// too). The scene on show and a little more, within the memory a page may use.
constexpr std::size_t kPictureMemory = std::size_t(20) << 20;
// Of each callback, the time for the work behind the frames (sounds made, sharp pictures) once
// the frame is done.
constexpr double kBackgroundSeconds = 0.006;
// A frame's timer goes off this much before the frame is due (timers come a little late, and the
// pacer takes a frame up to half a period early).
constexpr double kWakeEarlyMs = 4;

class BrowserRun : CallbackLoop::Host {
public:
    BrowserRun(Engine& e, Renderer& r, Store& s, Device& d, const WindowOptions& o, SDL_Window* window)
        : engine_(e), renderer_(r), store_(s), device_(d), opt_(o), window_(window), noticesSeen_(d.noticeCount()),
          loop_(*this, pacerOptions(), steadySeconds()),
          presenter_(r, kMaxDrawingPixels, kMaxAreaWidth) {}

    // One call of the page's: the display's frame callback (displayFrame), or a timer's.
    void callback(bool displayFrame) {
        if (stopped_ || hidden_) return;
        const double start = steadySeconds();
        if (presenter_.fitCanvas()) {
            redraw_ = true;
            loop_.redraw();
        }
        loop_.pacer().setDrawEvery(drawEvery());
        const CallbackLoop::Call call = loop_.wake(start, displayFrame);
        if (stopped_) return;
        const std::string ahead = engine_.takeSceneAhead();
        if (!ahead.empty()) makeAhead(ahead);
        // The time left of the callback: the work behind the frames, then the next scene's pictures.
        const double until = start + kBackgroundSeconds;
        bool moreWork = runBackgroundSteps(until);
        while (aheadLeft_ && steadySeconds() < until) aheadLeft_ = renderer_.makeAheadStep();
        moreWork = moreWork || aheadLeft_;
        if (stopped_) return;
        // A picture to show: the display's next frame. Else a timer for the next frame that is
        // due (over a still screen, the rest's end), and at once while work waits behind the
        // frames; the page's input listeners ask for a display frame at once.
        if (call.displayFrame) {
            web::callBackAfter(0, true);
        } else {
            const double ms = (call.at - steadySeconds()) * 1000 - kWakeEarlyMs;
            web::callBackAfter(moreWork ? 0 : std::max(0.0, ms), false);
        }
    }

    // The page was hidden (the phone's home screen, another tab) or shown again.
    // Hidden, the game holds still (as a phone's app in the background): no frames until shown.
    void visibility(bool hidden) {
        if (hidden == hidden_) return;
        hidden_ = hidden;
        if (hidden) {
            leaving();
            web::pauseSound(true);
        } else if (!stopped_) {
            web::pauseSound(false);
            redraw_ = true;
            // The time away is not played: the loop starts again from now.
            loop_.restart(pacerOptions(), steadySeconds());
            web::callBackAfter(0, true);
        }
    }

    // Going to the background or away: the game stores what must not be lost, then the save
    // (which the store's listener puts into the browser's storage at once).
    void leaving() {
        if (away_) return;
        engine_.notifyLeaving();
        store_.flush();
    }

    void backKey() {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.state = SDL_PRESSED;
        ev.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        ev.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&ev);
        ev.type = SDL_KEYUP;
        ev.key.state = SDL_RELEASED;
        SDL_PushEvent(&ev);
    }

private:
    FramePacer::Options pacerOptions() const {
        return {kFramePeriod, opt_.restFrames, opt_.restAfterSeconds, kMostFramesToCatchUp};
    }
    // The scene's own drawing rate (its animations move at it): a picture every so many frames.
    int drawEvery() const {
        const int rate = engine_.drawRate();
        return rate > 0 ? std::max(1, int(std::lround(1 / (kFramePeriod * rate)))) : 1;
    }

    // The scene the game loads next, built aside (nothing of it runs) for the list of what it
    // draws: its pictures are made between the frames until it comes.
    void makeAhead(const std::string& scene) {
        try {
            Engine scratch;
            engine_.buildInto(scratch, scene);
            presenter_.makeAhead(scratch);
            aheadLeft_ = true;
        } catch (const std::exception& e) {
            engine_.log("the pictures of scene \"" + scene + "\" are not made ahead: " + e.what());
        }
    }

    // ---- the loop's host ----
    bool inputWaiting() override { return sdlEventQueued(); }
    void readInput() override { readEvents(); }
    void logicFrame() override {
        device_.tick(kFramePeriod);
        engine_.frame(float(kFramePeriod));
        store_.saveIfDirty(engine_.time());
        if (device_.noticeCount() != noticesSeen_) {
            noticesSeen_ = device_.noticeCount();
            renderer_.setNotice(device_.lastNotice(), 2.5);
        }
        saveNotice_.update(store_, renderer_);
        if (device_.quitRequested()) quit();
    }
    bool pictureChanged() override { return presenter_.advance(engine_, float(kFramePeriod)) || redraw_; }
    void showPicture() override { presenter_.show(engine_, redraw_); }
    long long sceneLoads() override { return engine_.sceneLoadFrame(); }
    bool stopped() override { return stopped_; }

    void readEvents() {
        SdlEventTranslator::Geometry g;
        SDL_GetWindowSize(window_, &g.windowW, &g.windowH);
        g.pixelW = presenter_.pixelWidth();
        g.pixelH = presenter_.pixelHeight();
        SDL_PumpEvents();
        SDL_Event ev;
        while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            switch (translator_.translate(ev, g, engine_)) {
                case WindowEvent::Quit:  // the page is going away (SDL's beforeunload)
                case WindowEvent::Leaving: leaving(); break;
                case WindowEvent::Resized:
                    // SDL gave the canvas the CSS size again: our size back, all drawn anew.
                    presenter_.fitCanvas();
                    web::setCanvasPixels(presenter_.pixelWidth(), presenter_.pixelHeight());
                    redraw_ = true;
                    loop_.redraw();
                    break;
                case WindowEvent::Returned:
                case WindowEvent::DisplayChanged:
                    redraw_ = true;
                    loop_.redraw();
                    break;
                case WindowEvent::FocusLost: store_.flush(); break;
                case WindowEvent::Exposed:  // the canvas keeps its pixels
                case WindowEvent::None: break;
            }
        }
    }

    // A page cannot close its own tab: the game stores what quitting stores and stops, and a card
    // invites the player back.
    void quit() {
        leaving();
        stopped_ = true;
        web::pauseSound(true);
        web::showCard(device_.quitCard().title, device_.quitCard().text);
    }

public:
    // The player opened the game in another tab, which plays on from what this one stores now;
    // this one writes nothing more and invites the player to come back to it.
    void away() {
        if (away_) return;
        if (!stopped_) leaving();
        away_ = stopped_ = true;
        web::pauseSound(true);
        web::letGo();
        web::showCard(device_.awayCard().title, device_.awayCard().text);
    }

private:

    Engine& engine_;
    Renderer& renderer_;
    Store& store_;
    Device& device_;
    WindowOptions opt_;
    SDL_Window* window_;
    int noticesSeen_;
    SaveRefusalNotice saveNotice_;
    CallbackLoop loop_;
    CanvasPresenter presenter_;
    SdlEventTranslator translator_;
    bool redraw_ = true;
    bool aheadLeft_ = false;  // pictures of the next scene still to make
    bool stopped_ = false;
    bool away_ = false;
    bool hidden_ = false;
};

BrowserRun* g_run = nullptr;

}  // namespace

int runWindow(Engine& engine, Renderer& renderer, Store& store, Device& device, const WindowOptions& opt) {
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine.log(std::string("cannot start SDL video: ") + SDL_GetError());
        return 1;
    }
    double cssW = 0, cssH = 0;
    web::canvasCssSize(&cssW, &cssH);
    // The window stands for the canvas: its events (touches, the mouse, keys) and its size in CSS
    // pixels. SDL draws nothing into it; the canvas presenter does.
    SDL_Window* window = SDL_CreateWindow(opt.title.c_str(), 0, 0, std::max(1, int(cssW)), std::max(1, int(cssH)),
                                          SDL_WINDOW_RESIZABLE);
    if (!window) {
        engine.log(std::string("cannot open the canvas: ") + SDL_GetError());
        return 1;
    }
    startMark("window made");
    renderer.setRasterBudget(12);
    renderer.setPictureMemory(kPictureMemory);
    // The run lives as long as the page; the browser calls it back at its display's rate.
    g_run = new BrowserRun(engine, renderer, store, device, opt, window);
    // Each save into the browser's storage; the store learns whether it is in or was refused.
    store.setSaveListener([&store, path = store.file().string()] {
        web::persistFile(path, [&store](SaveRefusal why) {
            if (why == SaveRefusal::None) {
                store.saveLanded();
            } else {
                store.saveRefused(why);
            }
        });
    });
    // A save that could not be read was set aside when the store opened: into the storage with it.
    web::persistFolder();
    web::listen({[](bool hidden) { g_run->visibility(hidden); }, [] { g_run->leaving(); }, [] { g_run->backKey(); },
                 [] { g_run->away(); }, [](bool displayFrame) { g_run->callback(displayFrame); }});
    // main() returns now; the page calls the game back from here on.
    web::callBackAfter(0, true);
    return 0;
}

}  // namespace engine
