// SettingScript: the home screen's settings; the level's is SettingGameScript (see docs/glossary.md).
#pragma once
// The home screen's settings panel; it owns the home music, which lives on across scene loads
// (the loading scene fades it out before a level) and is never started again while it plays.
#include "engine/core/engine.h"
#include "game/level_panels/settings_panel.h"

namespace game {

class ObmenHoumeScript;

class SettingScript : public engine::BehaviourOf<SettingScript, SettingsPanel> {
public:
    const char* typeName() const override { return "SettingScript"; }
    void describe(engine::Fields& f) override;
    void start() override;

    ObmenHoumeScript* ohs = nullptr;
    engine::Object* fonmusichoume = nullptr;

protected:
    engine::Object* musicObject() const override { return fonmusichoume; }
    const PanelPop& pop() const override { return kHomeSettingsPop; }
    bool otherOpen() const override;
};

}  // namespace game
