/*
 * Serves level records from a constant table compiled in from a data file, clamping any requested
 * level to a valid entry, and formats one random board as a line of text.
 */
#include "game/board/level_table.h"

namespace game {

namespace {

// The data file is written by tools/levelgen.py: one record a line, level 1 first.
constexpr std::array<LevelRecord, kLevelCount> kLevels{{
#include "game/board/levels/levels.inc"
}};

}  // namespace

const LevelRecord& levelRecord(int level) {
    if (level >= kLevelCount) {
        return kLevels[kLevelCount - 1];
    }
    if (level <= 0) {
        return kLevels[0];
    }
    // Only levels 1 to 374 get here, so the shift from 1-based to 0-based stays in bounds: level 1
    // reads index 0.
    return kLevels[static_cast<std::size_t>(level - 1)];
}

const std::array<LevelRecord, kLevelCount>& allLevels() {
    return kLevels;
}

std::string randomLevelLine(const std::function<int(int, int)>& randInt) {
    const int walls = randInt(4, 15);
    const int target = randInt(1100, 1500);
    std::string text;
    for (int i = 0; i < 100; ++i) {
        const int cell = randInt(1, 6);
        text = "," + std::to_string(cell) + text;
    }
    return "if (level == 3){ newstenaint = " + std::to_string(walls) + "; newscore = " +
           std::to_string(target) + "; b = new int[] { " + text + " }; }";
}

}  // namespace game
