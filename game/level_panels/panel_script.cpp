#include "game/level_panels/panel_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/sound.h"
#include "engine/base/store.h"
#include "game/actions/new_stena_script.h"
#include "game/board/levels_script.h"
#include "game/board/score_script.h"
#include "game/level_panels/obmen_script.h"
#include "game/level_panels/setting_game_script.h"
#include "game/state/label_text.h"
#include "game/state/language.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(PanelScript);

using engine::Object;

void PanelScript::describe(engine::Fields& f) {
    f.objects("salutsound", salutsound);
    f.objects("newsalutsound", newsalutsound);
    f.object("clicksound", clicksound);
    f.ref("ls", ls);
    f.ref("sgs", sgs);
    f.objects("salut", salut);
    f.object("newsalut", newsalut);
    f.object("completegameimg", completegameimg);
    f.object("gameoverimg", gameoverimg);
    f.object("gamestartimg", gamestartimg);
    f.object("black", black);
    f.object("starttext", starttext);
    f.object("leveltextstart", leveltextstart);
    f.object("levelgameovertext", levelgameovertext);
    f.object("levelpassedtext", levelpassedtext);
    f.object("daleetext", daleetext);
    f.object("domoytext", domoytext);
    f.object("replaytextbtn", replaytextbtn);
    f.object("domoytextbtn", domoytextbtn);
    f.object("recordtext", recordtext);
    f.object("Pausetext", Pausetext);
    f.object("gameoverscoretext", gameoverscoretext);
    f.field("stopbool", stopbool);
    f.field("level_on", level_on);
    f.field("level_off", level_off);
    f.field("salutbool", salutbool);
    f.field("startgamebool", startgamebool);
    f.field("value", value);
    f.field("positionY", positionY);
    f.field("positionY2", positionY2);
    f.field("timer", timer);
    f.field("timer2", timer2);
    f.field("salutint", salutint);
    f.field("color", color);
    f.field("clickbool", clickbool);
    f.method("MenuButton", [this] { MenuButton(); });
}

bool PanelScript::IsRussian(const std::string& str) const { return isRussianPluralFew(str); }

// Outside a passed level a tap only clicks. A tap during the drop leaves value at 1, so the next
// update() starts the fireworks; a tap during them sets value to 2 but does not cut them short,
// since fireworks() depends on salutbool alone.
void PanelScript::MenuButton() {
    playSound(clicksound);
    if (!level_on) return;
    // A tap on the level-passed panel while it drops hurries it to where the drop would have put
    // it, and the fireworks follow as they would: the panel never stops on its way in.
    if (value == 0 && completegameimg) {
        // The limit of 1000 ends the loop even if the panel does not move. With a fixed step of
        // 0.02 s and positionY 20, one step is 0.4, so a panel at y 10 lands after 25 steps.
        for (int step = 0; step < 1000 && completegameimg->position().y >= 0.25f; ++step)
            moveVertically(completegameimg, -positionY);
        value = 1;
    }
    if (salutbool) value = 2;
}

void PanelScript::start() {
    ls = findOfType<LevelsScript>();
    sgs = findOfType<SettingGameScript>();
    completegameimg = find("completegameimg");
    gameoverimg = find("gameoverimg");
    gamestartimg = find("gamestartimg");
    black = find("blackimg");
    obms_ = findOfType<ObmenScript>();
    starttext = find("starttext");
    leveltextstart = find("leveltextstart");
    levelgameovertext = find("levelgameovertext");
    levelpassedtext = find("levelpassedtext");
    daleetext = find("daleetext");
    domoytext = find("domoytext");
    replaytextbtn = find("replaytextbtn");
    domoytextbtn = find("domoytextbtn");
    recordtext = find("recordtext");
    Pausetext = find("Pausetext");
    gameoverscoretext = find("gameoverscoretext");
    score_ = findOfType<ScoreScript>();

    const std::string lang = store().getString("LANG");
    auto t4 = [&](const char* ru, const char* de, const char* fr, const char* en) { return pick4(lang, ru, de, fr, en); };
    setLabelText(Pausetext, t4("ВЫ УВЕРЕНЫ?", "BIST DU SICHER?", "ÊTES-VOUS SÛR\u202F?", "ARE YOU SURE?"));
    setLabelText(recordtext, t4("Ваш рекорд", "Dein Rekord", "Votre record", "Best score"));
    setLabelText(domoytextbtn, t4("Домой", "Menü", "Accueil", "Home"));
    setLabelText(replaytextbtn, t4("Повторить", "Wiederholen", "Rejouer", "Retry"));
    setLabelText(domoytext, t4("Домой", "Menü", "Accueil", "Home"));
    setLabelText(daleetext, t4("Далее", "Weiter", "Suivant", "Next"));
    setLabelText(levelpassedtext, t4("УРОВЕНЬ ПРОЙДЕН", "LEVEL GESCHAFFT", "NIVEAU RÉUSSI", "LEVEL PASSED"));
    setLabelText(levelgameovertext, t4("УРОВЕНЬ ПРОВАЛЕН", "LEVEL GESCHEITERT", "NIVEAU ÉCHOUÉ", "LEVEL FAILED"));

    setLabelText(leveltextstart, t4("Уровень ", "Level ", "Niveau ", "Level ") + std::to_string(storedLevel(store())));
    std::string target = ls ? std::to_string(ls->newscore) : std::string("0");
    std::string unit = t4(IsRussian(target) ? " очка" : " очков", " Punkte", " points", " points");
    setLabelText(starttext, t4("Цель:\nНаберите ", "Ziel:\nErreiche ", "Objectif\u00A0:\nMarquez ", "Goal:\nScore ") + target + unit);

    clicksound = find("clicksound");
}

