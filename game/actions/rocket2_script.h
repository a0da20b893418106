#pragma once
// The row rocket. Its flight arrives with the boosters; the tile press launches it by `t2`.
#include <string>

#include "engine/core/engine.h"

namespace game {

class Rocket2Script : public engine::BehaviourOf<Rocket2Script> {
public:
    const char* typeName() const override { return "Rocket2Script"; }
    void describe(engine::Fields& f) override;

    std::string sprite;
    float speed = 5;
    bool t2 = false;
};

}  // namespace game
