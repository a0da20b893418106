// new_stena: the wall drop that opens a level; stena = wall (see docs/glossary.md).
#include "game/actions/new_stena_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/label.h"
#include "engine/core/sound.h"
#include "engine/base/store.h"
#include "game/board/game_script.h"
#include "game/board/levels_script.h"
#include "game/level_panels/obmen_script.h"
#include "game/level_panels/panel_script.h"
#include "game/level_panels/pause_script.h"
#include "game/level_panels/setting_game_script.h"
#include "game/state/language.h"

namespace game {

QV_BEHAVIOUR(NewStenaScript);

void NewStenaScript::describe(engine::Fields& f) {
    f.object("stenasound", stenasound);
    f.object("newstenasound", newstenasound);
    f.ref("gs", gs);
    f.object("stena", stena);
    f.object("newstena", newstena);
    f.object("zImage", zImage);
    f.object("handimg", handimg);
    f.object("messengtext", messengtext);
    f.object("canvas", canvas);
    f.ref("ls", ls);
    f.field("timer", timer);
    f.field("startnewstena", startnewstena);
    f.field("speed", speed);
    f.field("startjetbool", startjetbool);
    f.field("jetposition", jetposition);
    f.field("timernewobj", timernewobj);
    f.method("MessengHand", [this] { MessengHand(); });
}

void NewStenaScript::start() {
    ls = findOfType<LevelsScript>();
    gs = findOfType<GameScript>();
    zImage = find("zImage");
    handimg = find("handimg");
    if (handimg) handimg->setActive(false);
    ps_ = findOfType<PanelScript>();
    pause_ = findOfType<PauseScript>();
    settings_ = findOfType<SettingGameScript>();
    exchange_ = findOfType<ObmenScript>();
    if (zImage) jetposition = zImage->position().xy();
    if (ls && ls->newstenaint == 1) timernewobj = 1;
    if (ls && ls->newstenaint > 1) timernewobj = 1.5f / float(ls->newstenaint);
}

void NewStenaScript::update() {
    // The wall drop: one wall every timernewobj seconds while walls remain.
    if (startnewstena && ls && ls->newstenaint > 0) {
        startjetbool = true;
        timer += deltaTime();
        if (timer > timernewobj) {
            if (soundOn() && stenasound) {
                newstenasound = instantiate(stenasound);
                if (auto* snd = newstenasound->get<engine::Sound>()) snd->play();
                destroy(newstenasound, 0.2f);
            }
            if (stena) {
                newstena = instantiate(stena, canvas);
                newstena->name = "newstena";
                engine::Vec3 jet = zImage ? zImage->position() : engine::Vec3{};
                newstena->setPosition({jet.x, jet.y, 0});
            }
            ls->newstenaint -= 1;
            timer = 0;
        }
    } else {
        startnewstena = false;
    }

    // The jet crosses the screen; the end of its pass opens the board.
    if (startjetbool && zImage) {
        zImage->translateSelf({speed * fixedDeltaTime(), 0, 0});
        if (zImage->position().x > 5) {
            if (gs) gs->zstop = true;
            engine::Vec3 p = zImage->position();
            zImage->setPosition({jetposition.x, jetposition.y, p.z});
            if (store().getString("MESSENG") != "NO" && handimg) {
                hintUp_ = true;
                handimg->setActive(true);  // so that its label can be found; a panel up hides it again
                messengtext = find("messengtext");
                if (messengtext)
                    if (auto* l = messengtext->get<engine::Label>())
                        l->text = pick4(store().getString("LANG"), "Обменивайте накопленные монеты на бустеры",
                                        "Tausche gesammelte Münzen gegen Booster",
                                        "Échangez les pièces accumulées contre des boosters",
                                        "Exchange accumulated coins for boosters");
            }
            startjetbool = false;
        }
    }
}

bool NewStenaScript::panelUp() const {
    return (pause_ && pause_->bb) || (settings_ && settings_->bb) || (exchange_ && exchange_->aaa != 0);
}

void NewStenaScript::lateUpdate() {
    // The level-end panels stay until the scene is left: the hint does not come back after them.
    if (ps_ && (ps_->level_on || ps_->level_off || ps_->stopbool)) hintUp_ = false;
    if (!handimg) return;
    const bool show = hintUp_ && !panelUp();
    if (handimg->activeSelf() != show) handimg->setActive(show);
}

void NewStenaScript::MessengHand() {
    hintUp_ = false;
    if (handimg) handimg->setActive(false);
    store().setString("MESSENG", "NO");
}

}  // namespace game
