/*
 * Checks the table of level records, where newscore is the target, newstenaint the wall count and
 * b the 100 tiles, and then the text that randomLevelLine writes. Four levels are compared number
 * by number with boards typed in here, while the other table tests hold the levels to ranges,
 * counts and averages. They read records through at(), which indexes allLevels() directly, so the
 * lookup test can compare levelRecord() with something independent of it. The expected statistics
 * are literals, so retuning a single level may mean updating several tests. The generator tests
 * replace chance with ScriptedRandom, which makes both the draws and the text predictable.
 */
#include "game/board/level_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::LevelRecord;
using game::allLevels;
using game::kLevelCount;
using game::levelRecord;

// Board written the way a designer reads it: ten rows, bottom row first, each row
// listing columns 0 to 9.
std::array<int, 100> boardFromRows(const std::array<const char*, 10>& rows) {
    // Starts at zero, which is not a tile kind, so a row with too few numbers leaves zeros behind
    // and shows up as a mismatch.
    std::array<int, 100> b{};
    for (int i = 0; i < 10; ++i) {
        // A fresh stream for each row keeps a missing number from shifting the rows after it. Row
        // 1, column 0 lands at index 10 * 1 + 0 = 10.
        std::istringstream in(rows[static_cast<std::size_t>(i)]);
        for (int j = 0; j < 10; ++j) {
            in >> b[static_cast<std::size_t>(10 * i + j)];
        }
    }
    return b;
}

