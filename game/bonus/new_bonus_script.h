// new_bonus: one card of the daily bonus (an inherited name; see docs/glossary.md).
#pragma once
// One card of the daily bonus: it claims a free slot, flies into it and pulses now and then while
// it waits; pressed (once), it turns over, shows a face no other card has shown and, two seconds
// later, brings up the prize object and pays the prize.
#include <vector>

#include "engine/core/engine.h"

namespace game {

class BonusScript;

class NewBonusScript : public engine::BehaviourOf<NewBonusScript> {
public:
    const char* typeName() const override { return "NewBonusScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    bool takesPointer() const override { return true; }
    void onPointerDown(const engine::PointerEvent&) override;

    // Pays prize i (0 gem choice, 1 fifty coins, 2 row rocket, 3 column rocket, 4 hammer,
    // 5 six-gem booster; any other i pays nothing) and stores when the next bonus may be taken.
    void SaveBonus(int i);

    engine::Object* coin3sound = nullptr;
    engine::Object* clickbonus = nullptr;
    engine::Object* brakesound = nullptr;
    engine::Object* newbrakesound = nullptr;
    std::vector<engine::Object*> gob;
    engine::Object* newgob = nullptr;
    engine::Object* canvas = nullptr;
    BonusScript* bs = nullptr;
    engine::Object* startMarker = nullptr;
    engine::Object* endMarker = nullptr;
    float speed = 1;
    float startTime = 0;
    float journeyLength = 0;
    bool startb = true;
    bool stopb = false;
    int a = 0, b = 0;
    int value = 0;
    float scaleX = 1;
    float scaleXX = 1, scaleYY = 1;
    bool msbool = false;
    bool scalebool = false;
    int c = 0;
    bool vv = false;
    float timer = 0, timer2 = 0;
    bool tim = false;

private:
    void landingSound();
    void claimSlot();
    void stepState();
    void raiseDimmingLayer();
    void payPrize();
    void drawFace();
    void setScaleX(float x);
    void setScaleXY(float x, float y);
};

}  // namespace game
