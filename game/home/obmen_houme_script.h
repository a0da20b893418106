#pragma once
// The home screen's coin exchange panel (on "obmenimg1"). When the home scene loads it also creates
// the stored defaults of a first visit (five booster stocks, the level, the coins), and it shows
// the coin balance "textmoney" and the level button's text "textlevel".
#include <vector>

#include "engine/core/engine.h"
#include "game/level_panels/exchange_panel.h"

namespace game {

class SettingScript;

class ObmenHoumeScript : public engine::BehaviourOf<ObmenHoumeScript, ExchangePanel> {
public:
    const char* typeName() const override { return "ObmenHoumeScript"; }
    void describe(engine::Fields& f) override;
    void awake() override;
    void start() override;

    void ObmenOnBtn();
    void ObmenOffBtn();

    SettingScript* sets = nullptr;
    engine::Object* textmoney = nullptr;
    engine::Object* levelbtntext = nullptr;
    std::vector<int> quantity_help = std::vector<int>(5, 0);

protected:
    const PanelPop& pop() const override { return kHomeExchangePop; }
    void stocked(int booster, int stock) override;
    // The price button sits in a row with the booster's picture and price.
    engine::Object* rowOf(int i) const override;
};

}  // namespace game
