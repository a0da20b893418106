// A drawing target the size of the browser's canvas on a phone (see phone_canvas.h).
#include "tests/support/phone_canvas.h"

#include <cstddef>

namespace qvtest {

PhoneCanvas::PhoneCanvas(engine::Renderer& renderer)
    : renderer_(renderer),
      surface_(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888)),
      target_(SDL_CreateSoftwareRenderer(surface_)) {
    renderer_.setRasterBudget(12);
    renderer_.setPictureMemory(std::size_t(20) << 20);
}

PhoneCanvas::~PhoneCanvas() {
    renderer_.releaseTextures(target_);
    SDL_DestroyRenderer(target_);
    SDL_FreeSurface(surface_);
}

void PhoneCanvas::draw(engine::Engine& engine) {
    if (renderer_.advanceAndCheck(engine, 1.0f / 60, kW, kH)) renderer_.drawFrame(engine, target_, kW, kH, &damage_);
}

void PhoneCanvas::makeAhead(engine::Engine& engine, const std::string& scene) {
    engine::Engine scratch;
    engine.buildInto(scratch, scene);
    renderer_.makeAhead(scratch, target_, kW, kH);
}

}  // namespace qvtest