struct HandMadeLevel {
    int level;
    int target;
    int walls;
    std::array<const char*, 10> rows;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<HandMadeLevel>& handMadeLevels() {
    static const std::vector<HandMadeLevel> levels = {
        {1, 1152, 2,
         {"1 2 4 3 5 4 2 3 3 2", "5 4 1 3 1 1 3 1 3 1", "5 5 3 1 2 4 3 1 4 4", "1 1 4 3 5 3 3 2 1 2",
          "3 3 3 3 4 1 1 5 1 3", "3 1 4 4 4 2 3 1 5 1", "3 3 1 2 3 2 1 2 5 4", "4 4 4 4 5 1 3 1 1 2",
          "2 2 5 2 4 3 2 3 1 2", "3 3 5 4 3 1 4 5 3 1"}},
        {2, 1203, 3,
         {"1 3 1 5 5 3 4 2 1 3", "1 4 1 2 4 1 2 5 4 2", "3 2 4 5 4 3 2 2 2 1", "3 2 3 1 1 1 5 4 4 5",
          "3 2 3 5 2 5 2 5 3 3", "5 2 5 3 2 5 5 5 3 2", "1 4 1 1 2 2 4 3 4 3", "1 3 4 4 5 3 3 2 1 3",
          "3 2 1 1 1 1 3 4 1 1", "1 3 5 3 5 2 5 5 4 1"}},
        {3, 1245, 3,
         {"5 3 5 5 5 3 5 1 3 1", "3 1 5 4 2 5 2 1 3 5", "1 5 3 3 2 1 3 4 4 2", "2 1 2 4 3 2 5 2 4 5",
          "2 3 5 2 2 2 5 3 4 5", "5 3 5 5 1 1 2 1 5 1", "5 1 4 5 2 4 5 5 1 5", "3 5 1 1 5 5 1 5 5 2",
          "5 4 4 2 4 5 5 1 4 5", "2 5 2 3 4 3 3 2 1 2"}},
        {375, 1468, 9,
         {"1 5 4 5 3 4 3 4 4 4", "1 3 5 5 1 5 2 5 4 4", "3 4 3 4 1 5 1 3 2 1", "3 2 2 4 4 1 4 3 3 1",
          "5 2 1 3 3 3 5 1 4 5", "5 2 2 1 2 5 3 5 3 1", "4 4 5 3 3 3 5 4 1 1", "4 1 4 2 1 3 3 1 1 2",
          "5 5 3 1 5 1 1 1 5 1", "5 3 5 1 1 3 2 2 1 4"}},
    };
    return levels;
}

// Easy levels (target under 1100) and showcase levels (target 1500 or more).
const std::set<int> kLowTargetLevels = {11, 23, 26, 32, 36, 39, 48, 57, 59, 66};
// A level whose target is moved across 1100 or 1500 has to be added to or taken out of these
// lists, or the target test fails.
const std::set<int> kHighTargetLevels = {5,   10,  40,  60,  89,  95,  100, 130, 133, 140, 150,
                                         165, 175, 185, 200, 205, 210, 220, 230, 235, 240, 246,
                                         249, 255, 261, 264, 290, 295, 315, 338, 355, 360};

// Level 1 sits at index 0. Nothing is clamped here, unlike in levelRecord(), so the level must lie
// in 1 to kLevelCount.
const LevelRecord& at(int level) {
    return allLevels()[static_cast<std::size_t>(level - 1)];
}

bool sameRecord(const LevelRecord& a, const LevelRecord& b) {
    return a.newscore == b.newscore && a.newstenaint == b.newstenaint && a.b == b.b;
}

TEST(LevelTable, HandMadeLevelsAreExact) {
    for (const HandMadeLevel& h : handMadeLevels()) {
        SCOPED_TRACE("level " + std::to_string(h.level));
        const LevelRecord& r = at(h.level);
        EXPECT_EQ(r.newscore, h.target);
        EXPECT_EQ(r.newstenaint, h.walls);
        EXPECT_EQ(r.b, boardFromRows(h.rows));
    }
    // Bottom-left and bottom-right tiles of the first level.
    EXPECT_EQ(levelRecord(1).b[0], 1);
    // Pins the layout without boardFromRows. With rows stored one after another, index 9 ends the
    // bottom row and holds 2; stored column by column it would be the top of column 0, which holds
    // 3.
    EXPECT_EQ(levelRecord(1).b[9], 2);
    EXPECT_EQ(levelRecord(1).b[10], 5);  // column 0, row 1
}

TEST(LevelTable, LookupClampsToTheTable) {
    const std::vector<std::pair<int, int>> cases = {
        {1, 1}, {2, 2}, {50, 50}, {374, 374}, {375, 375}, {376, 375}, {1000, 375}, {0, 1}, {-7, 1},
    };
    for (const auto& [asked, expected] : cases) {
        SCOPED_TRACE("level " + std::to_string(asked));
        // Addresses are compared, not contents: the lookup must return the table's own element,
        // and an equal copy would not pass.
        EXPECT_EQ(&levelRecord(asked), &at(expected));
    }
    for (int level = 1; level <= kLevelCount; ++level) {
        ASSERT_EQ(&levelRecord(level), &at(level)) << "level " << level;
    }
    // These are the numbers of level 375, the last one, which a too large level falls back to.
    EXPECT_EQ(levelRecord(376).newscore, 1468);
    EXPECT_EQ(levelRecord(376).newstenaint, 9);
}

TEST(LevelTable, TargetsFollowDrawRangeOrHandSetLists) {
    for (int level = 1; level <= kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int t = at(level).newscore;
        if (kLowTargetLevels.count(level) != 0) {
            EXPECT_GE(t, 1000);
            EXPECT_LE(t, 1092);
        } else if (kHighTargetLevels.count(level) != 0) {
            EXPECT_GE(t, 1504);
            EXPECT_LE(t, 1768);
        } else {
            // The last allowed target is 1499 because 1500, the upper argument of the generator's
            // draw, is taken as excluded. The walls (4, 15) and the tiles (1, 6) follow the same
            // pattern.
            EXPECT_GE(t, 1100);
            EXPECT_LE(t, 1499);
        }
    }
}

TEST(LevelTable, WallsFollowDrawRangeExceptRelaxedLevels) {
    int relaxed = 0;
    int lastRelaxed = 0;
    for (int level = 1; level <= kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int w = at(level).newstenaint;
        // Only 2 and 3 count as relaxed. A wall count of 0 or 1 goes to the other branch and fails
        // its lower bound of 4.
        if (w == 2 || w == 3) {
            ++relaxed;
            lastRelaxed = level;
        } else {
            EXPECT_GE(w, 4);
            EXPECT_LE(w, 14);
        }
        if (level <= 10) {
            EXPECT_GE(w, 2);
            EXPECT_LE(w, 4);
        }
    }
    EXPECT_EQ(relaxed, 44);
    // Levels are visited in rising order, so this holds the highest relaxed level: after 267 every
    // level has at least 4 walls.
    EXPECT_LE(lastRelaxed, 267);
}

// Both level ends are inclusive. Means are stored as rounded whole numbers, the walls' one in
// tenths: 67 stands for an average of about 6.7 walls.
struct Band {
    int first, last;
    int targetMin, targetMax, targetMean;
    int wallsMin, wallsMax, wallsMeanTenths;
};

// The minimums start far above any expected value so that the first record replaces them; the
// maximums can start at 0 because targets and walls are positive.
struct Stats {
    int targetMin = 1 << 30, targetMax = 0, wallsMin = 1 << 30, wallsMax = 0;
    long targetSum = 0, wallsSum = 0;
    int count = 0;
};

// The range must hold at least one level, since callers divide the sums by count.
Stats statsOf(int first, int last) {
    Stats s;
    for (int level = first; level <= last; ++level) {
        const LevelRecord& r = at(level);
        s.targetMin = std::min(s.targetMin, r.newscore);
        s.targetMax = std::max(s.targetMax, r.newscore);
        s.wallsMin = std::min(s.wallsMin, r.newstenaint);
        s.wallsMax = std::max(s.wallsMax, r.newstenaint);
        s.targetSum += r.newscore;
        s.wallsSum += r.newstenaint;
        ++s.count;
    }
    return s;
}

TEST(LevelTable, BandsMatchTheirDifficulty) {
    const std::vector<Band> bands = {
        {1, 50, 1000, 1545, 1262, 2, 10, 50},     {51, 100, 1033, 1697, 1278, 2, 10, 60},
        {101, 150, 1102, 1721, 1296, 3, 10, 65},  {151, 200, 1108, 1621, 1290, 3, 10, 64},
        {201, 250, 1107, 1701, 1327, 3, 10, 67},  {251, 300, 1119, 1628, 1332, 3, 14, 80},
        {301, 350, 1104, 1768, 1321, 4, 14, 88},  {351, 375, 1109, 1761, 1348, 5, 14, 100},
    };
    for (const Band& band : bands) {
        SCOPED_TRACE("levels " + std::to_string(band.first) + "-" + std::to_string(band.last));
        const Stats s = statsOf(band.first, band.last);
        EXPECT_EQ(s.targetMin, band.targetMin);
        EXPECT_EQ(s.targetMax, band.targetMax);
        EXPECT_EQ(std::lround(static_cast<double>(s.targetSum) / s.count), band.targetMean);
        EXPECT_EQ(s.wallsMin, band.wallsMin);
        EXPECT_EQ(s.wallsMax, band.wallsMax);
        // Scaling by ten before rounding keeps one decimal: 253 walls over 50 levels is 5.06,
        // which becomes 50.6 and rounds to 51.
        EXPECT_EQ(std::lround(10.0 * static_cast<double>(s.wallsSum) / s.count), band.wallsMeanTenths);
    }
    // The whole table must agree with the bands. Seven bands of 50 levels and one of 25 give (9106
    // * 50 + 1348 * 25) / 375 = 1304, where 9106 is the sum of the first seven target means.
    const Stats all = statsOf(1, kLevelCount);
    EXPECT_EQ(all.targetMin, 1000);
    EXPECT_EQ(all.targetMax, 1768);
    EXPECT_EQ(std::lround(static_cast<double>(all.targetSum) / all.count), 1304);
    EXPECT_EQ(all.wallsMin, 2);
    EXPECT_EQ(all.wallsMax, 14);
}

TEST(LevelTable, EveryBoardHoldsAllKindsInMeasure) {
    for (int level = 1; level <= kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Six counters let a kind from 1 to 5 serve as the index directly; slot 0 stays unused.
        std::array<int, 6> count{};
        for (int kind : at(level).b) {
            // These two must be ASSERT, not EXPECT: they leave the test before a kind outside 1 to
            // 5 could index past the counters.
            ASSERT_GE(kind, 1);
            ASSERT_LE(kind, 5);
            ++count[static_cast<std::size_t>(kind)];
        }
        for (int kind = 1; kind <= 5; ++kind) {
            EXPECT_GE(count[static_cast<std::size_t>(kind)], 9) << "kind " << kind;
            EXPECT_LE(count[static_cast<std::size_t>(kind)], 37) << "kind " << kind;
        }
    }
}

TEST(LevelTable, NoTwoBoardsAlike) {
    std::set<std::array<int, 100>> boards;
    for (const LevelRecord& r : allLevels()) {
        // The set drops a board it already holds, so one repeated board leaves the size below
        // kLevelCount.
        boards.insert(r.b);
    }
    EXPECT_EQ(boards.size(), static_cast<std::size_t>(kLevelCount));
    // The table is not a copy of one record either.
    EXPECT_FALSE(sameRecord(at(1), at(2)));
    EXPECT_FALSE(sameRecord(at(374), at(375)));
}

// Hands out scripted values and records every range asked for.
struct ScriptedRandom {
    std::vector<int> values;
    std::vector<std::pair<int, int>> asked;
    std::size_t next = 0;

