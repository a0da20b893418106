#pragma once
// The level music and the settings panel of the level scene. For now: the level music only.
#include "engine/core/engine.h"

namespace game {

class SettingGameScript : public engine::BehaviourOf<SettingGameScript> {
public:
    const char* typeName() const override { return "SettingGameScript"; }
    void describe(engine::Fields& f) override;
    void start() override;

    engine::Object* fongamemusic = nullptr;
    bool bb = false;
    float volume = 0.5f;
};

}  // namespace game
