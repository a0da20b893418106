#include "game/actions/hammer4_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/platform/store.h"
#include "game/actions/choice_script.h"
#include "game/board/game_script.h"
#include "game/board/score_script.h"
#include "game/state/within.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(Hammer4Script);

void Hammer4Script::describe(engine::Fields& f) {
    f.ref("gs", gs);
    f.ref("ss", ss);
    f.ref("cs", cs);
    f.field("bbool", bbool);
    f.field("sbool", sbool);
    f.field("time", time);
    f.field("timer", timer);
}

void Hammer4Script::start() {
    gs = findOfType<GameScript>();
    ss = findOfType<ScoreScript>();
    cs = findOfType<ChoiceScript>();
}

void Hammer4Script::onTriggerEnter(engine::Object& other) {
    const std::string& n = other.name;
    if (n.size() != 1 || n[0] < '1' || n[0] > '7') return;
    other.name = "8";
    if (gs) {
        gs->prov = true;
        gs->rr = 0;
    }
    time = true;
    bbool = true;
}

void Hammer4Script::update() {
    if (bbool && sbool) {
        if (ss) ss->score = saturatingAdd(ss->score, kPoints);
        if (store().getInt("quantity4") > 0 && cs) cs->takeOne(4);
        bbool = false;
        sbool = false;
    }
    if (time) {
        timer += deltaTime();
        if (timer > 1) {
            HammerPro();
            if (gs) gs->proverka = true;
            timer = 0;
            time = false;
        }
    }
}

void Hammer4Script::HammerPro() {
    if (!gs || gs->startbool) return;
    for (int cx = 0; cx < gs->gemstile.width(); ++cx)
        for (int cy = 0; cy < gs->gemstile.height(); ++cy) {
            engine::Object* cell = gs->gemstile(cx, cy);
            if (!cell) continue;
            for (int tx = 0; tx < gs->gemstile2.width(); ++tx)
                for (int ty = 0; ty < gs->gemstile2.height(); ++ty) {
                    engine::Object* tile = gs->gemstile2(tx, ty);
                    // A destroyed tile falling past a cell is not that cell's tile.
                    if (!tile || !tile->alive() || tile->name == "null2") continue;
                    if (within(tile, cell, 0.2f) && tile->name != cell->name) tile->name = cell->name;
                }
        }
}

}  // namespace game
