#include "game/actions/rocket_script.h"

#include "engine/core/behaviour_registry.h"

namespace game {

QV_BEHAVIOUR(RocketScript);

void RocketScript::describe(engine::Fields& f) {
    f.sprite("sprite", sprite);
    f.field("speed", speed);
    f.field("t", t);
    f.field("color", color);
}

}  // namespace game
