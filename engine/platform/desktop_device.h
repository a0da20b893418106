#pragma once

#include <string>

#include "engine/platform/device.h"
#include "engine/platform/rewarded_video.h"

namespace engine {

// The device on a desktop (and the SDL ports): locale, browser and clipboard through
// SDL. Sharing copies "subject\ntext" to the clipboard and leaves a notice for the
// engine to show. The clock is the real local time, shifted when the driver sets it.
class DesktopDevice : public Device {
public:
    DesktopDevice();

    std::string systemLanguage() override;
    LocalDateTime now() override;
    void openUrl(const std::string& url) override;
    void quit() override;
    void share(const std::string& subject, const std::string& text) override;
    RewardedVideoService& rewardedVideo() override { return video_; }
    void setClock(const LocalDateTime& t) override;
    void advanceClock(long long seconds) override;

    bool quitRequested() const { return quitRequested_; }
    // The latest short message for the player ("" if none yet), and how many there were.
    const std::string& lastNotice() const { return lastNotice_; }
    int noticeCount() const { return noticeCount_; }

private:
    void notice(const std::string& text);

    long long clockOffsetSeconds_ = 0;
    bool quitRequested_ = false;
    std::string lastNotice_;
    int noticeCount_ = 0;
    RewardedVideoService video_{RewardedVideoService::Countdown::Thread};
};

}  // namespace engine
