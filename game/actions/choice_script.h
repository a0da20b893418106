#pragma once
// The booster bar: stock labels and the fields the tile press and the level table use.
// Presses, drags and the gem choice panel arrive with the boosters themselves.
#include <vector>

#include "engine/core/engine.h"

namespace game {

class ChoiceScript : public engine::BehaviourOf<ChoiceScript> {
public:
    const char* typeName() const override { return "ChoiceScript"; }
    void describe(engine::Fields& f) override;
    void start() override;

    // Shows a stock by the stock label rule: the number at font size 30, or "+" at 64 for none.
    static void showStock(engine::Object* label, int stock);

    std::vector<engine::Object*> gbj = std::vector<engine::Object*>(5, nullptr);
    std::vector<engine::Object*> gvib = std::vector<engine::Object*>(5, nullptr);
    bool roketbool = false;
    bool roketbool2 = false;
    int b = 0;
    std::vector<int> quantity_help = std::vector<int>(5, 0);
    std::vector<engine::Object*> quantity_text = std::vector<engine::Object*>(5, nullptr);
    engine::Object* newrocket = nullptr;
    engine::Object* newrocket2 = nullptr;
};

}  // namespace game
