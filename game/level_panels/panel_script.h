#pragma once
// The start, level-passed and level-failed panels, the fireworks and the press gate.
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class LevelsScript;
class ScoreScript;
class SettingGameScript;
class ObmenScript;

class PanelScript : public engine::BehaviourOf<PanelScript> {
public:
    const char* typeName() const override { return "PanelScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    // True when the fourth character of str is "2", "3" or "4" (the Russian plural " очка").
    bool IsRussian(const std::string& str) const;
    void MenuButton();

    std::vector<engine::Object*> salutsound = std::vector<engine::Object*>(5, nullptr);
    std::vector<engine::Object*> newsalutsound = std::vector<engine::Object*>(5, nullptr);
    engine::Object* clicksound = nullptr;
    LevelsScript* ls = nullptr;
    SettingGameScript* sgs = nullptr;
    std::vector<engine::Object*> salut = std::vector<engine::Object*>(5, nullptr);
    engine::Object* newsalut = nullptr;
    engine::Object* completegameimg = nullptr;
    engine::Object* gameoverimg = nullptr;
    engine::Object* gamestartimg = nullptr;
    engine::Object* black = nullptr;
    engine::Object* starttext = nullptr;
    engine::Object* leveltextstart = nullptr;
    engine::Object* levelgameovertext = nullptr;
    engine::Object* levelpassedtext = nullptr;
    engine::Object* daleetext = nullptr;
    engine::Object* domoytext = nullptr;
    engine::Object* replaytextbtn = nullptr;
    engine::Object* domoytextbtn = nullptr;
    engine::Object* recordtext = nullptr;
    engine::Object* Pausetext = nullptr;
    // The failed panel's score against the level's target ("1,270 / 1,540").
    engine::Object* gameoverscoretext = nullptr;
    bool stopbool = false;
    bool level_on = false;
    bool level_off = false;
    bool salutbool = false;
    bool startgamebool = true;
    int value = 0;
    float positionY = 20;
    float positionY2 = 10;
    float timer = 0;
    float timer2 = 0;
    int salutint = 0;
    float color = 0;
    bool clickbool = true;

private:
    void moveVertically(engine::Object* panel, float speed);
    void setMusicVolume(float v);
    void dim(float opacity);
    void fireworks();
    // The exchange panel, which shares "blackimg" with the start panel, is open (or animating).
    bool exchangeOpen() const;
    // The failed panel's score line, in the stored language's number form.
    void showFailedScore();

    const ObmenScript* obms_ = nullptr;
    const ScoreScript* score_ = nullptr;
};

}  // namespace game
