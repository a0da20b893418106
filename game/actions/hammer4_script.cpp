// hammer4: the hammer booster's head (an inherited name; see docs/glossary.md).
#include "game/actions/hammer4_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/base/store.h"
#include "game/actions/choice_script.h"
#include "game/board/game_script.h"
#include "game/board/score_script.h"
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
    // Only a swing not yet paid for can be paid: tiles falling into the blow area later in the
    // fade are smashed, but leave nothing to pay on the next swing.
    if (sbool) bbool = true;
}

void Hammer4Script::update() {
    if (bbool && sbool) {
        // With no hammer left nothing is paid.
        if (store().getInt("quantity4") > 0) {
            if (ss) ss->score = saturatingAdd(ss->score, kPoints);
            if (cs) cs->takeOne(4);
        }
        bbool = false;
        sbool = false;
    }
    if (time) {
        timer += deltaTime();
        // While columns close the repair waits for them (a few frames): run then, it would find
        // nothing to do and the tiles the blow touched would keep "8" for good.
        if (timer > 1 && !(gs && gs->startbool)) {
            HammerPro();
            if (gs) gs->proverka = true;
            timer = 0;
            time = false;
        }
    }
}

void Hammer4Script::HammerPro() {
    if (!gs || gs->startbool) return;
    // Each cell's own tile, also one still falling to it (never one passing on its way down),
    // takes the cell's kind.
    const engine::Grid<engine::Object*> of = gs->tilesOfCells();
    for (int cx = 0; cx < gs->gemstile.width(); ++cx)
        for (int cy = 0; cy < gs->gemstile.height(); ++cy) {
            engine::Object* cell = gs->gemstile(cx, cy);
            engine::Object* tile = of(cx, cy);
            if (!cell || !tile) continue;
            // A cell a press is marking holds the kind being marked.
            const std::string& n = cell->name == "0" ? gs->nul : cell->name;
            if (n.size() == 1 && n[0] >= '1' && n[0] <= '7' && tile->name != n) tile->name = n;
        }
}

}  // namespace game
