#pragma once
// A drawing target the size of the browser's canvas on a phone, with the page's raster budget and
// picture memory, for what the level's first frames cost there: the loading screen's test and
// benchmark of the level's pictures made ahead.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace qvtest {

class PhoneCanvas {
public:
    static constexpr int kW = 720, kH = 1280;

    explicit PhoneCanvas(engine::Renderer& renderer);
    ~PhoneCanvas();
    PhoneCanvas(const PhoneCanvas&) = delete;
    PhoneCanvas& operator=(const PhoneCanvas&) = delete;

    // A frame's picture, when the frame changed what is on screen.
    void draw(engine::Engine& engine);
    // The pictures of `scene` (the one the loading screen named) listed to be made between frames.
    void makeAhead(engine::Engine& engine, const std::string& scene);

private:
    engine::Renderer& renderer_;
    SDL_Surface* surface_;
    SDL_Renderer* target_;
    std::vector<SDL_Rect> damage_;
};

}  // namespace qvtest
