#include "game/home/ads_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/platform/device.h"
#include "engine/base/store.h"
#include "game/board/game_script.h"
#include "game/home/video_card_script.h"
#include "game/level_panels/exchange_panel.h"
#include "game/state/label_text.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(AdsScript);

using engine::AdEvent;

// A copy is a new owner of nothing: it makes its own videos and listens for itself.
AdsScript::AdsScript(const AdsScript& o) : BehaviourOf<AdsScript>(o) {}

AdsScript::~AdsScript() {
    if (device_ && listener_) device_->stopListeningForAds(listener_);
}

void AdsScript::describe(engine::Fields& f) {
    f.field("rewardedAd", rewardedAd);
    f.object("videocard", videocard);
    f.method("ShowRewardedAd", [this] { ShowRewardedAd(); });
}

engine::RewardedVideoService* AdsScript::service() const {
    return engine().hasDevice() ? &device().rewardedVideo() : nullptr;
}

void AdsScript::start() {
    if (engine().hasDevice()) {
        device_ = &device();
        listener_ = device_->listenForAds([this](const engine::AdEventRecord& ev) { onEvent(ev); });
    }
    createAndLoad({AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Opening, AdEvent::FailedToShow,
                   AdEvent::EarnedReward, AdEvent::Closed});
}

void AdsScript::CreateAndLoadRewardedAd() { createAndLoad({AdEvent::Loaded, AdEvent::EarnedReward, AdEvent::Closed}); }

void AdsScript::createAndLoad(std::set<AdEvent> handlers) {
    engine::RewardedVideoService* s = service();
    if (!s) return;
    rewardedAd = s->create(device().rewardedAdUnit());
    subscribed_[rewardedAd] = std::move(handlers);
    s->load(rewardedAd);  // an empty request: the stand-in takes no targeting
}

void AdsScript::ShowRewardedAd() {
    // Whether the content has loaded is the service's to say (it reports a failed show).
    if (rewardedAd == 0) return;
    engine::RewardedVideoService* s = service();
    if (!s) return;
    s->show(rewardedAd);
    if (s->showingHandle() != rewardedAd || !videocard || find("videocard")) return;
    // The card covers the game, which holds still under it until the video closes.
    engine::Object* card = instantiate(videocard);
    if (auto* c = card->get<VideoCardScript>()) c->handle = rewardedAd;
    engine().holdStillExcept(card);
}

void AdsScript::onEvent(const engine::AdEventRecord& ev) {
    if (!object() || !object()->alive()) return;
    auto it = subscribed_.find(ev.handle);
    if (it == subscribed_.end() || !it->second.count(ev.event)) return;
    switch (ev.event) {
        case AdEvent::Loaded: HandleRewardedAdLoaded(); break;
        case AdEvent::FailedToLoad: HandleRewardedAdFailedToLoad(ev.message); break;
        case AdEvent::Opening: HandleRewardedAdOpening(); break;
        case AdEvent::FailedToShow: HandleRewardedAdFailedToShow(ev.message); break;
        case AdEvent::EarnedReward: HandleUserEarnedReward(); break;
        case AdEvent::Closed: HandleRewardedAdClosed(); break;
    }
}

void AdsScript::HandleRewardedAdLoaded() { log("HandleRewardedAdLoaded event received"); }

void AdsScript::HandleRewardedAdFailedToLoad(const std::string& message) {
    log("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void AdsScript::HandleRewardedAdOpening() { log("HandleRewardedAdOpening event received"); }

void AdsScript::HandleRewardedAdFailedToShow(const std::string& message) {
    log("HandleRewardedAdFailedToShow event received with message: " + message);
}

void AdsScript::HandleRewardedAdClosed() { CreateAndLoadRewardedAd(); }

void AdsScript::HandleUserEarnedReward() {
    engine::Object* textmoney = find("textmoney");
    engine::Object* fon = find("fon");
    const int v = saturatingAdd(storedCount(store(), "MONEY"), kReward);
    store().setInt("MONEY", v);
    if (textmoney) {
        setLabelText(textmoney, std::to_string(v));
        engine::Object* panel = find("obmenimg1");
        if (auto* ex = panel ? panel->get<ExchangePanel>() : nullptr) ex->TextObmen();
    }
    if (fon) {
        // During play the level's running count equals the stored balance. Once the level is
        // passed the coin shower counts coins into it that only the level's end stores: the reward
        // is added to the running count then, so those coins are not thrown away.
        if (auto* gs = fon->get<GameScript>()) gs->money = gs->levelpassed ? saturatingAdd(gs->money, kReward) : v;
        setLabelText(find("moneytext"), std::to_string(v));
        engine::Object* panel = find("obmenimg");
        if (auto* ex = panel ? panel->get<ExchangePanel>() : nullptr) ex->TextObmen();
    }
}

}  // namespace game
