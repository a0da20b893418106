// new_stena: the wall drop that opens a level; stena = wall (see docs/glossary.md).
#pragma once
// The wall drop that opens every level: the jet, the walls it drops, and the hand hint.
#include "engine/core/engine.h"

namespace game {

class GameScript;
class LevelsScript;

class NewStenaScript : public engine::BehaviourOf<NewStenaScript> {
public:
    const char* typeName() const override { return "NewStenaScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    void MessengHand();

    engine::Object* stenasound = nullptr;
    engine::Object* newstenasound = nullptr;
    GameScript* gs = nullptr;
    engine::Object* stena = nullptr;
    engine::Object* newstena = nullptr;
    engine::Object* zImage = nullptr;
    engine::Object* handimg = nullptr;
    engine::Object* messengtext = nullptr;
    engine::Object* canvas = nullptr;
    LevelsScript* ls = nullptr;
    float timer = 0;
    bool startnewstena = false;
    float speed = 2.5f;
    bool startjetbool = false;
    engine::Vec2 jetposition;
    float timernewobj = 0;
};

}  // namespace game
