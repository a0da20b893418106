#pragma once
// The window and what shows in it: the window with its renderer, made for a choice of renderer,
// and the presenter, which draws the engine's picture into it and shows it, only when what is on
// screen changed: in software into the window's own surface, only where it changed
// (SDL_UpdateWindowSurfaceRects), or through a GPU renderer whole. The first picture shows the
// window (it is made hidden), so the window appears once, already drawn.
#include <SDL.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/platform/renderer_choice.h"
#include "engine/platform/sdl_events.h"

namespace engine {

class Engine;
class Renderer;

// A window with a renderer, made for a choice: GL is tried only when chosen (or, for Auto, when
// the machine has a GPU), and whenever GL cannot be made the window is drawn in software. The
// window is created with SDL_WINDOW_OPENGL only when GL is used (else SDL would map a throwaway
// window first) and stays hidden until shown.
struct WindowRenderer {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool software = false;  // renderer draws into SDL_GetWindowSurface(window)
    std::string name;       // the renderer's name
    std::string fallback;   // why GL was not used when it was asked for ("" when it was or was not asked)
    std::string error;      // why nothing could be made (window and renderer null)
};
WindowRenderer openWindowRenderer(RendererChoice choice, const std::string& title, int w, int h);
// The software renderer of w drawn to the window's current surface (again after a resize).
SDL_Renderer* makeSurfaceRenderer(SDL_Window* w);
void closeWindowRenderer(WindowRenderer& wr);

class Presenter {
public:
    // Takes the window and its renderer (made by openWindowRenderer) and tells the renderer the
    // layout of the window's surface.
    Presenter(Renderer& renderer, WindowRenderer window);
    // Destroys the renderer's textures, the renderer and the window.
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    SDL_Window* window() const { return wr_.window; }
    bool software() const { return wr_.software; }
    // The window's size in points and its picture's in pixels, now.
    SdlEventTranslator::Geometry geometry() const;

    // A resized window has a new surface: a software renderer for it. False when none can be made.
    bool renewSurface();

    enum class Shown { Nothing, Picture, FirstPictureThenExit };
    // The frame's picture: the renderer's clock moves on by frameTime. Where the window can show
    // it and anything on screen changed (or `redraw`: everything is drawn), the picture is drawn
    // and shown; `repaint` shows the picture the window's surface holds again. Both are cleared
    // once done. FirstPictureThenExit: the start trace asks to end once the first picture is up.
    Shown present(Engine& engine, float frameTime, bool& redraw, bool& repaint);

    long long presents() const { return presents_; }
    long long partialPresents() const { return partialPresents_; }

private:
    Shown drawSoftware(Engine& engine, int pw, int ph, bool repaint);
    void firstPresented(Engine& engine);

    Renderer& renderer_;
    WindowRenderer wr_;
    std::thread prefault_;  // makes the window surface's pages present meanwhile
    std::vector<SDL_Rect> damage_;
    bool shown_ = false;
    bool loggedFirst_ = false;
    long long presents_ = 0, partialPresents_ = 0;
};

}  // namespace engine
