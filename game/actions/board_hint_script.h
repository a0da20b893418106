#pragma once
// Two hints for a player who may be stuck on the board.
//
// A wall hides the tile under it, yet that tile joins groups and a tap on the wall plays it. When
// the player has not pressed for kIdleSeconds and every pair left has a tile under a wall, the
// hand (the picture of the level-start hint) points at one such wall.
//
// When no pair is left at all and the score is below the target, the level ends only with one
// more tap (or a booster may still help): once the board has lain still like that for
// kStillSeconds, a short text over the board says so. It goes when a booster is used, a pair
// turns up again or the level ends (the level-failed panel comes).
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class ChoiceScript;
class GameScript;
class LevelsScript;
class ObmenScript;
class PanelScript;
class PauseScript;
class ScoreScript;
class SettingGameScript;

class BoardHintScript : public engine::BehaviourOf<BoardHintScript> {
public:
    static constexpr float kIdleSeconds = 5;     // no press for longer than this: the hand may show
    static constexpr float kStillSeconds = 0.5f;  // the board still with no pair this long: the text shows

    const char* typeName() const override { return "BoardHintScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;

    // "No moves left — use a booster or tap to finish" in a language (the four-way rule).
    static const char* noMovesText(const std::string& lang);

    // Found when the scene starts.
    GameScript* gs = nullptr;
    PanelScript* ps = nullptr;
    ChoiceScript* cs = nullptr;
    ScoreScript* ss = nullptr;
    LevelsScript* ls = nullptr;
    PauseScript* pause = nullptr;
    SettingGameScript* sgs = nullptr;
    ObmenScript* obms = nullptr;
    // Scene objects: the hand and the text's banner (its label is "nomovestext").
    engine::Object* wallhand = nullptr;
    engine::Object* nomoves = nullptr;

    engine::Object* wall = nullptr;  // the wall the hand points at, while it shows
    float idle = 0;                  // seconds since the last press
    float still = 0;                 // seconds the board has lain still with no pair
    bool nomovesshown = false;
    std::vector<int> stocks = std::vector<int>(5, 0);  // as last seen: one lower means a booster was used

private:
    bool playOpen() const;      // presses reach the board and no level end is under way
    bool boardStill() const;    // nothing of a turn, a fall, a column closing or a booster is under way
    bool panelOpen() const;     // the pause, settings or exchange panel
    bool boosterInHand() const;
    bool boosterUsed();         // a stock went down since the last frame
    engine::Object* hiddenPairWall() const;  // the wall over a pair when no pair lies in the open
    bool anyPair() const;
    void showHand(engine::Object* target);
    void showText(bool on);

    long long presses_ = -1;
    // The walls are looked for among every live object, so a quiet board looks again only every
    // kRescanFrames frames (a press or a busy board looks at once).
    static constexpr int kRescanFrames = 30;
    int sinceScan_ = kRescanFrames;
    engine::Object* scanned_ = nullptr;
    float bob_ = 0;
    float fade_ = 0;
};

}  // namespace game
