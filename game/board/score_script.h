#pragma once
// The level's score: adds the points handed in, shows score, target and coins, reports the pass.
#include <string>

#include "engine/core/engine.h"

namespace game {

class GameScript;
class LevelsScript;
class PanelScript;

class ScoreScript : public engine::BehaviourOf<ScoreScript> {
public:
    const char* typeName() const override { return "ScoreScript"; }
    void describe(engine::Fields& f) override;
    void awake() override;
    void start() override;
    void update() override;

    GameScript* gs = nullptr;
    LevelsScript* ls = nullptr;
    PanelScript* ps = nullptr;
    engine::Object* scoretext = nullptr;
    engine::Object* moneytext = nullptr;
    engine::Object* newscoretext = nullptr;
    engine::Object* recordtext2 = nullptr;
    engine::Object* oceanicsound = nullptr;
    int score = 0;     // points handed in since the last frame
    int newscore = 0;  // the score reached in this level
    float timer = 0;
    bool stopb = false;
    int recordint = 0;
    std::string scorestr;
};

}  // namespace game
