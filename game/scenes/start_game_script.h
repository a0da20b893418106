#pragma once
// The first scene of every run: the title, the language choice written to "LANG", and after three
// seconds the move on, to the policy scene until the policy has been accepted and home afterwards.
#include "engine/core/engine.h"

namespace game {

class StartGameScript : public engine::BehaviourOf<StartGameScript> {
public:
    const char* typeName() const override { return "StartGameScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    engine::Object* gamenametext = nullptr;
    float timer = 0;
};

}  // namespace game
