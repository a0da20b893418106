#pragma once
// The column rocket. Its flight arrives with the boosters; the tile press launches it by `t`.
#include <string>

#include "engine/core/engine.h"

namespace game {

class RocketScript : public engine::BehaviourOf<RocketScript> {
public:
    const char* typeName() const override { return "RocketScript"; }
    void describe(engine::Fields& f) override;

    std::string sprite;
    float speed = 5;
    bool t = false;
    float color = 1;
};

}  // namespace game
