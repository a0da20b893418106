#pragma once
// The desktop (and SDL port) main loop: one window, input to the engine, a frame of logic every
// display refresh, and a draw + present only when the picture changed.
#include <functional>
#include <string>

namespace engine {

class Engine;
class Renderer;
class Store;
class DesktopDevice;

struct WindowOptions {
    int width = 450, height = 800;
    int fps = 0;  // 0: pace to the display
    std::string title = "Quellivox";
    // Asked before every frame's logic (a script run in real time): -1 goes on, any other value
    // closes the window and becomes the exit code.
    std::function<int()> beforeFrame;
};

// Runs until the window is closed or the game quits; the store is flushed on the way out
// (and whenever the app goes to the background or loses focus). On the way out and on going to
// the background the behaviours' onLeaving() runs first. Returns 0, or 1 when no window could be
// opened.
int runWindow(Engine& engine, Renderer& renderer, Store& store, DesktopDevice& device, const WindowOptions& opt);

// Milliseconds since this process started.
double processUptimeMs();

}  // namespace engine
