#pragma once
// The daily bonus scene's controller: six card slots in a 3 by 2 grid, the cards dealt into them
// one every 0.2 s, the turn of the other cards a second after the pressed one is face up, the
// scene's texts and the exit button.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/grid.h"

namespace game {

class BonusScript : public engine::BehaviourOf<BonusScript> {
public:
    const char* typeName() const override { return "BonusScript"; }
    void describe(engine::Fields& f) override;
    void awake() override;
    void start() override;
    void update() override;

    void ExitBonus();

    // Whether one of the six cards has been pressed: the day's one turn is taken.
    bool cardPressed() const;

    engine::Object* clickbonus = nullptr;
    std::vector<engine::Object*> img;
    // The six card faces, by prize index, and the name each picture goes by: "bonus" followed by
    // its index when the scene loads, "see" once it has been dealt face up.
    std::vector<std::string> sprite;
    std::vector<std::string> spritename;
    engine::Object* canvas = nullptr;
    engine::Object* blackbonus = nullptr;
    engine::Object* bonusnull = nullptr;
    engine::Object* daybonustext = nullptr;
    engine::Object* exitbonustext = nullptr;
    engine::Object* bonusvibortext = nullptr;
    engine::Object* newbonusnull = nullptr;
    engine::Object* newbonus = nullptr;
    engine::Object* bonus = nullptr;
    engine::Grid<engine::Object*> bonusb;
    engine::Grid<int> pbonus;
    int intX = 3, intY = 2;
    int w = 215, h = 245;
    int a = -1;
    bool b = true;
    float timer = 0;
    bool nbool = false;
    bool zbool = false;

    // The scene's texts in a language.
    static std::string titleText(const std::string& lang);
    static std::string exitText(const std::string& lang);
    static std::string hintText(const std::string& lang);

private:
    void deal();
    void revealOthers();
};

}  // namespace game
