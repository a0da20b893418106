// scoreold: the floating score text of a press (an inherited name; see docs/glossary.md).
#include "game/board/scoreold_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/label.h"

namespace game {

QV_BEHAVIOUR(ScoreoldScript);

void ScoreoldScript::describe(engine::Fields& f) {
    f.field("color", color);
    f.field("timer", timer);
}

void ScoreoldScript::update() {
    timer += deltaTime();
    if (timer > 0.05f) {
        color -= 0.01f;
        if (auto* l = object()->get<engine::Label>()) l->color = {1, 1, 0, color};
    }
}

}  // namespace game
