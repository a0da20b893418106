#include "engine/platform/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

#include "engine/core/engine.h"
#include "engine/platform/desktop_device.h"
#include "engine/platform/store.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

const auto kLoadedAt = std::chrono::steady_clock::now();

// The process's start in seconds since boot, from /proc (Linux); negative when unknown.
double processStartSinceBoot() {
#if defined(__linux__)
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');  // the command name may hold spaces and brackets
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    // Fields after the name start at 3 (state); the start time is field 22.
    for (int i = 3; i < 22; ++i)
        if (!(rest >> field)) return -1;
    unsigned long long ticks = 0;
    if (!(rest >> ticks)) return -1;
    long hz = sysconf(_SC_CLK_TCK);
    return hz > 0 ? double(ticks) / double(hz) : -1;
#else
    return -1;
#endif
}

struct PixelSize {
    int w = 0, h = 0;
};

}  // namespace

double processUptimeMs() {
#if defined(__linux__)
    static const double start = processStartSinceBoot();
    timespec now{};
    if (start >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        double ms = (double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - start) * 1000.0;
        if (ms >= 0) return ms;
    }
#endif
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kLoadedAt).count();
}

int runWindow(Engine& engine, Renderer& renderer, Store& store, DesktopDevice& device, const WindowOptions& opt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine.log(std::string("cannot start SDL video: ") + SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* window = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(1, opt.width), std::max(1, opt.height),
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        engine.log(std::string("cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        engine.log(std::string("cannot make a renderer: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    engine.log(std::string("renderer ") + (info.name ? info.name : "?") + (vsync ? " with vsync" : ""));
    renderer.setVideoService(&device.rewardedVideo());
    renderer.setRasterBudget(12);

    // Window points (events) to drawable pixels (high-DPI screens have more pixels than points).
    auto pixelSize = [&]() {
        PixelSize p;
        SDL_GetRendererOutputSize(r, &p.w, &p.h);
        return p;
    };
    auto toPixels = [&](int x, int y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        PixelSize p = pixelSize();
        return Vec2{float(x) * float(p.w) / float(std::max(1, ww)), float(y) * float(p.h) / float(std::max(1, wh))};
    };
    auto refreshPeriod = [&]() {
        if (opt.fps > 0) return 1.0 / opt.fps;
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
            return 1.0 / mode.refresh_rate;
        return 1.0 / 60.0;
    };
    double period = refreshPeriod();

    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool first = true;
    bool force = true;
    bool loggedFirstFrame = false;
    std::uint64_t shownHash = 0;
    int noticesSeen = device.noticeCount();
    std::set<SDL_FingerID> fingers;
    bool mouseDown = false;
    bool swallowMouse = false;  // a press that went to the video card's close button
    int code = 0;

    // Quitting or going to the background: the game stores what must not be lost, then the save.
    auto leaving = [&]() {
        engine.notifyLeaving();
        store.flush();
    };
    auto finish = [&]() {
        leaving();
        renderer.releaseTextures(r);
        renderer.setVideoService(nullptr);
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return code;
    };

    for (;;) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        PixelSize px = pixelSize();

        // One look at the window system a frame, then everything it had queued.
        SDL_PumpEvents();
        SDL_Event ev;
        while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            switch (ev.type) {
                case SDL_QUIT:
                case SDL_APP_TERMINATING:
                    return finish();
                case SDL_APP_WILLENTERBACKGROUND:
                case SDL_APP_DIDENTERBACKGROUND:
                    leaving();
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    force = true;
                    break;
                case SDL_WINDOWEVENT:
                    switch (ev.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                        case SDL_WINDOWEVENT_RESIZED:
                        case SDL_WINDOWEVENT_EXPOSED:
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                            force = true;
                            break;
                        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                            period = refreshPeriod();
                            force = true;
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            store.flush();
                            break;
                        default:
                            break;
                    }
                    px = pixelSize();
                    break;
                case SDL_KEYDOWN:
                    // While the video card is up the game gets no keys (the back key included).
                    if (!ev.key.repeat && !device.rewardedVideo().showing() &&
                        (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE || ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                        engine.queueBackKey();
                    break;
                case SDL_FINGERDOWN:
                    // Fingers that come down on the video card are not the game's.
                    if (device.rewardedVideo().showing()) break;
                    fingers.insert(ev.tfinger.fingerId);
                    engine.setTouchCount(int(fingers.size()));
                    break;
                case SDL_FINGERUP:
                    if (fingers.erase(ev.tfinger.fingerId) == 0) break;
                    engine.setTouchCount(int(fingers.size()));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEMOTION: {
                    // Touches also arrive as mouse events (SDL_TOUCH_MOUSEID): those give the
                    // pointer, the finger events above give the count.
                    Uint32 which = ev.type == SDL_MOUSEMOTION ? ev.motion.which : ev.button.which;
                    if (which != SDL_TOUCH_MOUSEID && fingers.empty()) engine.clearTouchCount();
                    if (ev.type != SDL_MOUSEMOTION && ev.button.button != SDL_BUTTON_LEFT) break;
                    int x = ev.type == SDL_MOUSEMOTION ? ev.motion.x : ev.button.x;
                    int y = ev.type == SDL_MOUSEMOTION ? ev.motion.y : ev.button.y;
                    Vec2 screen = toPixels(x, y);
                    Vec2 world = Renderer::screenToWorld(screen, px.w, px.h);
                    RewardedVideoService& video = device.rewardedVideo();
                    if (ev.type == SDL_MOUSEBUTTONDOWN) {
                        if (video.showing()) {
                            // The card covers the game: only its close button takes presses.
                            swallowMouse = true;
                            if (renderer.videoCloseHit(screen, px.w, px.h)) video.closeNow(video.showingHandle());
                            break;
                        }
                        swallowMouse = false;
                        mouseDown = true;
                        engine.queuePointer({PointerInput::Type::Down, world, screen});
                    } else if (ev.type == SDL_MOUSEBUTTONUP) {
                        if (swallowMouse) {
                            swallowMouse = false;
                            break;
                        }
                        if (!mouseDown) break;
                        mouseDown = false;
                        engine.queuePointer({PointerInput::Type::Up, world, screen});
                    } else if (mouseDown && !swallowMouse) {
                        engine.queuePointer({PointerInput::Type::Move, world, screen});
                    }
                    break;
                }
                default:
                    break;
            }
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = first ? float(period) : float(double(now - last) / ticksPerSecond);
        dt = std::min(dt, Engine::kMaxFrameTime);  // after a stall (a dragged window) resume gently
        last = now;
        first = false;

        if (opt.beforeFrame) {
            int stop = opt.beforeFrame();
            if (stop >= 0) {
                code = stop;
                return finish();
            }
        }
        engine.frame(dt);
        store.saveIfDirty();
        if (device.noticeCount() != noticesSeen) {
            noticesSeen = device.noticeCount();
            renderer.setNotice(device.lastNotice(), 2.5);
        }
        if (device.quitRequested()) return finish();

        const bool hidden = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
        if (hidden || px.w <= 0 || px.h <= 0) {
            renderer.advance(engine, dt);
        } else {
            // The renderer's clock moves on and the picture is worked out once; it is drawn only
            // when it differs from the one on screen.
            std::uint64_t hash = renderer.advanceAndHash(engine, dt, px.w, px.h);
            if (force || hash != shownHash) {
                renderer.drawHashed(engine, r, px.w, px.h);
                SDL_RenderPresent(r);
                shownHash = hash;
                force = false;
                if (!loggedFirstFrame) {
                    loggedFirstFrame = true;
                    char line[96];
                    std::snprintf(line, sizeof line, "first frame presented after %.0f ms", processUptimeMs());
                    engine.log(line);
                }
            }
        }

        // Pace to the display. With vsync a present already waited for the refresh; otherwise
        // (or when nothing was presented) sleep out the rest of the period.
        double spent = double(SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond;
        double rest = period - spent;
        if (rest > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    }
}

}  // namespace engine
