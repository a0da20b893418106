// SettingGameScript: the level scene's settings; the home's is SettingScript (see docs/glossary.md).
#pragma once
// The settings panel of the level scene and the level music: the music and sound switches with
// their indicators, the privacy-policy control, and the music itself, started with the scene
// unless music is switched off.
#include "engine/core/engine.h"
#include "game/level_panels/settings_panel.h"

namespace game {

class ObmenScript;
class PauseScript;

class SettingGameScript : public engine::BehaviourOf<SettingGameScript, SettingsPanel> {
public:
    const char* typeName() const override { return "SettingGameScript"; }
    void describe(engine::Fields& f) override;
    void start() override;

    ObmenScript* os = nullptr;
    PauseScript* ps = nullptr;
    // Carries the level music; the level end and the level panels set its volume through it.
    engine::Object* fongamemusic = nullptr;

protected:
    engine::Object* musicObject() const override { return fongamemusic; }
    const PanelPop& pop() const override { return kLevelSettingsPop; }
    // The exchange panel counts as open whenever its state is not 0.
    bool otherOpen() const override;
    // Opening the settings closes the pause panel (with its own click).
    void afterOpen() override;
};

}  // namespace game
