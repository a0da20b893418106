#pragma once

#include <string>
#include <vector>

#include "engine/platform/device.h"
#include "engine/platform/rewarded_video.h"

namespace engine {

struct ShareRequest {
    std::string subject;
    std::string text;
    ShareNotices notices;  // what a platform that copies the text would say after
};

// The device with no screen: it records what the game asked for, and its clock is a
// base moment moved on by engine time (tick), so runs are repeatable. The rewarded
// video counts down in engine time too.
class HeadlessDevice : public Device {
public:
    // The clock starts at the real local time now, or at clockBase. The video counts down in
    // engine time (Manual), or in real time on a thread of its own as in a window (Thread).
    explicit HeadlessDevice(RewardedVideoService::Countdown video = RewardedVideoService::Countdown::Manual);
    explicit HeadlessDevice(const LocalDateTime& clockBase,
                            RewardedVideoService::Countdown video = RewardedVideoService::Countdown::Manual);

    std::string systemLanguage() override;
    LocalDateTime now() override;
    void openUrl(const std::string& url) override;
    void quit() override;
    RewardedVideoService& rewardedVideo() override { return video_; }
    void setClock(const LocalDateTime& t) override;
    void advanceClock(long long seconds) override;

    // Called by the engine each frame with the frame time: the clock and the video move on.
    void tick(double seconds) override;

    // What the device reports when no override is set ("en" unless changed).
    void setSystemLanguage(const std::string& language) { systemLanguage_ = language; }

    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    const std::vector<std::string>& refusedUrls() const { return refusedUrls_; }
    const std::vector<ShareRequest>& shares() const { return shares_; }
    int quitRequests() const { return quitRequests_; }
    void keepProgress() override { ++keepProgressAsks_; }
    int keepProgressAsks() const { return keepProgressAsks_; }
    bool quitRequested() const override { return quitRequests_ > 0; }

protected:
    void shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) override;

private:
    std::string systemLanguage_ = "en";
    LocalDateTime base_;
    double elapsed_ = 0.0;  // engine seconds since base_ was set
    RewardedVideoService video_;
    std::vector<std::string> openedUrls_;
    std::vector<std::string> refusedUrls_;
    std::vector<ShareRequest> shares_;
    int quitRequests_ = 0;
    int keepProgressAsks_ = 0;
};

}  // namespace engine
