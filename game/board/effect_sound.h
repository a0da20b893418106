#pragma once
// Plays its object's sound when the object is made as a copy, if sound effects are on:
// for effects such as a wall's break that carry a sound of their own.
#include "engine/core/engine.h"

namespace game {

class EffectSound : public engine::BehaviourOf<EffectSound> {
public:
    const char* typeName() const override { return "EffectSound"; }
    void awake() override;
};

}  // namespace game
