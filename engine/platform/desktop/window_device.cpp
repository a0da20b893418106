// The device of a game in a window: the desktop's, over SDL.
#include "engine/platform/window_device.h"

#include "engine/platform/desktop/desktop_device.h"
#include "engine/platform/recording_device.h"

namespace engine {

std::unique_ptr<Device> makeWindowDevice(Engine& events) {
    auto d = std::make_unique<RecordingDevice<DesktopDevice>>();
    d->events = &events;
    return d;
}

}  // namespace engine
