// new_bon: the prize object of the daily bonus (an inherited name; see docs/glossary.md).
#pragma once
// The prize object of the daily bonus: it grows from nothing to double size in the middle of the
// screen, holds for a second, then shrinks away while it flies up to "bverximg".
#include "engine/core/engine.h"

namespace game {

class NewBonScript : public engine::BehaviourOf<NewBonScript> {
public:
    const char* typeName() const override { return "NewBonScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    engine::Object* startMarker = nullptr;
    engine::Object* endMarker = nullptr;
    engine::Object* bverx = nullptr;
    float speed = 0.2f;
    float startTime = 0;
    float journeyLength = 0;
    float scaleX = 0, scaleY = 0;
    float timer = 0;
    // 1 grow, 2 shrink to normal size (only when made in it), 4 hold, 5 done.
    int value = 1;
    bool bb = false;

private:
    void applyScale();
};

}  // namespace game