// Each call moves the panel by one fixed step, not by the frame's real length, so its speed on
// screen follows the frame rate. A negative speed lowers it.
void PanelScript::moveVertically(Object* panel, float speed) {
    if (panel) panel->translateSelf({0, speed * fixedDeltaTime(), 0});
}

void PanelScript::setMusicVolume(float v) {
    if (!sgs || !sgs->fongamemusic) return;
    if (auto* snd = sgs->fongamemusic->get<engine::Sound>()) snd->setVolume(v);
}

void PanelScript::showFailedScore() {
    const long long reached = score_ ? score_->newscore : 0;
    const long long target = ls ? ls->newscore : 0;
    const std::string lang = store().getString("LANG");
    setLabelText(gameoverscoretext, groupedNumber(lang, reached) + " / " + groupedNumber(lang, target));
}

bool PanelScript::exchangeOpen() const { return obms_ && obms_->aaa != 0; }

void PanelScript::dim(float opacity) {
    // The open exchange keeps "blackimg" as its own dim.
    if (!black || exchangeOpen()) return;
    if (auto* im = black->get<engine::Image>()) im->color = {1, 1, 1, opacity};
}

void PanelScript::update() {
    // Press gate: group presses open again half a second after the last one.
    if (!clickbool) {
        timer2 += deltaTime();
        if (timer2 > 0.5f) {
            timer2 = 0;
            clickbool = true;
        }
    }

    if (level_on && !stopbool) {
        if (value == 1) salutbool = true;
        if (value == 0) {
            moveVertically(completegameimg, -positionY);
            if (completegameimg && completegameimg->position().y < 0.25f) value = 1;
        }
    }

    if (level_off && !stopbool && !level_on) {
        if (value == 1) {
            timer += deltaTime();
            if (timer > 1) {
                if (musicOn()) setMusicVolume(0.5f);
                value = 2;
                timer = 0;
            }
        }
        if (value == 0) {
            // The score is final once the level has failed; the panel shows it as it comes in.
            showFailedScore();
            moveVertically(gameoverimg, -positionY);
            if (gameoverimg && gameoverimg->position().y < 0.25f) value = 1;
        }
    }

    if (startgamebool && !stopbool) {
        if (value == 0) {
            moveVertically(gamestartimg, -positionY2);
            if (gamestartimg && gamestartimg->position().y < 0.25f) value = 1;
            dim(color);
            if (color < 0.5f) color += 0.02f;
        }
        if (value == 1) {
            timer += deltaTime();
            if (timer > 2) {
                value = 2;
                timer = 0;
            }
        }
        if (value == 2) {
            moveVertically(gamestartimg, positionY2);
            if (gamestartimg && gamestartimg->position().y > 10) value = 3;
            dim(color);
            if (color > 0) color -= 0.02f;
        }
        if (value == 3) {
            if (auto* nss = findOfType<NewStenaScript>()) nss->startnewstena = true;
            value = 0;
            startgamebool = false;
            if (black && !exchangeOpen()) black->setActive(false);
        }
    }

    if (salutbool) fireworks();
}

// Runs once a frame while salutbool is set and fires a burst each time more than 0.3 s have
// gathered, so fifteen take a little over 4.5 s. A burst counts even when its slots are empty, so
// the sequence still ends.
void PanelScript::fireworks() {
    timer += deltaTime();
    if (timer > 0.3f) {
        // k indexes both five-entry lists without a check, so it must stay within 0 to 4.
        int k = random().range(0, 5);
        if (soundOn() && salutsound[size_t(k)]) {
            newsalutsound[size_t(k)] = instantiate(salutsound[size_t(k)]);
            if (auto* snd = newsalutsound[size_t(k)]->get<engine::Sound>()) snd->play();
        }
        if (salut[size_t(k)]) {
            newsalut = instantiate(salut[size_t(k)]);
            newsalut->name = k == 0 ? "newsalutblue" : k == 1 ? "newsalutgreen" : "newsalut";
            float x = random().range(-2.0f, 2.0f);
            float y = random().range(-2.5f, 4.0f);
            newsalut->setPosition({x, y, -0.25f});
            destroy(newsalut, 0.7f);
        }
        timer = 0;
        salutint += 1;
    }
    if (salutint >= 15) {
        if (musicOn()) setMusicVolume(0.5f);
        timer = 0;
        salutint = 0;
        value = 2;
        salutbool = false;
        // Nothing in this class clears stopbool again, so a level_off set later cannot drop the
        // failed panel. With level_on false, further MenuButton() calls only click.
        stopbool = true;
        level_on = false;
    }
}

}  // namespace game
