#pragma once
// The controller of the level scene: the board, its turn cycle, column closing and level end.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/grid.h"

namespace game {

class SettingGameScript;
class LevelsScript;
class ScoreScript;
class PanelScript;

class GameScript : public engine::BehaviourOf<GameScript> {
public:
    const char* typeName() const override { return "GameScript"; }
    // Runs before every other class of the level scene: they read the level record it loads.
    int executionOrder() const override { return -100; }
    void describe(engine::Fields& f) override;
    void awake() override;
    void start() override;
    void update() override;
    // Quitting or going to the background after the level was passed, before a level-end button
    // ran: stores what "next" would ("MONEY" and the next "LEVEL"), so the pass is never lost.
    void onLeaving() override;

    void GameSelect();
    void GemsPro();
    void ButtonReset();
    void DaleeLevelOn();
    void HoumeLevelOn();
    void ReplayLevelOff();

    // Found when the scene starts.
    SettingGameScript* sgs = nullptr;
    LevelsScript* ls = nullptr;
    ScoreScript* ss = nullptr;
    PanelScript* ps = nullptr;
    engine::Object* clicksound = nullptr;
    engine::Object* carilionbsound = nullptr;
    engine::Object* gameoversound = nullptr;

    // Templates and parents from the scene.
    std::vector<engine::Object*> gemsobj2;  // 0..4 tiles of kinds 1..5, 5 the cell
    engine::Object* moneyobj = nullptr;
    engine::Object* scoretextold = nullptr;
    engine::Object* demo = nullptr;
    engine::Object* canvas = nullptr;

    // Board.
    int Xtile = 10;
    int Ytile = 10;
    float w = 65;
    float h = 67;
    float hh = 75;
    engine::Grid<engine::Object*> gemstile;
    engine::Grid<engine::Object*> gemstile2;
    engine::Grid<float> c;
    engine::Grid<int> pstena;
    int index = 0;
    int index2 = 1;
    int k = 0;
    engine::Object* gem = nullptr;
    float ww = 0;

    // Level and purse.
    int level = 1;
    int money = 0;
    float m = 0;

    // Turn cycle, column closing and level end.
    bool zstop = false;
    bool probool = false;
    std::string nul = "null";
    int r = 0;
    int rr = 0;
    float timer = 0;
    bool prov = false;
    bool startbool = false;
    bool state = false;
    bool movex = false;
    bool movepro = false;
    bool movepro2 = false;
    bool state2 = false;
    bool movepro3 = false;
    bool movepro4 = false;
    bool movepro5 = false;
    int XXX = 0;
    int bro = 0;
    std::vector<engine::Object*> testdemo = std::vector<engine::Object*>(10, nullptr);
    bool proverka = false;
    bool proverka2 = false;
    int bro2 = 0;
    bool gameoverbool = false;
    bool levelpassed = false;
    int s = 0;
    bool gh = false;
    engine::Object* newmoney = nullptr;
    engine::Object* newscoretextold = nullptr;

    // Points and text for one destroyed tile of a group of n (n >= 2).
    static int pointsPerTile(int n) { return n >= 9 ? 45 : 5 * n; }

private:
    void coinShower();
    void turnStep();
    void markingPass();
    void endOfMarkingScan();
    void settlePhase();
    void shiftPhase();
    void checkPhase();
    void guidesPhase();
    void moveTilesPhase();
    void testPhase();
    void sweepPhase();
    void movesCheck();
    void destructionStep();
    void cellPass();
    void setMusicVolume(float v);
    // The board's tiles by where they lie: the cells on which a tile has landed (a tile lies on
    // each, and on every cell under it); the landed cell a tile lies on, or null.
    static bool boardTile(const engine::Object* tile);
    static bool takesTileName(const std::string& cellName);
    engine::Grid<char> landedCells() const;
    engine::Object* landedCell(const engine::Object* tile, const engine::Grid<char>& landed) const;
    // Gives the tiles GemsPro found falling their cells' names once they have landed.
    void settleNames();
    static int nextLevel(int level);
    void leaveLevel(const std::string& scene, bool storeProgress);

    bool leftLevel_ = false;  // a level-end button ran
    std::vector<engine::Object*> namesToSettle_;  // tiles that name their cells when they land
};

}  // namespace game
