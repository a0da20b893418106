#include "engine/platform/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <dirent.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#endif

#include "engine/core/engine.h"
#include "engine/platform/desktop_device.h"
#include "engine/platform/large_blocks.h"
#include "engine/platform/rest_wait.h"
#include "engine/platform/start_trace.h"
#include "engine/platform/window_loss.h"
#include "engine/platform/store.h"
#include "engine/platform/window_size_store.h"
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

constexpr Uint32 kWindowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
constexpr int kMinWidth = kMinWindowWidth, kMinHeight = kMinWindowHeight;

}  // namespace

bool parseRendererChoice(const std::string& text, RendererChoice* out) {
    if (text == "auto") *out = RendererChoice::Auto;
    else if (text == "gl") *out = RendererChoice::Gl;
    else if (text == "software") *out = RendererChoice::Software;
    else return false;
    return true;
}

const char* rendererChoiceName(RendererChoice c) {
    switch (c) {
        case RendererChoice::Gl: return "gl";
        case RendererChoice::Software: return "software";
        case RendererChoice::Auto: break;
    }
    return "auto";
}

bool machineHasGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (const char* sw = std::getenv("LIBGL_ALWAYS_SOFTWARE"); sw && *sw && std::string(sw) != "0") return false;
    // Mesa draws on a GPU through a DRM render node; without one its OpenGL is a software rasteriser.
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind("renderD", 0) == 0 && access(("/dev/dri/" + name).c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
#else
    return true;  // phones and other desktops draw through their GPU
#endif
}

namespace {

// The window's surface (5 MB at 864 x 1536, shared with the X server) costs some 10 ms of page faults
// when the first picture first touches it. Its pages are made present on a thread of its own while
// the first frame is worked out (the pixels are not touched: it may run while they are drawn).
std::jthread prefaultSurface(SDL_Window* w) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s || !s->pixels) return {};
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(s->pixels) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(s->pixels) + std::size_t(s->pitch) * std::size_t(s->h);
    return std::jthread([begin, end] { madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); });
#else
    (void)w;
    return {};
#endif
}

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

