/*
 * Flies the column rocket while t is up. Past kTopY it disarms the rocket in ChoiceScript, fades
 * it and its flame, and parks it; tiles touched on the way go through rocketHit. The starting
 * position and t are set from outside, by the press on a cell.
 */
#include "game/actions/rocket_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "game/actions/choice_script.h"
#include "game/actions/rocket_hit.h"
#include "game/board/game_script.h"

namespace game {

QV_BEHAVIOUR(RocketScript);

namespace {
void setOpacity(engine::Object* o, float alpha) {
    if (auto* im = o ? o->get<engine::Image>() : nullptr) im->color = {1, 1, 1, alpha};
}
}  // namespace

void RocketScript::describe(engine::Fields& f) {
    f.ref("cs", cs);
    f.ref("gs", gs);
    f.object("flicker", flicker);
    f.sprite("sprite", sprite);
    f.field("speed", speed);
    f.field("t", t);
    f.field("color", color);
}

void RocketScript::start() {
    cs = findOfType<ChoiceScript>();
    gs = findOfType<GameScript>();
    flicker = find("flicker");
}

void RocketScript::update() {
    if (!t) return;
    engine::Object* self = object();
    if (self->position().y > kTopY) {
        if (cs) cs->roketbool = false;  // no longer armed: group presses are taken again
        setOpacity(self, color);
        setOpacity(flicker, color);
        if (color > 0) {
            // Taken from 1 in steps of 0.1, so the fade lasts about ten frames before the other
            // branch parks the rocket.
            color -= 0.1f;
        } else {
            engine::Vec3 p = self->position();
            self->setPosition({kParkX, kParkY, p.z});
            setOpacity(self, 1);
            setOpacity(flicker, 1);
            // Reset together with color for the next flight; the return below keeps the closing
            // step from moving the rocket off its parking place.
            t = false;
            color = 1;
            return;  // parked where it waits
        }
    }
    // Along its own up axis, a fixed distance a frame; it keeps climbing while it fades.
    self->translateSelf({0, speed * fixedDeltaTime(), 0});
}

void RocketScript::onTriggerEnter(engine::Object& other) {
    if (rocketHit(other, sprite, findOfType<GameScript>())) playSound(object());
}

}  // namespace game
