// How the video system starts on the Linux desktop: a display named (X11, Wayland) or SDL drawing off screen, the start aside, the C locale.
#include "engine/platform/video_start.h"

#include <locale.h>

#include <cstdlib>

namespace engine {

namespace {

// Whether SDL is told to draw off screen (its dummy or offscreen driver).
bool offscreenForced() {
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    return forced && (std::string(forced) == "dummy" || std::string(forced) == "offscreen");
}

// Whether a display is named (X11 or Wayland).
bool displayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

bool displayMayShow(std::string* why) {
    if (offscreenForced() || displayNamed()) return true;
    *why = "no DISPLAY or WAYLAND_DISPLAY is set";
    return false;
}

bool videoCanStartAside() { return !offscreenForced() && displayNamed(); }

struct CLocaleHere::Kept {
    locale_t c;
    locale_t old;
};

CLocaleHere::CLocaleHere() {
    if (locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0))) kept_ = new Kept{c, uselocale(c)};
}

CLocaleHere::~CLocaleHere() {
    if (!kept_) return;
    uselocale(kept_->old);
    freelocale(kept_->c);
    delete kept_;
}

}  // namespace engine
