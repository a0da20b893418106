// OnClickMouse: the press handler of the board cells (an inherited name; see docs/glossary.md).
#pragma once
// The press handler of every board cell: a group press, and the launch of an armed rocket.
#include "engine/core/engine.h"

namespace game {

class PanelScript;
class ChoiceScript;
class GameScript;

class OnClickMouse : public engine::BehaviourOf<OnClickMouse> {
public:
    const char* typeName() const override { return "OnClickMouse"; }
    void describe(engine::Fields& f) override;
    void start() override;
    bool takesPointer() const override { return true; }
    void onPointerDown(const engine::PointerEvent& ev) override;

    PanelScript* ps = nullptr;
    ChoiceScript* cs = nullptr;
    GameScript* gs = nullptr;
    engine::Object* newrocket = nullptr;
    engine::Object* newrocket2 = nullptr;
    engine::Object* clickgemssound = nullptr;
    engine::Object* roketsound = nullptr;

private:
    void findAll();
    void groupPress();
    void launch(bool column);
};

}  // namespace game
