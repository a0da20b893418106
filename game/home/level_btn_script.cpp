/*
 * Waits on one random draw per frame, then walks scaleint through four phases, width out and back,
 * then height out and back, before waiting again. scaleX and scaleY carry the size from frame to
 * frame.
 */
#include "game/home/level_btn_script.h"

#include "engine/core/behaviour_registry.h"

namespace game {

QV_BEHAVIOUR(LevelBtnScript);

void LevelBtnScript::describe(engine::Fields& f) {
    f.field("scaleX", scaleX);
    f.field("scaleY", scaleY);
    f.field("scaleint", scaleint);
    f.field("scalebool", scalebool);
}

void LevelBtnScript::update() {
    if (!scalebool) {
        if (random().range(0, 30) == 5) scalebool = true;
        return;
    }
    // Starting from the current scale leaves the axes a phase does not touch as they are.
    engine::Vec3 s = object()->localScale();
    switch (scaleint) {
        case 0:
            scaleX += 0.01f;
            s.x = scaleX;
            if (scaleX > 1.05f) scaleint = 1;
            break;
        case 1:
            scaleX -= 0.01f;
            s.x = scaleX;
            if (scaleX <= 1) scaleint = 2;
            break;
        case 2:
            scaleY += 0.01f;
            s.y = scaleY;
            if (scaleY > 1.05f) scaleint = 3;
            break;
        case 3:
            scaleY -= 0.01f;
            s.y = scaleY;
            // Clearing both fields makes the next pulse start with the width again.
            if (scaleY <= 1) {
                scalebool = false;
                scaleint = 0;
            }
            break;
        default:
            break;
    }
    object()->setLocalScale(s);
}

}  // namespace game
