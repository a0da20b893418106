#pragma once
// The level table of the level scene: loads one record and applies the alternative pictures.
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class ChoiceScript;

class LevelsScript : public engine::BehaviourOf<LevelsScript> {
public:
    const char* typeName() const override { return "LevelsScript"; }
    void describe(engine::Fields& f) override;

    // Loads the record of `level` (levels past the last replay the last; 0 or less changes nothing).
    void LevelsGame(int level);
    // Gives a fresh tile of kind `a` the level's alternative picture, chosen by f = level mod 7.
    void LevelGems(engine::Object* gems, float f, int a);

    ChoiceScript* cs = nullptr;
    std::vector<std::string> sprite = std::vector<std::string>(10);
    std::vector<int> b;
    int newscore = 0;
    int newstenaint = 0;
};

}  // namespace game
