#pragma once
// A stand-in home screen until the real one lands: the stored level and a button into it.
#include "engine/core/engine.h"

namespace game {

class HomePlaceholderScript : public engine::BehaviourOf<HomePlaceholderScript> {
public:
    const char* typeName() const override { return "HomePlaceholderScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void ButtonLevel();

    engine::Object* clicksound = nullptr;
};

}  // namespace game
