#pragma once

#include <string>

#include "engine/platform/device.h"
#include "engine/platform/rewarded_video.h"

namespace engine {

// The device on a desktop (and the SDL ports): locale, browser and clipboard through
// SDL. Sharing copies "subject\ntext" to the clipboard and leaves a notice (the game's
// wording) for the window to show. The clock is the real local time, shifted when the driver
// sets it.
class DesktopDevice : public Device {
public:
    DesktopDevice();

    std::string systemLanguage() override;
    LocalDateTime now() override;
    void openUrl(const std::string& url) override;
    void quit() override;
    RewardedVideoService& rewardedVideo() override { return video_; }
    void setClock(const LocalDateTime& t) override;
    void advanceClock(long long seconds) override;
    bool quitRequested() const override { return quitRequested_; }

protected:
    void shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) override;

private:
    long long clockOffsetSeconds_ = 0;
    bool quitRequested_ = false;
    RewardedVideoService video_{RewardedVideoService::Countdown::Thread};
};

}  // namespace engine
