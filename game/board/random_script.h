#pragma once
// A development tool: writes one random level record to the debug log when its scene starts.
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class RandomScript : public engine::BehaviourOf<RandomScript> {
public:
    const char* typeName() const override { return "RandomScript"; }
    void describe(engine::Fields& f) override;
    void start() override;

    std::vector<int> randomlevel = std::vector<int>(100, 0);
    std::vector<std::string> c = std::vector<std::string>(100);
    std::string text;
};

}  // namespace game
