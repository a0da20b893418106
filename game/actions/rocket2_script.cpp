// rocket2: the row rocket; the column rocket is plain "rocket" (see docs/glossary.md).
#include "game/actions/rocket2_script.h"

#include "engine/core/behaviour_registry.h"
#include "game/actions/choice_script.h"
#include "game/actions/rocket_hit.h"
#include "game/board/game_script.h"

namespace game {

QV_BEHAVIOUR(Rocket2Script);

void Rocket2Script::describe(engine::Fields& f) {
    f.ref("cs", cs);
    f.ref("gs", gs);
    f.sprite("sprite", sprite);
    f.field("speed", speed);
    f.field("t2", t2);
    f.field("moveY", moveY);
}

void Rocket2Script::start() {
    moveY = {0, 1, 0};
    cs = findOfType<ChoiceScript>();
    gs = findOfType<GameScript>();
}

void Rocket2Script::update() {
    if (!t2) return;
    engine::Object* self = object();
    // Tested before the step, so the rocket parks on the frame after it passes kEndX. Launched at
    // x -3, it covers 8 units to get there. Clearing roketbool2 and t2 together leaves it neither
    // armed nor flying.
    if (self->position().x > kEndX) {
        engine::Vec3 p = self->position();
        self->setPosition({kParkX, kParkY, p.z});
        if (cs) cs->roketbool2 = false;
        t2 = false;
        return;  // parked where it waits
    }
    float step = speed * fixedDeltaTime();
    self->translateSelf({moveY.x * step, moveY.y * step, moveY.z * step});
}

void Rocket2Script::onTriggerEnter(engine::Object& other) {
    // The sound plays once for each tile turned; an object that rocketHit leaves alone makes none.
    if (rocketHit(other, sprite, findOfType<GameScript>())) playSound(object());
}

}  // namespace game
