#pragma once
// The one place that knows SDL's event types: SDL's events become the engine's input (pointer
// presses, drags and releases at world points, the number of fingers, the back key), and what the
// window loop itself must act on (the close, the background, a resize, an exposure, a display or
// focus change). The desktop loop and the browser's both read SDL's events, so both use it.
#include <SDL.h>

#include <set>

namespace engine {

class EngineRoom;

// What one event asks of the loop (input goes to the engine and asks nothing).
enum class WindowEvent {
    None,
    Quit,            // the window closed, a quit signal, the app terminating: store and stop
    Leaving,         // going to the background: the behaviours' onLeaving(), then store
    Returned,        // back from the background: draw everything
    Resized,         // a new size: a new window surface, then draw everything
    Exposed,         // shown, exposed or restored: show the picture again
    DisplayChanged,  // onto another display: its refresh period, then draw everything
    FocusLost,       // store
};

class SdlEventTranslator {
public:
    // The window's size in points and its picture's in pixels (a high-DPI screen has more pixels
    // than points); pointers are given in pixels and through the camera in world units.
    struct Geometry {
        int windowW = 1, windowH = 1;
        int pixelW = 0, pixelH = 0;
    };

    // The left mouse button gives the pointer (a touch arrives as a mouse event too); finger
    // events give the count of fingers; Escape and the Android back key (not repeated) give the
    // back key.
    WindowEvent translate(const SDL_Event& ev, const Geometry& g, EngineRoom& engine);

private:
    std::set<SDL_FingerID> fingers_;
    bool mouseDown_ = false;
};

// Whether SDL's queue holds a quit event, or any event (neither is taken).
bool sdlQuitQueued();
bool sdlEventQueued();

}  // namespace engine
