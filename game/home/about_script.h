#pragma once
// The about panel of the home screen: the about picture, Russian or English, over a dimming image,
// followed by a short how-to-play that scrolls inside the panel. It grows straight to its size.
#include <string>

#include "engine/core/engine.h"

namespace game {

class AboutScript : public engine::BehaviourOf<AboutScript> {
public:
    const char* typeName() const override { return "AboutScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    void AboutOn();
    void AboutOff();

    engine::Object* clicksound = nullptr;
    std::string aboutru;
    std::string abouten;
    // The object whose picture shows the about picture (the panel itself when none is given).
    engine::Object* picture = nullptr;
    engine::Object* black = nullptr;
    bool aboutbool = false;
    float scaleX = 0, scaleY = 0, color = 0;
    int value = 6;
};

}  // namespace game
