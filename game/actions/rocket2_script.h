// rocket2: the row rocket; the column rocket is plain "rocket" (see docs/glossary.md).
#pragma once
// The row rocket. Armed from its icon, launched by a tile press at the left end of the pressed
// cell's row (which sets `t2`), it crosses the row along its own up axis (turned to the right in
// the scene) and turns every tile it touches into "7"; past the right end it parks at once.
#include <string>

#include "engine/core/engine.h"

namespace game {

class ChoiceScript;
class GameScript;

class Rocket2Script : public engine::BehaviourOf<Rocket2Script> {
public:
    const char* typeName() const override { return "Rocket2Script"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Object& other) override;

    // Where the rocket waits, off the left edge of the screen, and the end of its row.
    static constexpr float kParkX = -5, kParkY = 1;
    static constexpr float kEndX = 5;

    ChoiceScript* cs = nullptr;
    GameScript* gs = nullptr;
    std::string sprite;  // the picture of every tile the rocket turns
    float speed = 5;
    bool t2 = false;     // flying
    engine::Vec3 moveY;  // the direction of flight in the rocket's own axes
};

}  // namespace game
