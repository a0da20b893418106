// new_bon: the prize object of the daily bonus (an inherited name; see docs/glossary.md).
#include "game/bonus/new_bon_script.h"

#include "engine/core/behaviour_registry.h"
#include "game/state/marker_move.h"

namespace game {

QV_BEHAVIOUR(NewBonScript);

void NewBonScript::describe(engine::Fields& f) {
    f.object("startMarker", startMarker);
    f.object("endMarker", endMarker);
    f.object("bverx", bverx);
    f.field("speed", speed);
    f.field("startTime", startTime);
    f.field("journeyLength", journeyLength);
    f.field("scaleX", scaleX);
    f.field("scaleY", scaleY);
    f.field("timer", timer);
    f.field("value", value);
    f.field("bb", bb);
}

// The object is its own startMarker, so the journey is set up from where it stands now. Without
// bverximg no journey is set up, and the prize shrinks where it is.
void NewBonScript::start() {
    bverx = find("bverximg");
    startMarker = object();
    endMarker = bverx;
    if (endMarker) beginJourney(*startMarker, *endMarker, time(), startTime, journeyLength);
}

void NewBonScript::update() {
    switch (value) {
        case 1:  // grow
            scaleX += 0.1f;
            scaleY += 0.1f;
            applyScale();
            // At 0.1 a frame from 0, double size takes about twenty frames, however long a frame
            // lasts.
            if (scaleX >= 2) value = 4;
            break;
        case 2:  // shrink to normal size
            scaleX -= 0.05f;
            scaleY -= 0.05f;
            applyScale();
            if (scaleX <= 1) {
                scaleX = scaleY = 1;
                applyScale();
                value = 4;
            }
            break;
        case 4:  // hold
            timer += deltaTime();
            if (timer > 1) {
                bb = true;
                timer = 0;
                value = 5;
            }
            break;
        default:
            break;
    }
    // Runs after the switch, so the shrinking and the flight begin in the same frame the hold
    // ends. From 2 at 0.07 a frame the scale passes zero on about the 29th step, after which only
    // the move goes on; if the move reports its end first, bb drops and the shrinking stops too.
    if (bb) {
        if (scaleX > 0) {
            scaleX -= 0.07f;
            scaleY -= 0.07f;
            applyScale();
        }
        if (startMarker && endMarker &&
            moveTowardsMarker(*startMarker, *endMarker, time(), startTime, speed, journeyLength))
            bb = false;
    }
}

void NewBonScript::applyScale() {
    engine::Vec3 s = object()->localScale();
    s.x = scaleX;
    s.y = scaleY;
    object()->setLocalScale(s);
}

}  // namespace game
