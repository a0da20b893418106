#pragma once
// The consent scene of a first run: the policy can be read in the browser; accepting it stores
// "POLICY" and goes home. Later runs skip this scene.
#include "engine/core/engine.h"

namespace game {

class PolicyScript : public engine::BehaviourOf<PolicyScript> {
public:
    const char* typeName() const override { return "PolicyScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void ReadPolicy();
    void Accert();

    engine::Object* Textpolicy = nullptr;
    engine::Object* readtext = nullptr;
    engine::Object* prinattext = nullptr;
};

}  // namespace game
