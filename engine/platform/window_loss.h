#pragma once
// A window taken away from outside is closed like any other window.
//
// On X11 another client can destroy the game's window (xdotool windowclose, a window manager's
// "destroy") or the server can cut the game's connection (xkill). Xlib's own handlers then print
// "BadWindow" or "connection broken" and exit(1) at once: nothing the close stores gets stored,
// a passed level with it. While a WindowLoss lives:
// - an X error about the window, once it is gone, is a close: SDL_QUIT is queued (once) and the
//   errors that follow from the dead window are let pass, so the loop's usual close runs;
// - a lost connection runs onLost (what a close stores) and ends the process with exit code 0,
//   since Xlib cannot carry on after it.
// Other X errors go to the handlers that were there before. Elsewhere (not an X11 window) it
// does nothing.
#include <SDL.h>

#include <functional>

namespace engine {

class WindowLoss {
public:
    WindowLoss(SDL_Window* window, std::function<void()> onLost);
    ~WindowLoss();
    WindowLoss(const WindowLoss&) = delete;
    WindowLoss& operator=(const WindowLoss&) = delete;

    // The window was destroyed from outside.
    static bool windowGone();
};

}  // namespace engine
