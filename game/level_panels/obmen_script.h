#pragma once
// The coin exchange of the level scene, on "obmenimg": five price buttons buy boosters for the
// level's coins; a purchase shows at once in the level's coin count and the booster bar.
#include "engine/core/engine.h"
#include "game/level_panels/exchange_panel.h"

namespace game {

class GameScript;
class ChoiceScript;

class ObmenScript : public engine::BehaviourOf<ObmenScript, ExchangePanel> {
public:
    const char* typeName() const override { return "ObmenScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    // The panel's pop; while it is open its dim "blackimg" takes the presses around it.
    void update() override;

    // Opens the panel (pressed while open, it plays the opening again from the current scale).
    void DownBtn();
    // The close control.
    void UpBtn();

    GameScript* gs = nullptr;
    ChoiceScript* cs = nullptr;
    engine::Object* obmenglavtext = nullptr;

protected:
    const PanelPop& pop() const override { return kLevelExchangePop; }
    void paid(int price) override;
    void stocked(int booster, int stock) override;
};

}  // namespace game
