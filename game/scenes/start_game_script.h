#pragma once
// The first scene of every run: the title, the language choice written to "LANG", and after three
// seconds the move on, to the policy scene until the policy has been accepted and home afterwards.
#include "engine/core/engine.h"
#include "engine/platform/device.h"

namespace game {

class StartGameScript : public engine::BehaviourOf<StartGameScript> {
public:
    const char* typeName() const override { return "StartGameScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    // The card shown where the game is open twice (a browser's second tab) in the tab left, in the language.
    static engine::QuitCard awayCard(const std::string& lang);
    // The card of a phone held sideways: to turn it upright.
    static std::string sidewaysCard(const std::string& lang);

    engine::Object* gamenametext = nullptr;
    float timer = 0;
};

}  // namespace game
