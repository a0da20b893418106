// new_stena: the wall drop that opens a level; stena = wall (see docs/glossary.md).
#pragma once
// The wall drop that opens every level: the jet, the walls it drops, and the hand hint.
#include "engine/core/engine.h"

namespace game {

class GameScript;
class LevelsScript;
class PanelScript;
class PauseScript;
class SettingGameScript;
class ObmenScript;

class NewStenaScript : public engine::BehaviourOf<NewStenaScript> {
public:
    const char* typeName() const override { return "NewStenaScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    // The hand hint stays out of sight while a panel covers the level: it goes for good when a
    // level-end panel comes, and waits under the pause, settings and exchange panels.
    void lateUpdate() override;
    void MessengHand();

    engine::Object* stenasound = nullptr;
    engine::Object* newstenasound = nullptr;
    GameScript* gs = nullptr;
    engine::Object* stena = nullptr;
    engine::Object* newstena = nullptr;
    engine::Object* zImage = nullptr;
    engine::Object* handimg = nullptr;
    engine::Object* messengtext = nullptr;
    engine::Object* canvas = nullptr;
    LevelsScript* ls = nullptr;
    float timer = 0;
    bool startnewstena = false;
    float speed = 2.5f;
    bool startjetbool = false;
    engine::Vec2 jetposition;
    float timernewobj = 0;

private:
    // The hint was shown after the jet's pass and has not been dismissed.
    bool hintUp_ = false;
    bool panelUp() const;

    const PanelScript* ps_ = nullptr;
    const PauseScript* pause_ = nullptr;
    const SettingGameScript* settings_ = nullptr;
    const ObmenScript* exchange_ = nullptr;
};

}  // namespace game
