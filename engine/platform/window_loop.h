#pragma once
// The desktop (and SDL port) main loop: one window, input to the engine, a frame of logic every
// display refresh, and a draw + present only when the picture changed.
#include <functional>
#include <SDL.h>

#include <string>

namespace engine {

class Engine;
class Renderer;
class Store;
class Device;

// How the window is drawn. Auto: the GPU's OpenGL when the machine has a GPU, else SDL's software
// renderer (a software OpenGL rasteriser costs far more to start and to keep than drawing the
// game ourselves).
enum class RendererChoice { Auto, Gl, Software };

// "auto", "gl", "software"; false for anything else.
bool parseRendererChoice(const std::string& text, RendererChoice* out);
const char* rendererChoiceName(RendererChoice c);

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
    // Resting: once the picture has stayed as it is, with no input, for restAfterSeconds, a sleep
    // may cover several frames: up to a quarter of the still time so far and at most restFrames
    // (doubling from wake to wake); the frames that fell due are then run back to back. Input ends
    // a sleep at once. 1: a wake every frame.
    int restFrames = 60;
    double restAfterSeconds = 1.0;
};

// Runs until the window is closed or the game quits; the store is flushed on the way out
// (and whenever the app goes to the background or loses focus). On the way out and on going to
// the background the behaviours' onLeaving() runs first. Returns 0, or 1 when no window could be
// opened.
int runWindow(Engine& engine, Renderer& renderer, Store& store, Device& device, const WindowOptions& opt);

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
// Whether Auto picks GL on this machine: a GPU is there to draw (Linux: a DRM render node, and
// no LIBGL_ALWAYS_SOFTWARE).
bool machineHasGpu();

// The window size for a screen: 9:16 at about 80 % of its height, within its width.
void fitWindowToScreen(int screenW, int screenH, int* w, int* h);

// Milliseconds since this process started.
double processUptimeMs();

}  // namespace engine
