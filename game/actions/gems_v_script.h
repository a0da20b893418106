// gems_v: the six-gem piece (an inherited name; see docs/glossary.md).
#pragma once
// The six-gem piece "newsixgobj". Dropped on a tile, its area comes alive for the 0.05 s until
// the piece goes; every tile or cell it touches that holds a kind ("1" to "5", or a rocket's "7")
// becomes "6" with the piece's own picture, so that one press clears them together.
#include "engine/core/engine.h"

namespace game {

class GameScript;

class GemsVScript : public engine::BehaviourOf<GemsVScript> {
public:
    const char* typeName() const override { return "GemsVScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void onTriggerEnter(engine::Object& other) override;

    GameScript* gs = nullptr;
};

}  // namespace game
