// No window is taken away from outside where the system has no such thing: nothing to watch.
#include "engine/platform/window_loss.h"

namespace engine {

WindowLoss::WindowLoss(SDL_Window*, std::function<void()>) {}

WindowLoss::~WindowLoss() = default;

bool WindowLoss::windowGone() { return false; }

}  // namespace engine
