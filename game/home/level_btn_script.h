#pragma once
// Makes the home screen's level button pulse now and then: it stretches once sideways and once
// upwards, then rests until the next random start.
#include "engine/core/engine.h"

namespace game {

class LevelBtnScript : public engine::BehaviourOf<LevelBtnScript> {
public:
    const char* typeName() const override { return "LevelBtnScript"; }
    void describe(engine::Fields& f) override;
    void update() override;

    float scaleX = 1, scaleY = 1;
    int scaleint = 0;
    bool scalebool = false;
};

}  // namespace game