    int operator()(int lo, int hi) {
        asked.emplace_back(lo, hi);
        // The bounds do not affect the value returned. The script starts over when it runs out, so
        // surplus draws do not crash but show in the size of asked; values must not be empty.
        return values[next++ % values.size()];
    }
};

TEST(RandomLevelLine, DrawsWallsTargetThenCellsInOrder) {
    ScriptedRandom rnd;
    rnd.values = {7, 1234};
    for (int i = 0; i < 100; ++i) {
        rnd.values.push_back(1 + (i * 3) % 5);  // 1 4 2 5 3 1 4 ...
    }
    // Passed by reference so that the draws are recorded in this rnd, which the checks below read,
    // and not in a copy.
    const std::string line = game::randomLevelLine(std::ref(rnd));

    // One draw for the walls, one for the target and 100 for the cells.
    ASSERT_EQ(rnd.asked.size(), 102u);
    EXPECT_EQ(rnd.asked[0], std::make_pair(4, 15));
    EXPECT_EQ(rnd.asked[1], std::make_pair(1100, 1500));
    for (std::size_t i = 2; i < rnd.asked.size(); ++i) {
        EXPECT_EQ(rnd.asked[i], std::make_pair(1, 6)) << "draw " << i;
    }

    // The list names the cells from the last drawn to the first, each after a comma.
    std::string cells;
    // The script repeats 1 4 2 5 3, which reads differently backwards, so the order is really
    // tested: cell 99 gives 1 + 297 % 5 = 3 and comes first, cell 0 gives 1 and comes last.
    for (int i = 99; i >= 0; --i) {
        cells += "," + std::to_string(1 + (i * 3) % 5);
    }
    EXPECT_EQ(line, "if (level == 3){ newstenaint = 7; newscore = 1234; b = new int[] { " + cells + " }; }");
    // The two ends are also spelled out by hand, so they do not depend on the loop that built
    // cells. The list opens with a comma, before its first number.
    EXPECT_EQ(line.substr(0, 70), "if (level == 3){ newstenaint = 7; newscore = 1234; b = new int[] { ,3,");
    EXPECT_EQ(line.substr(line.size() - 9), ",4,1 }; }");
}

TEST(RandomLevelLine, ExactTextForUniformCells) {
    ScriptedRandom rnd;
    rnd.values = {14, 1499};
    // With all cells equal the order cannot matter, which leaves the fixed wording and the number
    // of cells to be checked. 14 and 1499 are the largest walls and target the table test accepts
    // from the draw.
    rnd.values.insert(rnd.values.end(), 100, 5);
    std::string expected = "if (level == 3){ newstenaint = 14; newscore = 1499; b = new int[] { ";
    for (int i = 0; i < 100; ++i) {
        expected += ",5";
    }
    expected += " }; }";
    EXPECT_EQ(game::randomLevelLine(std::ref(rnd)), expected);
}

}  // namespace
