#pragma once
// What the devices of a game in a window share, over SDL: the language SDL reads from the system
// (a browser's navigator.languages too), the real local time shifted when the driver sets it, and
// the quit the window loop looks for. How a page opens, how sharing goes and how the rewarded
// video counts down are each window's own: DesktopDevice (desktop/) and WebDevice (web/).
#include <string>

#include "engine/platform/device.h"

namespace engine {

class SdlDevice : public Device {
public:
    std::string systemLanguage() override;
    LocalDateTime now() override;
    void quit() override;
    void setClock(const LocalDateTime& t) override;
    void advanceClock(long long seconds) override;
    bool quitRequested() const override { return quitRequested_; }

private:
    long long clockOffsetSeconds_ = 0;
    bool quitRequested_ = false;
};

}  // namespace engine
