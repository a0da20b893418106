#pragma once
// What shows on the page's canvas: the engine's picture drawn in software by SDL's renderer into
// a surface of our own, the canvas's size in device pixels (CSS pixels x the device's pixel
// ratio, so it is sharp on a phone's screen, within the largest drawing the memory allows), and
// only the rectangles that changed copied onto the canvas (putImageData). The canvas covers the
// whole page; the game's 9:16 area lies in it clear of the screen's safe-area insets, the
// backdrops around it.
#include <SDL.h>

#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class Engine;
class Renderer;

class CanvasPresenter {
public:
    // The largest drawing, in pixels, and the widest the 9:16 area is drawn (a drawing of the
    // canvas's pixel size above either is scaled down).
    CanvasPresenter(Renderer& renderer, long long maxPixels, int maxAreaWidth);
    ~CanvasPresenter();
    CanvasPresenter(const CanvasPresenter&) = delete;
    CanvasPresenter& operator=(const CanvasPresenter&) = delete;

    // Looks at the canvas's size: a new size gets a new surface (and the canvas as many pixels).
    // True when the size changed (everything is to be drawn again); false when it did not, or no
    // surface could be made (then nothing is drawn until one can).
    bool fitCanvas();
    int pixelWidth() const { return w_; }
    int pixelHeight() const { return h_; }

    // The frame's picture: the renderer's clock moves on by frameTime; where anything on screen
    // changed (or `redraw`, cleared once done) the picture is drawn and the changed rectangles
    // shown. True when a picture was shown.
    bool present(Engine& engine, float frameTime, bool& redraw);
    // The same in two steps, for a loop that runs frames without showing each: after every frame
    // the renderer's clock moves on and looks whether anything on screen changed (true: it may
    // have); later the picture is drawn and its changed rectangles shown (true: shown).
    bool advance(Engine& engine, float frameTime);
    bool show(Engine& engine, bool& redraw);
    long long presents() const { return presents_; }
    // The pictures of a scene about to show, made ahead for this canvas (Renderer::makeAhead).
    void makeAhead(Engine& scene);

private:
    void release();

    Renderer& renderer_;
    long long maxPixels_;
    int maxAreaWidth_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    int w_ = 0, h_ = 0;
    Renderer::SafeInsets insets_;
    std::vector<SDL_Rect> damage_;
    std::vector<int> rects_;
    bool first_ = true;
    long long presents_ = 0;
};

}  // namespace engine
