#pragma once
// The waits of the window loop between frames: the short sleep until the next frame, and a rest
// over several frames that the window system and the quit signals end at once.
//
// SDL_WaitEventTimeout wakes for the window system's events, but a SIGTERM or SIGINT only sets
// SDL's flag (its poll goes on after the signal, with the whole timeout again): fine for a wait
// of a frame, not for a rest of a second. Where the system can (the Linux desktop with an X11
// window: engine/platform/linux/rest_nap.cpp), RestWait naps on the window system's connection and
// on a pipe that the quit signals write to (after SDL's own handler has run); elsewhere it waits
// in steps of at most a frame. Times are seconds of steadySeconds().
#include <SDL.h>

namespace engine {

// Seconds on SDL's steady counter (any origin).
double steadySeconds();

class RestWait {
public:
    RestWait(SDL_Window* window, int frameMs);
    ~RestWait();
    RestWait(const RestWait&) = delete;
    RestWait& operator=(const RestWait&) = delete;

    // The short sleep between two frames, until `until`: the window's close (or a quit signal,
    // which SDL turns into the same event) ends it at once; after another event the rest of it is
    // slept out (the events wait for the frame).
    void sleepUntil(double until);

    // A rest: waits until `until` or an event; true when an event is queued.
    bool wait(double until);

    // The system's own nap (the short sleep without a look at the window system first, the frame
    // has just had one): sleeps until `until` unless the window system's connection has something
    // to read or holds an event already, or a quit signal comes. Woken: the caller pumps SDL's
    // events. Unsupported (no such nap here): nothing slept.
    enum class Nap { Unsupported, SleptOut, Woken };
    Nap nap(double until);

private:
    int waitFd_ = -1;          // what the system's nap waits on, or -1 (no nap)
    void* system_ = nullptr;   // the system's own handle for it (an X11 Display)
    int frameMs_;
};

}  // namespace engine
