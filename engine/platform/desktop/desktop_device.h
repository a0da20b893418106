#pragma once

#include <string>

#include "engine/platform/rewarded_video.h"
#include "engine/platform/sdl_device.h"

namespace engine {

// The device on a desktop (and the SDL ports): the language and the clock as every window's
// (SdlDevice), web addresses in the system's browser and sharing through SDL's clipboard. Sharing
// copies "subject\ntext" to the clipboard and leaves a notice (the game's wording) for the window
// to show. The rewarded video counts down in real time on a thread of its own.
class DesktopDevice : public SdlDevice {
public:
    DesktopDevice();

    void openUrl(const std::string& url) override;
    RewardedVideoService& rewardedVideo() override { return video_; }

protected:
    void shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) override;

private:
    RewardedVideoService video_{RewardedVideoService::Countdown::Thread};
};

}  // namespace engine