void fitWindowToScreen(int screenW, int screenH, int* w, int* h) {
    int hh = int(std::lround(screenH * 0.8)), ww = int(std::lround(hh * 9.0 / 16.0));
    if (ww > screenW * 0.9) {
        ww = int(std::lround(screenW * 0.9));
        hh = int(std::lround(ww * 16.0 / 9.0));
    }
    *w = std::max(kMinWidth, ww);
    *h = std::max(kMinHeight, hh);
}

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
    // The loop drains the queue itself: no end-of-poll marker, which would also end every wait
    // for events at once where the video driver cannot wait (the dummy one).
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine.log(std::string("cannot start SDL video: ") + SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
#if defined(__GLIBC__)
    // Pictures are large blocks that come and go (a full-screen one is 5 MB): they are mapped
    // and given back to the system when freed, instead of staying in the heap once freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    useLargeBlocksForSdl();  // screenfuls of pixels on huge pages: fewer page faults when first drawn

    // The size: as asked, else as the player left it, else 9:16 at about 80 % of the screen.
    int width = opt.width, height = opt.height;
    SDL_Rect screen{0, 0, 0, 0};
    const bool screenKnown = SDL_GetDisplayUsableBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0;
    if (width <= 0 || height <= 0) {
        if (!readWindowSize(opt.sizeFile, &width, &height)) {
            width = 450;
            height = 800;
            if (screenKnown) fitWindowToScreen(screen.w, screen.h, &width, &height);
        } else if (screenKnown) {
            // A window remembered from a larger screen still fits this one.
            int fw, fh;
            fitWindowToScreen(screen.w, screen.h, &fw, &fh);
            if (width > screen.w || height > screen.h) {
                width = fw;
                height = fh;
            }
        }
    }

    WindowRenderer wr = openWindowRenderer(opt.renderer, opt.title, width, height);
    startMark("window and renderer made");
    if (!wr.renderer) {
        engine.log(wr.error);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    SDL_Window* window = wr.window;
    SDL_Renderer* r = wr.renderer;
    auto tellTargetFormat = [&] {
        if (SDL_Surface* s = wr.software ? SDL_GetWindowSurface(window) : nullptr) renderer.setTargetFormat(r, s->format->format);
    };
    tellTargetFormat();
    std::jthread prefault = wr.software ? prefaultSurface(window) : std::jthread();
    engine.log("renderer " + wr.name + (wr.fallback.empty() ? "" : " (no GL: " + wr.fallback + ")"));
    WindowStats localStats;
    WindowStats& stats = opt.stats ? *opt.stats : localStats;
    stats = WindowStats{};
    stats.renderer = wr.name;
    stats.software = wr.software;
    renderer.setVideoService(&device.rewardedVideo());
    renderer.setRasterBudget(12);
    renderer.setPictureCache(opt.pictureCache);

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
    const Uint64 periodTicks = Uint64(period * ticksPerSecond);
    Uint64 last = SDL_GetPerformanceCounter();
    Uint64 nextFrame = last;
    bool first = true;
    bool shown = false;
    bool force = true;    // draw everything
    bool repaint = false;  // show the picture again (it is still in the window's surface)
    bool surfaceLost = false;
    bool loggedFirstFrame = false;
    int noticesSeen = device.noticeCount();
    std::set<SDL_FingerID> fingers;
    bool mouseDown = false;
    bool swallowMouse = false;  // a press that went to the video card's close button
    int code = 0;
    std::vector<SDL_Rect> damage;

    // Quitting or going to the background: the game stores what must not be lost, then the save.
    auto leaving = [&]() {
        engine.notifyLeaving();
        store.flush();
    };
    // A window destroyed from outside closes as the close does; a cut connection stores first.
    WindowLoss windowLoss(window, leaving);
    std::unique_ptr<RestWait> restWait;
    auto finish = [&]() {
        restWait.reset();
        leaving();
        SDL_GetWindowSize(window, &stats.width, &stats.height);
        if ((opt.width <= 0 || opt.height <= 0) && (stats.width != width || stats.height != height))
            writeWindowSize(opt.sizeFile, stats.width, stats.height);
        renderer.releaseTextures(r);
        renderer.setVideoService(nullptr);
        wr.renderer = r;
        closeWindowRenderer(wr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return code;
    };

    // One frame of the game's logic; false when the game is to stop (code says how).
    auto logicFrame = [&](float dt) {
        if (opt.beforeFrame) {
            int stop = opt.beforeFrame();
            if (stop >= 0) {
                code = stop;
                return false;
            }
        }
        engine.frame(dt);
        ++stats.frames;
        store.saveIfDirty();
        if (device.noticeCount() != noticesSeen) {
            noticesSeen = device.noticeCount();
            renderer.setNotice(device.lastNotice(), 2.5);
        }
        return !device.quitRequested();
    };

    // Sleeps until `until`. The window's close (or a quit signal, which SDL turns into the same
    // event) ends the sleep at once; after another event the rest of the sleep is slept out (the
    // events wait for the frame).
    auto sleepUntil = [&](Uint64 until) {
        // An X11 window: one sleep on the X connection (SDL's wait looks at the window system
        // first and again after, some 60 µs a frame here, when the frame has just looked).
        const RestWait::Nap nap = restWait ? restWait->nap(until) : RestWait::Nap::Unsupported;
        if (nap == RestWait::Nap::SleptOut) return;
        if (nap == RestWait::Nap::Woken) {
            SDL_PumpEvents();
            SDL_Event q;
            if (SDL_PeepEvents(&q, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return;
            const Uint64 t = SDL_GetPerformanceCounter();
            if (t < until) std::this_thread::sleep_for(std::chrono::duration<double>(double(until - t) / ticksPerSecond));
            return;
        }
        bool waitForEvents = true;
        for (;;) {
            const Uint64 t = SDL_GetPerformanceCounter();
            if (t >= until) break;
            const double left = double(until - t) / ticksPerSecond;
            if (left < 0.0002) break;
            if (waitForEvents && left > 0.0015) {
                if (SDL_WaitEventTimeout(nullptr, int(left * 1000.0 - 0.5)) == 1) {
                    SDL_Event q;
                    if (SDL_PeepEvents(&q, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) break;
                    waitForEvents = false;
                }
            } else {
                std::this_thread::sleep_for(std::chrono::duration<double>(left));
            }
        }
    };

    // Resting: while the picture stays as it is and no input comes, the loop wakes less often
    // (a sleep covers up to a quarter of the still time so far, at most restFrames frames,
    // doubling from wake to wake) and on waking runs every frame that fell due, in order and at
    // the frame time, back to back. Input wakes it at once: the frames due before it are run
    // first, so it reaches the game at the same frame as it would have. The picture is drawn
    // once after them. The cost: what the game starts on its own during a rest is seen at its
    // end (up to a quarter of the stillness before, at most restFrames frames, late).
    const int maxRest = std::max(1, opt.restFrames);
    const Uint64 restAfter = Uint64(std::max(0.0, opt.restAfterSeconds) * ticksPerSecond);
    Uint64 stillSince = SDL_GetPerformanceCounter();
    int restFrames = 1;
    restWait = std::make_unique<RestWait>(window, int(std::ceil(period * 1000.0)));

    for (;;) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (surfaceLost && wr.software) {
            // A resized window has a new surface: a software renderer for it.
            renderer.releaseTextures(r);
            SDL_DestroyRenderer(r);
            r = makeSurfaceRenderer(window);
            if (!r) {
                engine.log(std::string("cannot draw into the resized window: ") + SDL_GetError());
                code = 1;
                return finish();
            }
            tellTargetFormat();
            force = true;
        }
        surfaceLost = false;
        PixelSize px = pixelSize();
        const long long presentsBefore = stats.presents;
        bool handledInput = false;  // the player did something this frame

        // One look at the window system a frame, then everything it had queued.
        SDL_PumpEvents();
        SDL_Event ev;
        while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            handledInput = true;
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
                            surfaceLost = true;
                            force = true;
                            break;
                        case SDL_WINDOWEVENT_EXPOSED:
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_RESTORED:
                            repaint = true;  // a window surface still holds the picture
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
                    Vec2 screenAt = toPixels(x, y);
                    Vec2 world = Renderer::screenToWorld(screenAt, px.w, px.h);
                    RewardedVideoService& video = device.rewardedVideo();
                    if (ev.type == SDL_MOUSEBUTTONDOWN) {
                        if (video.showing()) {
                            // The card covers the game: only its close button takes presses.
                            swallowMouse = true;
                            if (renderer.videoCloseHit(screenAt, px.w, px.h)) video.closeNow(video.showingHandle());
                            break;
                        }
                        swallowMouse = false;
                        mouseDown = true;
                        engine.queuePointer({PointerInput::Type::Down, world, screenAt});
                    } else if (ev.type == SDL_MOUSEBUTTONUP) {
                        if (swallowMouse) {
                            swallowMouse = false;
                            break;
                        }
                        if (!mouseDown) break;
                        mouseDown = false;
                        engine.queuePointer({PointerInput::Type::Up, world, screenAt});
                    } else if (mouseDown && !swallowMouse) {
                        engine.queuePointer({PointerInput::Type::Move, world, screenAt});
                    }
                    break;
                }
                default:
                    break;
            }
        }
        if (surfaceLost) continue;  // the new surface first; the frame follows at once

        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = first ? float(period) : float(double(now - last) / ticksPerSecond);
        dt = std::min(dt, Engine::kMaxFrameTime);  // after a stall (a dragged window) resume gently
        last = now;
        first = false;

        if (!logicFrame(dt)) return finish();
        if (!shown) startMark("first frame of logic");

        const bool hidden = shown && (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
        if (hidden || px.w <= 0 || px.h <= 0) {
            renderer.advance(engine, dt);
        } else {
            // The renderer's clock moves on and it looks whether anything on screen changed; only
            // then is the picture worked out and drawn (in software only where it changed).
            const bool changed = renderer.advanceAndCheck(engine, dt, px.w, px.h);
            if (!wr.software && repaint) force = true;  // a GL window keeps no picture of its own
            if (changed || force) {
                if (!shown && !wr.software) {
                    SDL_ShowWindow(window);
                    shown = true;
                }
                if (force) renderer.forgetPicture(r);
                if (wr.software) {
                    if (prefault.joinable()) prefault.join();
                    renderer.drawFrame(engine, r, px.w, px.h, &damage);
                    if (!damage.empty()) {
                        SDL_RenderFlush(r);
                        if (!shown) {
                            startMark("first picture drawn");
                            // The window appears once, already showing the first picture.
                            SDL_ShowWindow(window);
                            shown = true;
                            startMark("window shown");
                            SDL_UpdateWindowSurface(window);
                            startMark("first picture presented");
                            if (startTraceExits()) return finish();
                        } else if (repaint) {
                            SDL_UpdateWindowSurface(window);
                        } else {
                            SDL_UpdateWindowSurfaceRects(window, damage.data(), int(damage.size()));
                        }
                        ++stats.presents;
                        if (!(damage.size() == 1 && damage[0].w == px.w && damage[0].h == px.h)) ++stats.partialPresents;
                    }
                } else {
                    renderer.drawFrame(engine, r, px.w, px.h, nullptr);
                    SDL_RenderPresent(r);
                    ++stats.presents;
                }
                repaint = false;
                force = false;
                if (!loggedFirstFrame) {
                    loggedFirstFrame = true;
#if defined(__GLIBC__)
                    malloc_trim(0);  // what making the first picture took, back to the system
#endif
                    char line[96];
                    std::snprintf(line, sizeof line, "first frame presented after %.0f ms", processUptimeMs());
                    engine.log(line);
                }
            } else if (repaint) {
                SDL_UpdateWindowSurface(window);  // the surface still holds the picture
                repaint = false;
            }
        }

        // Pace to the display: the next frame is due a period after this one was. Until then the
        // loop sleeps. With vsync a present has already waited for the refresh.
        nextFrame = std::max(nextFrame + periodTicks, frameStart);
        if (nextFrame > frameStart + 2 * periodTicks) nextFrame = frameStart + periodTicks;
        if (stats.presents != presentsBefore || handledInput) stillSince = frameStart;
        // A rest grows with the stillness before it: up to a quarter of it.
        const Uint64 stillFor = frameStart - stillSince;
        const int share = int(std::min<Uint64>(Uint64(maxRest), stillFor / (4 * std::max<Uint64>(1, periodTicks))));
        restFrames = stillFor >= restAfter ? std::max(1, std::min(share, restFrames * 2)) : 1;
        if (restFrames <= 1) {
            sleepUntil(nextFrame);
            continue;
        }
        ++stats.rests;
        const bool woken = restWait->wait(nextFrame + Uint64(restFrames - 1) * periodTicks);
        const Uint64 t = SDL_GetPerformanceCounter();
        const long long due = t < nextFrame ? 0 : std::min<long long>(restFrames, 1 + (t - nextFrame) / periodTicks);
        // Woken by input: every frame due before it comes first, and the frame after them takes
        // it. Slept out: the loop's own turn runs the last frame due (and draws).
        const long long catchUp = woken ? due : due - 1;
        for (long long i = 0; i < catchUp; ++i) {
            SDL_Event q;
            if (SDL_PeepEvents(&q, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) break;  // closed meanwhile
            if (!logicFrame(float(period))) return finish();
            renderer.advance(engine, float(period));
            last = nextFrame;
            nextFrame += periodTicks;
        }
        if (woken) {
            restFrames = 1;
            stillSince = SDL_GetPerformanceCounter();
            sleepUntil(nextFrame);
        }
    }
}

}  // namespace engine
