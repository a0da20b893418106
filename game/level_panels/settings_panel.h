#pragma once
// What the level's and the home screen's settings panels have in common: the title and policy
// captions, the music and sound switches with their indicators, the music fade-out, the close
// button and the pop animation. SettingGameScript (level) and SettingScript (home) derive from it
// and add their own music object, click sound and open rules.
#include "engine/core/engine.h"
#include "engine/core/sound.h"
#include "game/level_panels/panel_pop.h"

namespace game {

class SettingsPanel : public engine::Behaviour {
public:
    void update() override;
    void onSceneUnload() override;

    // Opens the panel unless it is open or otherOpen() says another panel is in the way.
    void Setting();
    void House();
    void Music();
    void Sound();

    engine::Object* clicksound = nullptr;
    engine::Object* black = nullptr;
    engine::Object* musicon = nullptr;
    engine::Object* musicoff = nullptr;
    engine::Object* soundon = nullptr;
    engine::Object* soundoff = nullptr;
    engine::Object* settingtext = nullptr;
    engine::Object* policytext = nullptr;
    bool bb = false;
    float scaleX = 0, scaleY = 0, color = 0;
    int value = 5;
    bool volumemute = false;
    float volume = 0.5f;

protected:
    SettingsPanel() = default;
    SettingsPanel(const SettingsPanel&) = default;

    // The object that carries the panel's music (the level or the home music).
    virtual engine::Object* musicObject() const = 0;
    virtual const PanelPop& pop() const = 0;
    // True when another panel keeps this one from opening.
    virtual bool otherOpen() const = 0;
    // Runs after the panel has been told to open.
    virtual void afterOpen() {}

    // The fields shared by both panels, for describe().
    void describeCommon(engine::Fields& f);
    // Hides "black3" and sets the two captions.
    void setUpPanel();
    // Finds the four indicators; sets the music's volume to 0.5 and plays it when music is on
    // (only when it is silent, if onlyIfSilent); shows the indicators of both switches.
    void setUpSwitches(bool onlyIfSilent);

    engine::Sound* music() const;
    // The music fade-out's last step: the music stops.
    void endFade();
};

}  // namespace game
