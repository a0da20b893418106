#pragma once
// The rewarded video: one video is created and loaded when the object starts and shown from the
// watch-video buttons of the exchange panels; a video watched to its reward pays 20 coins in
// whichever scene is loaded, and after every close the next video is created and loaded. The
// service's events reach the handlers on the main thread, at the start of the frame after they
// were reported, whatever thread the service reported them from. While a video shows, its card
// (a copy of the template `videocard`) covers the game and holds it still.
#include <map>
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/rewarded_video.h"

namespace game {

class AdsScript : public engine::BehaviourOf<AdsScript> {
public:
    AdsScript() = default;
    AdsScript(const AdsScript& o);
    ~AdsScript() override;
    const char* typeName() const override { return "AdsScript"; }
    void describe(engine::Fields& f) override;
    void start() override;

    void CreateAndLoadRewardedAd();
    void ShowRewardedAd();

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward();

    static constexpr int kReward = 20;

    // The service's handle of the current video; 0 before the first is created.
    int rewardedAd = 0;
    // The template of the video's card (scene data; none: the video shows without a card).
    engine::Object* videocard = nullptr;

private:
    engine::RewardedVideoService* service() const;
    // Makes a video for the ad unit of the settings, subscribes the given handlers to it and asks
    // for its content.
    void createAndLoad(std::set<engine::AdEvent> handlers);
    void onEvent(const engine::AdEventRecord& ev);

    // The handlers subscribed to each video made by this object.
    std::map<int, std::set<engine::AdEvent>> subscribed_;
    engine::Device* device_ = nullptr;  // where the listener is
    int listener_ = 0;
};

}  // namespace game
