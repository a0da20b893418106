#pragma once
// The pause panel's go-home action: fades the level music out and loads the home scene.
// The panel itself (back key, pop animation) arrives with the pause panel.
#include "engine/core/engine.h"

namespace game {

class PauseScript : public engine::BehaviourOf<PauseScript> {
public:
    const char* typeName() const override { return "PauseScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    void PauseOn();

    engine::Object* clicksound = nullptr;
    engine::Object* fongamemusic = nullptr;
    bool volumemute2 = false;
    float volume2 = 0.5f;
};

}  // namespace game
