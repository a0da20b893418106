#include "game/actions/rocket2_script.h"

#include "engine/core/behaviour_registry.h"

namespace game {

QV_BEHAVIOUR(Rocket2Script);

void Rocket2Script::describe(engine::Fields& f) {
    f.sprite("sprite", sprite);
    f.field("speed", speed);
    f.field("t2", t2);
}

}  // namespace game
