// No nap of the system's own between frames: the window loop waits on SDL alone.
#include "engine/platform/rest_wait.h"

#include <algorithm>

namespace engine {

RestWait::RestWait(SDL_Window*, int frameMs) : frameMs_(std::max(1, frameMs)) {}

RestWait::~RestWait() = default;

RestWait::Nap RestWait::nap(double) { return Nap::Unsupported; }

}  // namespace engine
