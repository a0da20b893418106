#pragma once
// The device in a browser: as every window's for the language (SDL reads the browser's
// navigator.languages) and the clock (SdlDevice); pages open in a new tab; sharing goes through
// the system's share sheet where the browser has one, else the text goes to the clipboard with
// the game's notice, either way with the page's own address; the rewarded video counts down in
// the game's frames (no threads here). Quitting is
// what the browser loop makes of it: the game stops and a card invites the player back.
#include <string>

#include "engine/platform/rewarded_video.h"
#include "engine/platform/sdl_device.h"

namespace engine {

class WebDevice : public SdlDevice {
public:
    void openUrl(const std::string& url) override;
    void keepProgress() override;
    RewardedVideoService& rewardedVideo() override { return video_; }
    void tick(double seconds) override { video_.tick(seconds); }

protected:
    void shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) override;
    void sidewaysCardChanged() override;

private:
    RewardedVideoService video_{RewardedVideoService::Countdown::Manual};
};

}  // namespace engine
