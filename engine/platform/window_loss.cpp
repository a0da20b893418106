#include "engine/platform/window_loss.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#if defined(__linux__) && !defined(__ANDROID__) && __has_include(<X11/Xlib.h>)
#define QV_LOSS_X11 1
#define SDL_VIDEO_DRIVER_X11 1
#include <SDL_syswm.h>
#include <unistd.h>

#include "engine/platform/library_by_name.h"
#endif

namespace engine {

#if QV_LOSS_X11
namespace {

// SDL opens libX11 itself: its handlers are set through the library already loaded.
struct XlibHandlers {
    XErrorHandler (*setError)(XErrorHandler) = nullptr;
    XIOErrorHandler (*setIOError)(XIOErrorHandler) = nullptr;
    bool ok = false;
};

XlibHandlers& xlib() {
    static XlibHandlers h = [] {
        XlibHandlers t;
        static LibraryByName lib("libX11.so.6");
        lib.get(t.setError, "XSetErrorHandler");
        lib.get(t.setIOError, "XSetIOErrorHandler");
        t.ok = lib.ok();
        return t;
    }();
    return h;
}

Display* g_display = nullptr;
Window g_window = 0;
std::atomic<bool> g_gone{false};
XErrorHandler g_errorBefore = nullptr;
XIOErrorHandler g_ioErrorBefore = nullptr;
std::function<void()> g_onLost;

int onXError(Display* d, XErrorEvent* e) {
    if (d == g_display && g_display) {
        if (g_gone) return 0;  // what the dead window still causes (its drawing, its destruction)
        if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == g_window) {
            g_gone = true;
            std::fputs("the window was destroyed from outside: closing\n", stderr);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return 0;
        }
    }
    return g_errorBefore ? g_errorBefore(d, e) : 0;
}

int onXIOError(Display* d) {
    if (d == g_display && g_display) {
        // Xlib ends the process when this returns; the close's storing first, then a clean exit.
        std::fputs("the connection to the window system was cut: storing, then quitting\n", stderr);
        if (g_onLost) g_onLost();
        std::fflush(nullptr);
        _exit(0);
    }
    return g_ioErrorBefore ? g_ioErrorBefore(d) : 0;
}

}  // namespace
#endif

WindowLoss::WindowLoss(SDL_Window* window, std::function<void()> onLost) {
#if QV_LOSS_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    if (!xlib().ok) return;
    g_display = info.info.x11.display;
    g_window = info.info.x11.window;
    g_gone = false;
    g_onLost = std::move(onLost);
    g_errorBefore = xlib().setError(onXError);
    g_ioErrorBefore = xlib().setIOError(onXIOError);
#else
    (void)window;
    (void)onLost;
#endif
}

WindowLoss::~WindowLoss() {
#if QV_LOSS_X11
    if (!g_display) return;
    // The handlers stay with a window that is gone: the display is still to be closed, and what
    // it still reports about the window must not end the run.
    if (!g_gone) {
        xlib().setError(g_errorBefore);
        xlib().setIOError(g_ioErrorBefore);
        g_display = nullptr;
        g_window = 0;
    }
    g_onLost = nullptr;
#endif
}

bool WindowLoss::windowGone() {
#if QV_LOSS_X11
    return g_gone;
#else
    return false;
#endif
}

}  // namespace engine
