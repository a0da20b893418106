#pragma once
// The bot: plays levels through the real game, headless.
//
//   quellivox --headless --bot FIRST-LAST [--report FILE] [--boosters]
//
// For each level it starts the level scene from a store that holds only that level, waits for
// play to open, and presses cells through the pointer, as a player does, one press each time the
// board has settled. Each press is chosen by a beam search over a model of the board
// (app/bot/board_model.h); the plan is searched again whenever the board turns out other than the
// model foresaw. It plays on to the level-passed panel or to the level-failed panel and writes one
// JSON line a level: level, target, score, presses, outcome ("passed", "failed" or "stuck"),
// frames, wallSeconds, walls, searchScore (what the first search promised), replans, boosters.
// With --boosters it first uses each of the five boosters once, through the pointer (icons, the
// gem choice panel, drags onto the board), waiting for the board to settle after each; the report
// then says how many took and which did not.
#include <ostream>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"

namespace app {

struct BotOptions {
    int first = 1, last = 1;
    std::string report;   // "" = the JSON lines go to the standard output
    bool boosters = false;
    engine::RuntimeOptions runtime;  // language, seed, frame rate, assets; dataDir is per level
};

struct BotLevelResult {
    int level = 0;
    int target = 0;
    int score = 0;
    int presses = 0;
    std::string outcome;  // "passed", "failed", "stuck"
    std::string why;      // for "stuck": what the bot waited for
    long long frames = 0;
    double wallSeconds = 0;
    int walls = 0;
    int searchScore = 0;
    bool searchReaches = false;
    int replans = 0;
    int boostersUsed = 0;                    // with --boosters: how many took (their stock fell)
    std::vector<std::string> boostersMissed;  // and which did not
};

BotLevelResult playLevel(int level, const BotOptions& options);

// Plays every level of the range; returns 0 when all were passed, 1 otherwise, 2 when the report
// cannot be written.
int runBot(const BotOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
