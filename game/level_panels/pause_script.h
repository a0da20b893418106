#pragma once
// The pause panel of the level scene: the back key opens it when no other panel is open and
// closes it when it is; it asks "ARE YOU SURE?" and offers going home (the level music fades out,
// then the home scene loads; nothing is stored, but a passed level is stored as its own panel's
// "home" would) and closing. The level runs on underneath.
#include "engine/core/engine.h"
#include "game/level_panels/panel_pop.h"

namespace game {

class ObmenScript;
class SettingGameScript;

class PauseScript : public engine::BehaviourOf<PauseScript> {
public:
    const char* typeName() const override { return "PauseScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    // The go-home button.
    void PauseOn();
    // The close button; the level settings call it too when they open.
    void PauseOff();

    engine::Object* clicksound = nullptr;
    ObmenScript* obms = nullptr;
    SettingGameScript* sgs = nullptr;
    engine::Object* black = nullptr;
    engine::Object* fongamemusic = nullptr;
    bool bb = false;
    float scaleX = 0, scaleY = 0;
    float color = 0;
    int value = 6;
    bool volumemute2 = false;
    float volume2 = 0.5f;

private:
    void goHome();
};

}  // namespace game
