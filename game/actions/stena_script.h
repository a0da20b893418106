// stena = wall: one of the stone walls the jet drops (see docs/glossary.md).
#pragma once
// One wall: finds a free cell, flies and grows onto it, and breaks when its cell empties.
#include "engine/core/engine.h"

namespace game {

class GameScript;
class PanelScript;
class NewStenaScript;

class StenaScript : public engine::BehaviourOf<StenaScript> {
public:
    const char* typeName() const override { return "StenaScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    engine::Object* stenaanim = nullptr;
    engine::Object* newstenaanim = nullptr;
    GameScript* gs = nullptr;
    PanelScript* ps = nullptr;
    NewStenaScript* nss = nullptr;
    bool startb = true;
    bool stopb = false;
    bool prbool = false;
    bool prbool2 = false;
    float timer = 0;
    int a = 0;
    int b = 0;
    float scaleXY = 0;
    engine::Object* startMarker = nullptr;
    engine::Object* endMarker = nullptr;
    float speed = 0.5f;
    float startTime = 0;
    float journeyLength = 0;
};

}  // namespace game
