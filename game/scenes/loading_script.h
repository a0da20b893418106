#pragma once
// The loading scene between the home scene (or a finished level) and the level scene.
#include "engine/core/engine.h"

namespace game {

class LoadingScript : public engine::BehaviourOf<LoadingScript> {
public:
    const char* typeName() const override { return "LoadingScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    float timer = 0;
    engine::Object* Loadingtext = nullptr;
    bool b = true;
    engine::Object* fonmusichoume = nullptr;
    float volume = 0.5f;
};

}  // namespace game
