// The window loop's waits between frames: the short sleep, and the rest that events and quit signals end.
#include "engine/platform/rest_wait.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/platform/sdl_events.h"

namespace engine {

double steadySeconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

void RestWait::sleepUntil(double until) {
    // Where the system can, one sleep on the window system's connection (SDL's wait looks at the
    // window system first and again after, some 60 µs a frame here, when the frame has just looked).
    const Nap n = nap(until);
    if (n == Nap::SleptOut) return;
    if (n == Nap::Woken) {
        SDL_PumpEvents();
        if (sdlQuitQueued()) return;
        const double t = steadySeconds();
        if (t < until) std::this_thread::sleep_for(std::chrono::duration<double>(until - t));
        return;
    }
    bool waitForEvents = true;
    for (;;) {
        const double left = until - steadySeconds();
        if (left < 0.0002) break;
        if (waitForEvents && left > 0.0015) {
            if (SDL_WaitEventTimeout(nullptr, int(left * 1000.0 - 0.5)) == 1) {
                if (sdlQuitQueued()) break;
                waitForEvents = false;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
}

bool RestWait::wait(double until) {
    for (;;) {
        const int ms = int((until - steadySeconds()) * 1000.0);
        if (ms <= 0) break;
        if (waitFd_ >= 0) {
            // Everything the connection holds is read into SDL's queue first: a nap only sees what
            // is still to come.
            SDL_PumpEvents();
            if (sdlEventQueued()) return true;
            if (nap(until) == Nap::SleptOut) break;
            continue;  // something came: read it in and look
        }
        // Elsewhere in steps of a frame at most: a quit signal is seen within one.
        if (SDL_WaitEventTimeout(nullptr, std::min(ms, frameMs_)) == 1) return true;
    }
    return sdlEventQueued();
}

}  // namespace engine
