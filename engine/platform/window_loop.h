#pragma once
// The window loop, one for each system's floor: the desktop's and SDL's other ports'
// (engine/platform/desktop/), which sleeps between frames, and a browser page's (web/), which runs
// on the page's frame callback. Each has one window, hands SDL's events to the engine
// (sdl_events.h), runs a frame of logic at the pacer's beat (frame_pacer.h), and draws and
// presents only when the picture changed (desktop/presenter.h, web/canvas_presenter.h).
#include <functional>
#include <string>

#include "engine/platform/renderer_choice.h"
#include "engine/base/system.h"

namespace engine {

class Engine;
class Renderer;
class Store;
class Device;

// What the loop did, for tests and the log.
struct WindowStats {
    std::string renderer;        // the SDL renderer's name ("software", "opengl", ...)
    bool software = false;       // drawn by SDL's software renderer into the window's surface
    long long frames = 0;        // engine frames run
    long long presents = 0;      // pictures presented
    long long partialPresents = 0;  // of which only the changed regions were drawn
    long long rests = 0;            // sleeps that could cover more than one frame (resting)
    int width = 0, height = 0;      // the window's size in points when it closed
};

struct WindowOptions {
    // The window's size in screen points; 0 x 0: the remembered size (sizeFile), else 9:16 at
    // about 80 % of the screen's height.
    int width = 450, height = 800;
    int fps = 0;  // 0: pace to the display
    std::string title = "Quellivox";
    // Asked before every frame's logic (a script run in real time): -1 goes on, any other value
    // closes the window and becomes the exit code.
    std::function<int()> beforeFrame;
    RendererChoice renderer = RendererChoice::Auto;
    std::string sizeFile;          // where the window's size is kept between runs ("" = nowhere)
    std::string pictureCache;      // where rasterised pictures are kept between runs ("" = nowhere)
    WindowStats* stats = nullptr;  // filled in when given
    // Resting (see frame_pacer.h): once the picture has stayed as it is, with no input, for
    // restAfterSeconds, a sleep may cover several frames, at most restFrames; the frames that fell
    // due are then run back to back. Input ends a sleep at once. 1: a wake every frame.
    int restFrames = 60;
    double restAfterSeconds = 1.0;
};

// Runs until the window is closed or the game quits; the store is flushed on the way out
// (and whenever the app goes to the background or loses focus). On the way out and on going to
// the background the behaviours' onLeaving() runs first. Returns 0, or 1 when no window could be
// opened.
int runWindow(Engine& engine, Renderer& renderer, Store& store, Device& device, const WindowOptions& opt);

// The window size for a screen: 9:16 at about 80 % of its height, within its width.
void fitWindowToScreen(int screenW, int screenH, int* w, int* h);

}  // namespace engine
