#pragma once
// The card of the rewarded video (a copy of the scene's "videocard" template, made when a video
// starts to show): it covers the screen with the video's title and picture, the seconds left, a
// bar that fills as the video runs and a close button that ends it early. The game holds still
// under it, its music paused, as a phone holds a game while an advert plays; when the video
// closes (watched to its end or closed) the card goes and the game runs on.
#include <string>

#include "engine/core/engine.h"

namespace game {

class VideoCardScript : public engine::BehaviourOf<VideoCardScript> {
public:
    const char* typeName() const override { return "VideoCardScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    // Bound to the close button: the viewer ends the video now, before its reward.
    void CloseBtn();

    // The card's parts (scene data).
    engine::Object* videotitle = nullptr;
    engine::Object* videohint = nullptr;
    engine::Object* videonumber = nullptr;
    engine::Object* videobarfill = nullptr;  // scaled across from its left end as the video runs

    // The service's handle of the video on the card.
    int handle = 0;

    // The card's texts in a language (the four-way rule).
    static std::string titleText(const std::string& lang);
    static std::string hintText(const std::string& lang);

private:
    void follow();
};

}  // namespace game
