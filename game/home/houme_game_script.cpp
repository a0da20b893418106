// houme = home: the home screen's controller (see docs/glossary.md).
#include "game/home/houme_game_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/base/store.h"
#include "game/home/about_script.h"
#include "game/home/obmen_houme_script.h"
#include "game/home/setting_script.h"
#include "game/state/bonus_clock.h"
#include "game/state/label_text.h"
#include "game/state/language.h"
#include "game/state/policy_page.h"
#include "game/state/stored_numbers.h"

namespace game {

// The names given in describe are separate strings, so renaming a member here does not rename it
// there.
QV_BEHAVIOUR(HoumeGameScript);

namespace {

// A null object is skipped, so a scene that lacks one of the looked-up objects only goes without
// that piece.
void show(engine::Object* o, bool on) {
    if (o) o->setActive(on);
}

// Only joins the two parts; the padding is the caller's choice. update passes "0" for values below
// 10, so 7 becomes "07" and 12 stays "12".
std::string twoDigits(const std::string& prefix, int v) { return prefix + std::to_string(v); }

}  // namespace

// RewardedDT and ts are left out: awake works them out from the store.
void HoumeGameScript::describe(engine::Fields& f) {
    f.object("clicksound", clicksound);
    f.object("openbonusimg", openbonusimg);
    f.object("opentext", opentext);
    f.object("clocktext", clocktext);
    f.object("chest", chest);
    f.object("textrecord", textrecord);
    f.object("gameendimg", gameendimg);
    f.object("exittext", exittext);
    f.object("voprostext", voprostext);
    f.object("black5", black5);
    f.object("obmenimg1", obmenimg1);
    f.ref("abs", abs);
    f.ref("ss", ss);
    f.field("hour", hour);
    f.field("minute", minute);
    f.field("second", second);
    f.field("timer", timer);
    f.field("clocbool", clocbool);
    f.field("bl", bl);
    f.field("value", value);
    f.field("recordint2", recordint2);
    f.field("scaleX", scaleX);
    f.field("scaleY", scaleY);
    f.field("positionX", positionX);
    f.field("rotationZ", rotationZ);
    f.field("hstr", hstr);
    f.field("mstr", mstr);
    f.field("sstr", sstr);
    f.field("endbool", endbool);
    f.field("endvalue", endvalue);
    f.field("color", color);
    f.method("ButtonLevel", [this] { ButtonLevel(); });
    f.method("BonusActivity", [this] { BonusActivity(); });
    f.method("ShareBtn", [this] { ShareBtn(); });
    f.method("ReadPolicy", [this] { ReadPolicy(); });
    f.method("Exitbtn", [this] { Exitbtn(); });
    f.method("Houmebtn", [this] { Houmebtn(); });
}

// Settles bl, the clock and the record before the other methods need them: start chooses between
// badge and clock by bl, and update counts down from hour, minute and second.
void HoumeGameScript::awake() {
    const engine::LocalDateTime now = device().now();
    // The device clock may have been set back since the last bonus: the chest then waits at most
    // a day from now, and the clock below never counts from a moment ahead of now.
    clampNextBonus(store(), now);
    // Bonus availability: no next-bonus moment stored means a bonus waits. A stored moment that is
    // no date at all (a damaged store) must not lock the chest for good, so it counts as reached.
    if (!hasNextBonus(store())) {
        bl = true;
    } else if (auto next = storedNextBonus(store(), now)) {
        RewardedDT = *next;
        bl = RewardedDT <= now;
    } else {
        bl = true;
    }
    // The clock starts at 23:59:59 less the time since the last bonus (days are not counted).
    if (auto since = timeSinceLastBonus(store(), now)) {
        // Each part is taken from its own maximum, so no borrowing is needed: 5 h 10 min 20 s
        // after the last bonus gives 23-5, 59-10 and 59-20, shown as 18 : 49 : 39. With no last
        // bonus the clock keeps its full 23:59:59.
        ts = *since;
        hour -= ts.hours();
        minute -= ts.minutes();
        second -= ts.seconds();
    }
    if (store().has("RECORD")) {
        recordint2 = storedCount(store(), "RECORD");
    } else {
        // The first run stores a record of 0, so the key exists from then on.
        recordint2 = 0;
        store().setInt("RECORD", 0);
        store().flush();
    }
}

void HoumeGameScript::start() {
    abs = findOfType<AboutScript>();
    ss = findOfType<SettingScript>();
    obmenimg1 = find("obmenimg1");
    black5 = find("black5");
    show(black5, false);
    clocktext = find("clocktext");
    clicksound = find("clicksound");
    engine().keepAcrossLoads(clicksound);
    chest = find("Bonushoumebtn");
    textrecord = find("textrecord");
    setLabelText(textrecord, std::to_string(recordint2));

    const std::string lang = store().getString("LANG");
    gameendimg = find("gameendimg");
    exittext = find("exittext");
    voprostext = find("voprostext");
    openbonusimg = find("openbonusimg");
    opentext = find("opentext");
    setLabelText(opentext, pick4(lang, "ОТКРЫТЬ", "ÖFFNEN", "OUVRIR", "OPEN"));
    setLabelText(exittext, pick4(lang, "ВЫХОД", "BEENDEN", "QUITTER", "EXIT"));
    setLabelText(voprostext, pick4(lang, "Вы действительно хотите покинуть игру?",
                                   "Bist du sicher, dass du das Spiel verlassen willst?",
                                   "Voulez-vous vraiment quitter le jeu\u202F?", "Are you sure you want to leave the game?"));
    show(openbonusimg, bl);
    // A bonus that waits shows the open badge instead of the clock.
    if (bl) show(clocktext, false);
}

// Runs the exit question first, then the clock, then either the clock's text or the chest. The
// exit question therefore moves whether or not a bonus waits.
void HoumeGameScript::update() {
    const bool backDown = engine().backKeyDown();
    if (backDown) {
        if (!endbool) {
            // The first press also sends open panels away: about and settings go from 3 to 4, the
            // exchange from 4 to 5, the same value its ObmenOffBtn sets. Panels in other states
            // are left alone.
            if (abs && abs->value == 3) abs->value = 4;
            if (ss && ss->value == 3) ss->value = 4;
            if (auto* ohs = obmenimg1 ? obmenimg1->get<ObmenHoumeScript>() : nullptr; ohs && ohs->aaa == 4) ohs->aaa = 5;
            endbool = true;
            endvalue = 0;
        } else {
            // A second press takes the question back, even while it is still sliding in.
            endvalue = 3;
        }
    }
    if (endbool || backDown) stepExitPanel();

    if (clocbool) {
        timer += deltaTime();
        if (timer > 1) {
            second -= 1;
            timer = 0;
        }
        // Borrows from the next larger unit: one second after 18:00:00, second is -1, which makes
        // minute -1 too, and the clock reads 17:59:59.
        if (second < 0) {
            minute -= 1;
            second = 59;
            if (minute < 0) {
                hour -= 1;
                minute = 59;
            }
        }
        // The end is recognised by the label's text, written at the bottom of update in an earlier
        // frame. The spaces and zeros here must match that format exactly, or the badge would not
        // appear when the time runs out.
        auto* clock = clocktext ? clocktext->get<engine::Label>() : nullptr;
        if (clock && clock->text == "00 : 00 : 00") {
            show(clocktext, false);
            show(openbonusimg, true);
            clocbool = false;
            bl = true;
        }
    }
    // While the bonus is still to come, the clock is rewritten each frame and the return keeps the
    // chest still.
    if (!bl) {
        hstr = hour < 10 ? "0" : "";
        mstr = minute < 10 ? "0" : "";
        sstr = second < 10 ? "0" : "";
        setLabelText(clocktext, twoDigits(hstr, hour) + " : " + twoDigits(mstr, minute) + " : " + twoDigits(sstr, second));
        return;
    }
    stepChest();
}

// One step per frame through endvalue: 0 shows the dimming, 1 slides the question in, 2 leaves it
// standing, 3 slides it out, 4 tidies up and 5 is closed. States 2 and 5 fall to the default and
// wait for a key or button.
void HoumeGameScript::stepExitPanel() {
    auto setDim = [this] {
        if (auto* im = black5 ? black5->get<engine::Image>() : nullptr) im->color = {1, 1, 1, color};
    };
    const float step = positionX * fixedDeltaTime();
    switch (endvalue) {
        case 0:
            show(black5, true);
            endvalue = 1;
            break;
        case 1:
            color += 0.02f;
            setDim();
            if (gameendimg) {
                gameendimg->translateWorld({step, 0, 0});
                // The steps rarely land on the centre, so from -0.25 on the picture is put exactly
                // at 0, 0; its depth is kept.
                if (gameendimg->position().x > -0.25f) {
                    gameendimg->setPosition({0, 0, gameendimg->position().z});
                    endvalue = 2;
                }
            }
            break;
        case 3:
            color -= 0.02f;
            setDim();
            if (gameendimg) {
                gameendimg->translateWorld({-step, 0, 0});
                if (gameendimg->position().x < -6) endvalue = 4;
            }
            break;
        case 4:
            // The way out may take a different number of steps from the way in, so the dimming is
            // set to exactly 0.
            color = 0;
            setDim();
            show(black5, false);
            // Only from here can the back key open the question again; until then a press just
            // asks for the way out.
            endbool = false;
            endvalue = 5;
            break;
        default:
            break;
    }
}

void HoumeGameScript::stepChest() {
    // Taken before the switch, so the frame that brings value back to 0 still writes the last
    // scale and rotation to the chest.
    const bool idle = value == 0;
    switch (value) {
        case 0: {
            // One draw per frame: 50 starts the wobble, 10 the swelling, and any other number
            // leaves the chest resting.
            const int r = random().range(0, 100);
            if (r == 50) value = 3;
            if (r == 10) value = 1;
            break;
        }
        case 1:
            scaleX += 0.005f;
            scaleY += 0.005f;
            if (scaleX >= 1.05f) value = 2;
            break;
        case 2:
            scaleX -= 0.005f;
            scaleY -= 0.005f;
            if (scaleX <= 1) value = 0;
            break;
        case 3:
            // The wobble runs 2, 4, 6, then down to -6, then back up to 0, where the chest rests
            // upright: twelve frames in all.
            rotationZ += 2;
            if (rotationZ > 5) value = 4;
            break;
        case 4:
            rotationZ -= 2;
            if (rotationZ < -5) value = 5;
            break;
        case 5:
            rotationZ += 2;
            if (rotationZ >= 0) value = 0;
            break;
        default:
            break;
    }
    if (chest && !idle) {
        chest->setLocalScale({scaleX, scaleY, chest->localScale().z});
        chest->setLocalRotation(engine::Quat::fromZDegrees(rotationZ));
    }
}

void HoumeGameScript::ButtonLevel() {
    playSound(clicksound);
    loadScene("Loading");
}

void HoumeGameScript::BonusActivity() {
    playSound(clicksound);
    // The click sounds either way, but the bonus scene opens only when a bonus waits.
    if (bl) loadScene("Bonus");
}

void HoumeGameScript::ShareBtn() {
    playSound(clicksound);
    runAtEndOfFrame([this] { TakeSSAndShare(); });
}

// The subject has two variants, while the text has four.
std::string HoumeGameScript::shareSubject(const std::string& lang) { return pick2(lang, "Игра Quellivox", "Quellivox game"); }

std::string HoumeGameScript::shareText(const std::string& lang) {
    return pick4(lang, "Посмотри. Очень интересная и увлекательная игра Quellivox. Доступна в Google Play.",
                 "Schau mal. Sehr interessantes und aufregendes Spiel Quellivox. Verfügbar bei Google Play.",
                 "Regarde. Jeu très intéressant et passionnant Quellivox. Disponible sur Google Play.",
                 "Take a look. Very interesting and exciting game Quellivox. Available on Google Play.");
}

// The order counts: the success message first, then the failure.
engine::ShareNotices HoumeGameScript::shareNotices(const std::string& lang) {
    return {pick4(lang, "Скопировано в буфер обмена", "In die Zwischenablage kopiert", "Copié dans le presse-papiers",
                  "Copied to the clipboard"),
            pick4(lang, "Не удалось скопировать в буфер обмена", "Kopieren in die Zwischenablage fehlgeschlagen",
                  "Impossible de copier dans le presse-papiers", "Could not copy to the clipboard")};
}

// Despite its name it takes no picture: only the subject, the text and the notices go to the
// device.
void HoumeGameScript::TakeSSAndShare() {
    const std::string lang = store().getString("LANG");
    device().share(shareSubject(lang), shareText(lang), shareNotices(lang));
}

void HoumeGameScript::ReadPolicy() { openPolicyPage(device()); }

engine::QuitCard HoumeGameScript::quitCard(const std::string& lang) {
    return {pick4(lang, "До скорой встречи!", "Bis bald!", "À bientôt\u202F!", "See you soon!"),
            pick4(lang, "Коснитесь, чтобы играть снова", "Tippe, um weiterzuspielen", "Touchez pour rejouer",
                  "Tap to play again")};
}

void HoumeGameScript::Exitbtn() { device().quit(quitCard(store().getString("LANG"))); }

// Does what a second press of the back key does; with no question open it has no effect.
void HoumeGameScript::Houmebtn() {
    if (endbool) endvalue = 3;
}

}  // namespace game
