#pragma once
// The column rocket. Armed from its icon, launched by a tile press at the foot of the pressed
// cell's column (which sets `t`), it climbs the column and turns every tile it touches into "7";
// past the top it fades out together with its "flicker" flame and parks.
#include <string>

#include "engine/core/engine.h"

namespace game {

class ChoiceScript;
class GameScript;

class RocketScript : public engine::BehaviourOf<RocketScript> {
public:
    const char* typeName() const override { return "RocketScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Object& other) override;

    // Where the rocket waits, off the left edge of the screen, and the end of its column.
    static constexpr float kParkX = -5, kParkY = 0;
    static constexpr float kTopY = 1.5f;

    ChoiceScript* cs = nullptr;
    GameScript* gs = nullptr;
    engine::Object* flicker = nullptr;
    std::string sprite;  // the picture of every tile the rocket turns
    float speed = 5;
    bool t = false;      // flying
    float color = 1;     // opacity during the end fade
};

}  // namespace game
