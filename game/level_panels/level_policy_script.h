#pragma once
// The privacy-policy control of the level settings: opens the level policy page (the setting
// "levelPolicyUrl") in the system browser. No sound; the scene stays.
#include "engine/core/engine.h"

namespace game {

class LevelPolicyScript : public engine::BehaviourOf<LevelPolicyScript> {
public:
    const char* typeName() const override { return "LevelPolicyScript"; }
    void describe(engine::Fields& f) override;

    void ReadPolicy();
};

}  // namespace game
