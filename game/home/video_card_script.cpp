// The rewarded video's card over the game: its texts, its countdown and bar, its close button.
#include "game/home/video_card_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/behaviour_registry.h"
#include "engine/platform/device.h"
#include "engine/base/store.h"
#include "game/state/label_text.h"
#include "game/state/language.h"

namespace game {

QV_BEHAVIOUR(VideoCardScript);

void VideoCardScript::describe(engine::Fields& f) {
    f.object("videotitle", videotitle);
    f.object("videohint", videohint);
    f.object("videonumber", videonumber);
    f.object("videobarfill", videobarfill);
    f.field("handle", handle);
    f.method("CloseBtn", [this] { CloseBtn(); });
}

std::string VideoCardScript::titleText(const std::string& lang) { return pick4(lang, "Видео", "Video", "Vidéo", "Video"); }

std::string VideoCardScript::hintText(const std::string& lang) {
    return pick4(lang, "Досмотрите до конца: +20 монет", "Bis zum Ende ansehen: +20 Münzen",
                 "Regardez jusqu'au bout\u00A0: +20\u00A0pièces", "Watch to the end: +20 coins");
}

void VideoCardScript::start() {
    const std::string lang = store().getString("LANG");
    setLabelText(videotitle, titleText(lang));
    setLabelText(videohint, hintText(lang));
    follow();
}

void VideoCardScript::update() { follow(); }

void VideoCardScript::follow() {
    engine::RewardedVideoService* video = engine().hasDevice() ? &device().rewardedVideo() : nullptr;
    if (!video || handle == 0 || video->showingHandle() != handle) {
        // The video closed: the card goes, and the game runs on.
        engine().releaseHold();
        destroy(object());
        return;
    }
    const double left = video->secondsLeft(), total = video->showSeconds();
    setLabelText(videonumber, std::to_string(std::max(0, int(std::ceil(left - 1e-6)))));
    if (videobarfill) {
        // In steps of a hundredth, so that the picture changes a hundred times a show at most.
        const float done = total > 0 ? float(std::floor(std::clamp(1.0 - left / total, 0.0, 1.0) * 100) / 100) : 1.0f;
        engine::Vec3 s = videobarfill->localScale();
        if (s.x != done) videobarfill->setLocalScale({done, s.y, s.z});
    }
}

void VideoCardScript::CloseBtn() {
    if (!engine().hasDevice() || handle == 0) return;
    device().rewardedVideo().closeNow(handle);
}

}  // namespace game
