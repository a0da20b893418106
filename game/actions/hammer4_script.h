// hammer4: the hammer booster's head (an inherited name; see docs/glossary.md).
#pragma once
// The hammer "hammer4": what its head does at the strike. Every board object its area touches is
// marked "8" for the turn cycle to destroy; a released swing that hits pays 80 points once and
// uses one hammer; one second after the first hit (or, if columns are closing then, as soon as
// they are closed) the tile names under the cells are repaired.
// The swing itself runs in ChoiceScript.
#include "engine/core/engine.h"

namespace game {

class GameScript;
class ScoreScript;
class ChoiceScript;

class Hammer4Script : public engine::BehaviourOf<Hammer4Script> {
public:
    const char* typeName() const override { return "Hammer4Script"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Object& other) override;

    // Gives every cell's own tile (GameScript::tilesOfCells) the cell's kind, unless columns are closing.
    void HammerPro();

    // The points one hitting swing is worth.
    static constexpr int kPoints = 80;

    GameScript* gs = nullptr;
    ScoreScript* ss = nullptr;
    ChoiceScript* cs = nullptr;
    bool bbool = false;  // the swing released and not yet paid for has hit a board object
    bool sbool = false;  // a swing was released and not yet paid for
    bool time = false;   // a name repair is pending
    float timer = 0;     // seconds since the repair was armed
};

}  // namespace game
