// scoreold: the floating score text of a press (an inherited name; see docs/glossary.md).
#pragma once
// The fade of a floating score text: yellow, losing 0.01 opacity a frame.
#include "engine/core/engine.h"

namespace game {

class ScoreoldScript : public engine::BehaviourOf<ScoreoldScript> {
public:
    const char* typeName() const override { return "ScoreoldScript"; }
    void describe(engine::Fields& f) override;
    void update() override;

    float color = 1;
    float timer = 0;
};

}  // namespace game
