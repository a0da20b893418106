#pragma once

#include <array>
#include <functional>
#include <string>

namespace game {

// One level of the table: the score to reach, how many walls the jet drops and the
// starting board. Board order: b[10 * i + j] is the tile at column j (0 = left) and
// row i (0 = bottom); every cell holds a tile kind 1 to 5.
struct LevelRecord {
    int newscore;
    int newstenaint;
    std::array<int, 100> b;
};

constexpr int kLevelCount = 375;

// The record of `level`. Levels past the last one replay the last board (376, 1000, ...
// all give level 375). The stored level never drops below 1; should a level of 0 or
// less arrive anyway, level 1's record is returned so callers always get a valid board.
const LevelRecord& levelRecord(int level);

// The whole table, level 1 first.
const std::array<LevelRecord, kLevelCount>& allLevels();

// The development generator's debug-log line for one random level. `randInt(lo, hi)`
// returns an int in the half-open range [lo, hi). Draws, in this order: walls in
// [4, 15), target in [1100, 1500), then 100 cells in [1, 6); each cell's text is put in
// front of the list with a leading comma, so the list runs from the last cell drawn
// to the first. The level number in the line is always 3.
std::string randomLevelLine(const std::function<int(int, int)>& randInt);

}  // namespace game
