// new_bonus: one card of the daily bonus (an inherited name; see docs/glossary.md).
#include "game/bonus/new_bonus_script.h"

#include <array>

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "engine/base/store.h"
#include "game/bonus/bonus_script.h"
#include "game/state/bonus_clock.h"
#include "game/state/marker_move.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(NewBonusScript);

namespace {

// What each prize pays, by prize index.
struct Payout {
    const char* key;
    int amount;
};
constexpr std::array<Payout, 6> kPayouts{{
    {"quantity3", 1},  // gem choice booster
    {"MONEY", 50},     // fifty coins
    {"quantity0", 1},  // row rocket
    {"quantity1", 1},  // column rocket
    {"quantity4", 1},  // hammer
    {"quantity2", 1},  // six-gem booster
}};

// Sibling places among the canvas's children (see tools/scenes/bonus.py for why these work).
constexpr int kDimPlace = 29;
constexpr int kTurningCardPlace = 30;
constexpr int kTopPlace = 50;

}  // namespace

void NewBonusScript::describe(engine::Fields& f) {
    f.object("coin3sound", coin3sound);
    f.object("clickbonus", clickbonus);
    f.object("brakesound", brakesound);
    f.object("newbrakesound", newbrakesound);
    f.objects("gob", gob);
    f.object("newgob", newgob);
    f.object("canvas", canvas);
    f.ref("bs", bs);
    f.object("startMarker", startMarker);
    f.object("endMarker", endMarker);
    f.field("speed", speed);
    f.field("startTime", startTime);
    f.field("journeyLength", journeyLength);
    f.field("startb", startb);
    f.field("stopb", stopb);
    f.field("a", a);
    f.field("b", b);
    f.field("value", value);
    f.field("scaleX", scaleX);
    f.field("scaleXX", scaleXX);
    f.field("scaleYY", scaleYY);
    f.field("msbool", msbool);
    f.field("scalebool", scalebool);
    f.field("c", c);
    f.field("vv", vv);
    f.field("timer", timer);
    f.field("timer2", timer2);
    f.field("tim", tim);
}

void NewBonusScript::start() {
    bs = findOfType<BonusScript>();
    canvas = find("CanvasBonus");
    clickbonus = find("clickbonus");
    coin3sound = find("coin3sound");
}

void NewBonusScript::update() {
    landingSound();
    // Now and then a waiting card pulses.
    if (scalebool && value == 0 && random().range(0, 200) == 10) {
        scalebool = false;
        value = 6;
    }
    if (startb) claimSlot();
    if (stopb && endMarker) {
        if (moveTowardsMarker(*object(), *endMarker, time(), startTime, speed, journeyLength)) {
            stopb = false;
            scalebool = true;
        }
    }
    stepState();
    if (msbool) drawFace();
}

void NewBonusScript::landingSound() {
    if (!tim) return;
    timer2 += deltaTime();
    if (timer2 <= 0.4f) return;
    if (soundOn() && brakesound) {
        newbrakesound = instantiate(brakesound);
        destroy(newbrakesound, 1);
    }
    timer2 = 0;
    tim = false;
}

void NewBonusScript::claimSlot() {
    if (!bs || bs->pbonus.empty()) return;
    a = random().range(0, bs->intX);
    b = random().range(0, bs->intY);
    if (bs->pbonus(a, b) != 0) return;  // taken: another draw next frame
    endMarker = bs->bonusb(a, b);
    startMarker = object();
    if (endMarker) beginJourney(*startMarker, *endMarker, time(), startTime, journeyLength);
    bs->pbonus(a, b) = 1;
    tim = true;
    startb = false;
    stopb = true;
}

void NewBonusScript::stepState() {
    switch (value) {
        case 1:  // turning away
            scaleX -= 0.1f;
            setScaleX(scaleX);
            if (scaleX <= 0) {
                setScaleX(0);
                value = 2;
            }
            break;
        case 2:  // edge-on: the face is drawn
            if (bs && !bs->zbool) raiseDimmingLayer();
            msbool = true;
            break;
        case 3:  // turning back, face up
            scaleX += 0.1f;
            setScaleX(scaleX);
            if (scaleX >= 1) {
                setScaleX(1);
                value = 4;
            }
            break;
        case 4:
            if (bs) bs->nbool = true;
            value = 5;
            break;
        case 5:
            if (!vv) break;
            timer += deltaTime();
            if (timer > 2) payPrize();
            break;
        case 6:  // pulse out
            scaleXX += 0.003f;
            scaleYY += 0.003f;
            setScaleXY(scaleXX, scaleYY);
            if (scaleXX >= 1.05f) value = 7;
            break;
        case 7:  // pulse in
            scaleXX -= 0.003f;
            scaleYY -= 0.003f;
            if (scaleXX <= 1) value = 8;
            break;
        case 8:
            setScaleXY(1, 1);
            scalebool = true;
            value = 0;
            break;
        default:
            break;
    }
}

void NewBonusScript::raiseDimmingLayer() {
    // The dimming layer comes up over the scene, this card (the first to turn) just above it, and
    // the two img objects on top of everything.
    if (bs->blackbonus) bs->blackbonus->setSiblingIndex(kDimPlace);
    object()->setSiblingIndex(kTurningCardPlace);
    for (engine::Object* o : bs->img)
        if (o) o->setSiblingIndex(kTopPlace);
    bs->zbool = true;
}

void NewBonusScript::payPrize() {
    engine::Object* prize = c >= 0 && c < int(gob.size()) ? gob[std::size_t(c)] : nullptr;
    if (prize) {
        newgob = instantiate(prize, canvas);
        newgob->name = "newgob";
        newgob->setLocalPosition({0, 0, object()->localPosition().z});
    }
    // The won card keeps its place above the dimming layer: it stays lit beside the five others
    // (the prize object, made last, shows above it).
    SaveBonus(c);
    value = 10;
    timer = 0;
    playSound(coin3sound);
}

void NewBonusScript::drawFace() {
    if (!bs || bs->sprite.empty()) return;
    c = random().range(0, 6);
    if (c >= int(bs->sprite.size()) || bs->spritename[std::size_t(c)] == "see") return;  // dealt: draw again
    if (auto* im = object()->get<engine::Image>()) im->sprite = bs->sprite[std::size_t(c)];
    bs->spritename[std::size_t(c)] = "see";
    msbool = false;
    value = 3;
}

void NewBonusScript::onPointerDown(const engine::PointerEvent&) {
    // One card a day: once any card is pressed, no card takes another press (the dimming layer
    // only comes up over the others when the pressed card is edge-on, ten frames later).
    if (vv || (bs && bs->cardPressed())) return;
    playSound(clickbonus);
    value = 1;
    vv = true;
}

void NewBonusScript::SaveBonus(int i) {
    engine::Store& s = store();
    if (i >= 0 && i < int(kPayouts.size())) {
        const Payout& p = kPayouts[std::size_t(i)];
        s.setInt(p.key, saturatingAdd(storedCount(s, p.key), p.amount));
    }
    storeBonusTaken(s, device().now());
}

void NewBonusScript::setScaleX(float x) {
    engine::Vec3 s = object()->localScale();
    s.x = x;
    object()->setLocalScale(s);
}

void NewBonusScript::setScaleXY(float x, float y) {
    engine::Vec3 s = object()->localScale();
    s.x = x;
    s.y = y;
    object()->setLocalScale(s);
}

}  // namespace game
