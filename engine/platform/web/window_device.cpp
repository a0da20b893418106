// The device of the game in a browser's page.
#include "engine/platform/window_device.h"

#include "engine/platform/recording_device.h"
#include "engine/platform/web/web_device.h"

namespace engine {

std::unique_ptr<Device> makeWindowDevice(Engine& events) {
    auto d = std::make_unique<RecordingDevice<WebDevice>>();
    d->events = &events;
    return d;
}

}  // namespace engine
