#pragma once
// A coin of the coin shower: falls for a second, then flies to the coin counter and counts.
#include "engine/core/engine.h"

namespace game {

class GameScript;

class MoneyScript : public engine::BehaviourOf<MoneyScript> {
public:
    const char* typeName() const override { return "MoneyScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Object& other) override;

    GameScript* gs = nullptr;
    engine::Object* moneytext = nullptr;
    engine::Object* gemsound = nullptr;
    engine::Object* newgemsound = nullptr;
    float timer = 0;
    engine::Object* startMarker = nullptr;
    engine::Object* endMarker = nullptr;
    float speed = 1;
    float startTime = 0;
    float journeyLength = 0;

    // The coin has reached the coin counter and been added to the purse.
    bool counted() const { return counted_; }

private:
    bool counted_ = false;
};

}  // namespace game
