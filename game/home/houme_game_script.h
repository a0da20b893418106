// houme = home: the home screen's controller (see docs/glossary.md).
#pragma once
// The home screen's controller: the best score, the daily chest and the countdown clock to the
// next bonus, the level button, sharing, the policy page, and the exit question that the back key
// slides in from the left.
#include "engine/core/engine.h"
#include "engine/platform/device.h"

namespace game {

class AboutScript;
class SettingScript;

class HoumeGameScript : public engine::BehaviourOf<HoumeGameScript> {
public:
    const char* typeName() const override { return "HoumeGameScript"; }
    void describe(engine::Fields& f) override;
    void awake() override;
    void start() override;
    void update() override;

    void ButtonLevel();
    void BonusActivity();
    void ShareBtn();
    void ReadPolicy();
    void Exitbtn();
    void Houmebtn();

    // The share sheet's subject and text in a language.
    static std::string shareSubject(const std::string& lang);
    static std::string shareText(const std::string& lang);
    // What a platform that copies the text to the clipboard says afterwards, in the language.
    static engine::ShareNotices shareNotices(const std::string& lang);
    // The card a platform that cannot close the game shows after the exit (a browser's tab).
    static engine::QuitCard quitCard(const std::string& lang);

    engine::Object* clicksound = nullptr;
    engine::Object* openbonusimg = nullptr;
    engine::Object* opentext = nullptr;
    engine::Object* clocktext = nullptr;
    engine::Object* chest = nullptr;
    engine::Object* textrecord = nullptr;
    engine::Object* gameendimg = nullptr;
    engine::Object* exittext = nullptr;
    engine::Object* voprostext = nullptr;
    engine::Object* black5 = nullptr;
    engine::Object* obmenimg1 = nullptr;
    AboutScript* abs = nullptr;
    SettingScript* ss = nullptr;
    int hour = 23, minute = 59, second = 59;
    float timer = 0;
    bool clocbool = true;
    bool bl = false;
    int value = 0;
    int recordint2 = 0;
    float scaleX = 1, scaleY = 1;
    float positionX = 20;
    float rotationZ = 0;
    std::string hstr, mstr, sstr;
    bool endbool = false;
    int endvalue = 5;
    float color = 0;
    engine::LocalDateTime RewardedDT;
    engine::TimeSpan ts;

private:
    void TakeSSAndShare();
    void stepExitPanel();
    void stepChest();
};

}  // namespace game
