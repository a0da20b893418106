#pragma once
// The device of a game in a window on this system (made in engine/platform/<system>/): the
// desktop's (DesktopDevice) or a browser's (WebDevice), recording what the game asks of it into
// `events`.
#include <memory>

#include "engine/platform/device.h"

namespace engine {

class Engine;

std::unique_ptr<Device> makeWindowDevice(Engine& events);

}  // namespace engine
