#pragma once
// How the video system starts on this system, at the program's start: whether a display can be
// there at all, whether SDL may start it on a thread of its own while the game loads, and the "C"
// locale for a thread meanwhile. Made in engine/platform/<system>/video_start.cpp: linux/ on the
// Linux desktop (X11, Wayland), generic/ elsewhere (SDL is simply asked, on the main thread).
#include <string>

namespace engine {

// False, with why, when no window can show before SDL is even asked (Linux: neither a display is
// named nor SDL told to draw off screen with its dummy or offscreen driver); else true.
bool displayMayShow(std::string* why);

// Whether the video system may start on a thread of its own while the game loads: on Linux
// desktops (X11, Wayland), where SDL does not need its main thread for that, when a display is
// named and SDL is not told to draw off screen.
bool videoCanStartAside();

// The "C" locale for this thread while it lives: SDL's X11 start sets the process's locale from the
// environment for a moment (to open the input method), and numbers read meanwhile must not follow
// it. Nothing where the video start leaves the locale alone.
class CLocaleHere {
public:
    CLocaleHere();
    ~CLocaleHere();
    CLocaleHere(const CLocaleHere&) = delete;
    CLocaleHere& operator=(const CLocaleHere&) = delete;

private:
    struct Kept;
    Kept* kept_ = nullptr;  // the thread's own locale and the one it replaced; null when none
};

}  // namespace engine
