#pragma once
// The device of a game in a window (made in engine/platform/desktop/ and engine/platform/web/): the
// desktop's (DesktopDevice) or a browser's (WebDevice), both an SdlDevice, recording what the game
// asks of it into `events`.
#include <memory>

#include "engine/platform/device.h"

namespace engine {

class Engine;

std::unique_ptr<Device> makeWindowDevice(Engine& events);

}  // namespace engine
