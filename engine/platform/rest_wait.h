#pragma once
// A long wait of the window loop that the window system and the quit signals end at once.
//
// SDL_WaitEventTimeout wakes for the window system's events, but a SIGTERM or SIGINT only sets
// SDL's flag (its poll goes on after the signal, with the whole timeout again): fine for a wait
// of a frame, not for a rest of a second. Where the window is an X11 one, RestWait waits on the
// X connection and on a pipe that the quit signals write to (after SDL's own handler has run);
// elsewhere it waits in steps of at most a frame.
#include <SDL.h>

namespace engine {

class RestWait {
public:
    RestWait(SDL_Window* window, int frameMs);
    ~RestWait();
    RestWait(const RestWait&) = delete;
    RestWait& operator=(const RestWait&) = delete;

    // Waits until `until` (SDL_GetPerformanceCounter) or an event; true when an event is queued.
    bool wait(Uint64 until);

    // The short sleep between two frames, without a look at the window system first (the frame
    // has just had one): sleeps until `until` unless the X connection has something to read,
    // Xlib already holds an event, or a quit signal comes. Woken: the caller pumps SDL's events.
    // Unsupported (not an X11 window): nothing slept.
    enum class Nap { Unsupported, SleptOut, Woken };
    Nap nap(Uint64 until);

private:
    int xfd_ = -1;  // the X connection, or -1
    void* display_ = nullptr;  // its Display
    int frameMs_;
};

}  // namespace engine
