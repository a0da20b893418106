#pragma once
// The demo scene's controller: its button drops another box onto the stack.
#include "engine/core/engine.h"

namespace game {

class DemoScript : public engine::BehaviourOf<DemoScript> {
public:
    const char* typeName() const override { return "DemoScript"; }
    void describe(engine::Fields& f) override;

    // Bound to the drop button: a new box falls from spawnHeight at a random x, with a click.
    void DropBox();

    engine::Object* boxTemplate = nullptr;  // "#box"
    engine::Object* boxes = nullptr;        // the parent of the falling boxes
    engine::Object* click = nullptr;        // the click sound
    float spawnHeight = 500;                // canvas units
    float spawnSpread = 150;                // new boxes land within +-spawnSpread of the centre
    int dropped = 0;
};

}  // namespace game
