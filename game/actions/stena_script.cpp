#include "game/actions/stena_script.h"

#include <algorithm>

#include "engine/core/behaviour_registry.h"
#include "game/actions/new_stena_script.h"
#include "game/board/game_script.h"
#include "game/level_panels/panel_script.h"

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
        a = random().range(0, 9);
        b = random().range(1, 8);
        startMarker = object();
        if (gs->pstena(a, b) == 0) {
            endMarker = gs->gemstile(a, b);
            startTime = time();
            journeyLength = endMarker ? engine::Vec3::distance(object()->position(), endMarker->position()) : 0;
            gs->pstena(a, b) = 1;
            startb = false;
            stopb = true;
        }
    }

    // Flight: grow to size and ease onto the cell.
    if (stopb && endMarker) {
        if (scaleXY < 0.65f) {
            scaleXY += 0.03f;
            engine::Vec3 sc = object()->localScale();
            object()->setLocalScale({scaleXY, scaleXY, sc.z});
        }
        float f = journeyLength > 0 ? (time() - startTime) * speed / journeyLength : 1.0f;
        object()->setPosition(engine::Vec3::lerp(startMarker->position(), endMarker->position(), std::min(f, 1.0f)));
        if ((object()->position() - endMarker->position()).sqrMagnitude() < 1e-10f) {
            stopb = false;
            prbool = true;
        }
    }

    // Watch: the wall breaks once its cell is emptied, marked or out of play.
    if (prbool && endMarker) {
        const std::string& n = endMarker->name;
        if (n == "9" || n == "0" || n == "null") {
            prbool = false;
            prbool2 = true;
        }
    }

    if (prbool2) {
        timer += deltaTime();
        if (timer > 0.5f) {
            if (stenaanim) {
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
