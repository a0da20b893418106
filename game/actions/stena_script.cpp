// stena = wall: one of the stone walls the jet drops (see docs/glossary.md).
#include "game/actions/stena_script.h"

#include "engine/core/behaviour_registry.h"
#include "game/actions/new_stena_script.h"
#include "game/board/game_script.h"
#include "game/level_panels/panel_script.h"
#include "game/state/marker_move.h"

namespace game {

QV_BEHAVIOUR(StenaScript);

void StenaScript::describe(engine::Fields& f) {
    f.object("stenaanim", stenaanim);
    f.object("newstenaanim", newstenaanim);
    f.ref("gs", gs);
    f.ref("ps", ps);
    f.ref("nss", nss);
    f.field("startb", startb);
    f.field("stopb", stopb);
    f.field("prbool", prbool);
    f.field("prbool2", prbool2);
    f.field("timer", timer);
    f.field("a", a);
    f.field("b", b);
    f.field("scaleXY", scaleXY);
    f.object("startMarker", startMarker);
    f.object("endMarker", endMarker);
    f.field("speed", speed);
    f.field("startTime", startTime);
    f.field("journeyLength", journeyLength);
}

void StenaScript::start() {
    gs = findOfType<GameScript>();
    ps = findOfType<PanelScript>();
    nss = findOfType<NewStenaScript>();
}

void StenaScript::update() {
    // Claim: draw cells until a free one comes up.
    if (startb && !(ps && ps->startgamebool) && gs && !gs->pstena.empty()) {
        // One draw a frame: if the cell is taken, startb stays up and the next update draws again.
        // The grid is empty until GameScript::start has sized it, hence the test above.
        a = random().range(0, 9);
        b = random().range(1, 8);
        startMarker = object();
        if (gs->pstena(a, b) == 0) {
            endMarker = gs->gemstile(a, b);
            if (endMarker) beginJourney(*object(), *endMarker, time(), startTime, journeyLength);
            // Claimed at once, not on landing, so that another wall cannot draw the same cell
            // while this one is in flight.
            gs->pstena(a, b) = 1;
            startb = false;
            stopb = true;
        }
    }

    // Flight: grow to size and ease onto the cell.
    if (stopb && endMarker) {
        // Growing by 0.03 a frame, the wall stops at 0.66 after 22 frames, the first step to reach
        // 0.65. Landing earlier ends the growth with the flight.
        if (scaleXY < 0.65f) {
            scaleXY += 0.03f;
            engine::Vec3 sc = object()->localScale();
            object()->setLocalScale({scaleXY, scaleXY, sc.z});
        }
        if (moveTowardsMarker(*startMarker, *endMarker, time(), startTime, speed, journeyLength)) {
            stopb = false;
            prbool = true;
        }
    }

    // Watch: the wall breaks once its cell is emptied, marked or out of play.
    if (prbool && endMarker) {
        const std::string& n = endMarker->name;
        if (n == "9" || n == "0" || n == "null") {
            // The flags swap here so that the break is started once, even if the cell's name
            // changes again during the half second of waiting.
            prbool = false;
            prbool2 = true;
        }
    }

    if (prbool2) {
        timer += deltaTime();
        if (timer > 0.5f) {
            if (stenaanim) {
                // The effect hangs under the canvas, not under the wall, so that it can outlive
                // the wall by the second given to it below.
                newstenaanim = instantiate(stenaanim, nss ? nss->canvas : nullptr);
                newstenaanim->name = "newstenaanim";
                newstenaanim->setPosition(object()->position());
            }
            destroy(object());
            if (newstenaanim) destroy(newstenaanim, 1.0f);
            prbool2 = false;
            timer = 0;
        }
    }
}

}  // namespace game
