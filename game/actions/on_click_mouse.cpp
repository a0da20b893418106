// OnClickMouse: the press handler of the board cells (an inherited name; see docs/glossary.md).
#include "game/actions/on_click_mouse.h"

#include "engine/core/behaviour_registry.h"
#include "game/actions/choice_script.h"
#include "game/actions/rocket2_script.h"
#include "game/actions/rocket_script.h"
#include "game/board/game_script.h"
#include "game/level_panels/panel_script.h"

namespace game {

QV_BEHAVIOUR(OnClickMouse);

using engine::Object;

void OnClickMouse::describe(engine::Fields& f) {
    f.ref("ps", ps);
    f.ref("cs", cs);
    f.ref("gs", gs);
    f.object("newrocket", newrocket);
    f.object("newrocket2", newrocket2);
    f.object("clickgemssound", clickgemssound);
    f.object("roketsound", roketsound);
}

void OnClickMouse::findAll() {
    ps = findOfType<PanelScript>();
    cs = findOfType<ChoiceScript>();
    gs = findOfType<GameScript>();
    clickgemssound = find("clickgemssound");
    roketsound = find("roketsound");
}

void OnClickMouse::start() { findAll(); }

void OnClickMouse::onPointerDown(const engine::PointerEvent&) {
    // A press can come before this cell's first frame; look the others up then.
    if (!started) findAll();
    groupPress();
    launch(true);
    launch(false);
}

void OnClickMouse::groupPress() {
    const std::string& name = object()->name;
    if (!ps || !ps->clickbool) return;
    if (!gs || !gs->zstop) return;
    if (engine().touchCount() != 1) return;
    if (name == "9" || name == "null") return;
    if (cs && cs->roketbool) return;
    if (ps->level_on || ps->startgamebool) return;
    GameScript* game = findOfType<GameScript>();
    if (!game || game->gameoverbool || game->startbool || game->levelpassed) return;
    playSound(clickgemssound);
    game->nul = name;
    object()->name.assign(1, '0');  // a tile taken by a press is named "0"
    game->rr = 0;
    game->probool = true;
    game->proverka2 = true;
    if (cs && cs->b > 0) cs->b = 3;
    ps->clickbool = false;
    game->showPress();  // drawn pressed in the very next picture
}

void OnClickMouse::launch(bool column) {
    if (!cs) return;
    Object* rocket = column ? newrocket : newrocket2;
    if (!rocket || !rocket->alive()) return;
    if (column) {
        auto* rs = rocket->get<RocketScript>();
        // A rocket in flight is not launched again, so a second press neither moves it nor costs
        // another one.
        if (!cs->roketbool || !rs || rs->t) return;
    } else {
        auto* rs = rocket->get<Rocket2Script>();
        if (!cs->roketbool2 || !rs || rs->t2) return;
    }
    GameScript* game = findOfType<GameScript>();
    if (!game || game->gameoverbool || game->startbool) return;
    if (object()->name == "null") return;

    playSound(roketsound);
    engine::Vec3 cell = object()->position();
    engine::Vec3 rp = rocket->position();
    // The column rocket starts at y -5 under the pressed column, the row rocket at x -3 to the
    // left of the row; the other coordinate comes from the cell.
    rocket->setPosition(column ? engine::Vec3{cell.x, -5.0f, rp.z} : engine::Vec3{-3.0f, cell.y, rp.z});

    // The stock pays only here, once every check has passed; index 1 is the column rocket, 0 the
    // row rocket.
    cs->takeOne(column ? 1 : 0);

    if (column)
        rocket->get<RocketScript>()->t = true;
    else
        rocket->get<Rocket2Script>()->t2 = true;
}

}  // namespace game
