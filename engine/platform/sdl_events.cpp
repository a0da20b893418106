// SDL's events turned into the engine's input and the window loop's own events.
#include "engine/platform/sdl_events.h"

#include <algorithm>

#include "engine/core/engine_room.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

WindowEvent windowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: return WindowEvent::Resized;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: return WindowEvent::Exposed;  // a window surface still holds the picture
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: return WindowEvent::DisplayChanged;
        case SDL_WINDOWEVENT_FOCUS_LOST: return WindowEvent::FocusLost;
        default: return WindowEvent::None;
    }
}

}  // namespace

WindowEvent SdlEventTranslator::translate(const SDL_Event& ev, const Geometry& g, EngineRoom& engine) {
    switch (ev.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: return WindowEvent::Quit;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: return WindowEvent::Leaving;
        case SDL_APP_DIDENTERFOREGROUND: return WindowEvent::Returned;
        case SDL_WINDOWEVENT: return windowEvent(ev.window);
        case SDL_KEYDOWN:
            if (!ev.key.repeat &&
                (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE || ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                engine.queueBackKey();
            return WindowEvent::None;
        case SDL_FINGERDOWN:
            fingers_.insert(ev.tfinger.fingerId);
            engine.setTouchCount(int(fingers_.size()));
            return WindowEvent::None;
        case SDL_FINGERUP:
            if (fingers_.erase(ev.tfinger.fingerId) != 0) engine.setTouchCount(int(fingers_.size()));
            return WindowEvent::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: break;
        default: return WindowEvent::None;
    }
    // Touches also arrive as mouse events (SDL_TOUCH_MOUSEID): those give the pointer, the finger
    // events above give the count.
    const bool motion = ev.type == SDL_MOUSEMOTION;
    const Uint32 which = motion ? ev.motion.which : ev.button.which;
    if (which != SDL_TOUCH_MOUSEID && fingers_.empty()) engine.clearTouchCount();
    if (!motion && ev.button.button != SDL_BUTTON_LEFT) return WindowEvent::None;
    const int x = motion ? ev.motion.x : ev.button.x, y = motion ? ev.motion.y : ev.button.y;
    const Vec2 screen{float(x) * float(g.pixelW) / float(std::max(1, g.windowW)),
                      float(y) * float(g.pixelH) / float(std::max(1, g.windowH))};
    const Vec2 world = Renderer::screenToWorld(screen, g.pixelW, g.pixelH);
    if (ev.type == SDL_MOUSEBUTTONDOWN) {
        // Around the 9:16 area lie only the backdrops: nothing there takes a press.
        const SDL_FRect area = Renderer::viewport(g.pixelW, g.pixelH);
        if (screen.x < area.x || screen.y < area.y || screen.x >= area.x + area.w || screen.y >= area.y + area.h)
            return WindowEvent::None;
        mouseDown_ = true;
        engine.queuePointer({PointerInput::Type::Down, world, screen});
    } else if (ev.type == SDL_MOUSEBUTTONUP) {
        if (!mouseDown_) return WindowEvent::None;
        mouseDown_ = false;
        engine.queuePointer({PointerInput::Type::Up, world, screen});
    } else if (mouseDown_) {
        engine.queuePointer({PointerInput::Type::Move, world, screen});
    }
    return WindowEvent::None;
}

bool sdlQuitQueued() {
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

bool sdlEventQueued() {
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace engine
