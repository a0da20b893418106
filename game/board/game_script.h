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
    // Quitting or going to the background: keepPass().
    void onLeaving() override;
    // After the level was passed and before a level-end button stored it: stores what "next" and
    // "home" store ("MONEY" and the next "LEVEL"), the coins of the shower still to come counted
    // in, so the pass is never lost however the player leaves (quitting, the pause's house).
    void keepPass();
    // The level-passed panel came up: the pass is stored at once (keepPass(), flushed), so a kill
    // on the panel keeps it; "next" and "home" then store the same again.
    void storePassNow();
    // Coins of the shower not yet in the purse: tiles still to turn and coins still in flight.
    int coinsToCome() const;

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

    // The tile of each cell. In a column the board's tiles (alive, shown, not destroyed), bottom
    // up, are the tiles of the cells that hold one (any name but "9" and "null"), bottom up: a
    // tile on its way down already is the tile of the cell it falls to, never of a cell it passes.
    // Where a column's tiles and names do not pair up, a cell's tile is the one lying on it.
    engine::Grid<engine::Object*> tilesOfCells() const;
    static bool boardTile(const engine::Object* tile);

    // The look of a group press, from the press on: the tiles of the group its marking will clear
    // are drawn pressed (a little smaller and darker) until they are knocked off or the marking
    // ends. Only their pictures change; a press that clears nothing shows nothing.
    void showPress();
    static constexpr float kPressedSize = 0.9f;
    static constexpr float kPressedShade = 0.72f;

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
    void keepPressLook();
    void copyTileNames();
    static bool isKind(const std::string& name);
    static int nextLevel(int level);
    void leaveLevel(const std::string& scene, bool storeProgress);

    bool leftLevel_ = false;  // a level-end button ran
    // What the store held before the pass was stored on the panel's arrival: the buttons that play
    // the level again ("repeat", the restart) put it back, as they found it before.
    bool passStored_ = false;
    int levelBeforePass_ = 0;
    int moneyBeforePass_ = 0;
    int moneyStoredForPass_ = 0;
    bool namesAsked_ = false;  // GemsPro was called while columns closed

    // The tiles drawn pressed: their pictures' own size and colour, and what the look made them.
    struct PressedTile {
        engine::Object* tile;
        engine::Vec2 size, shownSize;
        engine::Color color, shownColor;
    };
    std::vector<PressedTile> pressed_;
    static void endPressLook(const PressedTile& p);
};

}  // namespace game
