#include <gtest/gtest.h>

#include <algorithm>

#include <random>

#include "app/bot/board_model.h"
#include "app/bot/level_view.h"
#include "app/bot_runner.h"
#include "app/pointer_actions.h"
#include "app/temp_folder.h"
#include "engine/base/store.h"
#include "tests/game/play/play_fixture.h"

namespace {

using bot::Board;
using bot::Cell;

// Rows top first; "." for no tile.
Board board(std::vector<std::string> rows) {
    for (auto& r : rows)
        for (char& c : r)
            if (c == '.') c = '9';
    return Board::fromRows(rows);
}

const std::vector<std::string> kEmptyRows(10, "9 9 9 9 9 9 9 9 9 9");

TEST(BoardModel, MarkingPassesFollowTheFrameTime) {
    EXPECT_EQ(bot::markingPasses(1.0f / 60), 12);  // 12 frames of 1/60 s add up to no more than 0.2 s
    EXPECT_EQ(bot::markingPasses(1.0f / 30), 6);
    EXPECT_EQ(bot::markingPasses(0.25f), 0);
}

TEST(BoardModel, TheMarkingSpreadsRightAndUpInOnePassLeftAndDownOneCellAPass) {
    // The worked example of the level play: (2,2) (3,2) (4,2) and (2,3) of kind 4, (3,2) pressed.
    std::vector<std::string> rows = kEmptyRows;
    rows[9 - 2] = "1 2 4 4 4 2 3 1 2 3";
    rows[9 - 3] = "2 1 4 1 2 1 2 3 1 2";
    Board b = board(rows);
    EXPECT_EQ(bot::markedBy(b, {3, 2}, 1).size(), 3u);  // (2,3) waits for the second pass
    EXPECT_EQ(bot::markedBy(b, {3, 2}, 2).size(), 4u);
    EXPECT_EQ(bot::markedBy(b, {2, 2}, 1).size(), 4u);  // from the left end: all in one pass
    EXPECT_TRUE(bot::markedBy(b, {0, 2}, 12).empty());  // a lone tile
    EXPECT_TRUE(bot::markedBy(b, {0, 9}, 12).empty());  // no tile

    // A column of four pressed at its top: one step down a pass.
    std::vector<std::string> column = kEmptyRows;
    for (int y = 0; y < 4; ++y) column[size_t(9 - y)] = "9 9 9 9 9 9 9 9 2 1";
    Board c = board(column);
    EXPECT_EQ(bot::markedBy(c, {9, 3}, 1).size(), 2u);
    EXPECT_EQ(bot::markedBy(c, {9, 3}, 2).size(), 3u);
    EXPECT_EQ(bot::markedBy(c, {9, 3}, 3).size(), 4u);
    EXPECT_EQ(bot::markedBy(c, {9, 0}, 1).size(), 4u);
    // moves() presses each group where one pass reaches it all.
    for (const bot::Move& m : bot::moves(c, 1)) EXPECT_EQ(m.marked, 4);
}

TEST(BoardModel, APressScoresFallsAndClosesEmptyColumns) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        Cell press;
        int points;
        std::vector<std::string> after;  // the two bottom rows, bottom last
    };
    std::vector<Case> cases = {
        {"a pair in row 0; the tile above falls",
         {"1 2 1 2 1 2 1 2 3 4", "3 3 2 1 2 1 2 1 2 1"},
         {0, 0},
         20,
         {"9 9 1 2 1 2 1 2 3 4", "1 2 2 1 2 1 2 1 2 1"}},
        {"an emptied column closes: everything left of it moves one column right",
         {"9 9 9 9 9 9 9 9 9 9", "1 2 3 4 4 1 2 3 1 2"},
         {3, 0},
         20,
         {"9 9 9 9 9 9 9 9 9 9", "9 9 1 2 3 1 2 3 1 2"}},
        {"a group of nine scores 45 a tile",
         {"9 9 9 9 9 9 9 9 9 9", "5 5 5 5 5 5 5 5 5 1"},
         {0, 0},
         405,
         {"9 9 9 9 9 9 9 9 9 9", "9 9 9 9 9 9 9 9 9 1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows(8, "9 9 9 9 9 9 9 9 9 9");
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        int score = 0;
        Board after = bot::play(board(rows), {c.press}, 12, &score);
        EXPECT_EQ(score, c.points) << c.what;
        std::vector<std::string> got = after.rows();
        EXPECT_EQ(std::vector<std::string>(got.end() - 2, got.end()), c.after) << c.what;
    }
    EXPECT_EQ(bot::groupPoints(2), 20);
    EXPECT_EQ(bot::groupPoints(8), 320);
    EXPECT_EQ(bot::groupPoints(10), 450);
}

TEST(BoardModel, TheSearchFindsAWayWhereTheGreedyPressFallsShort) {
    // "2 1 1 2 2 3 3 3 2": the 3s first (45) leave "2 1 1 2 2 2". Pressing the largest group
    // again (the 2s, 45) then the 1s (20) makes 110; the 1s first join four 2s (80): 145.
    std::vector<std::string> rows = kEmptyRows;
    rows[9] = "9 2 1 1 2 2 3 3 3 2";
    Board b = board(rows);
    bot::Plan plan = bot::search(b, 0, 145, 12, {8});
    EXPECT_TRUE(plan.reachesTarget);
    ASSERT_EQ(plan.moves.size(), 3u);
    int score = 0;
    Board now = b;
    for (const auto& m : plan.moves) now = bot::play(now, m, 12, &score);
    EXPECT_EQ(score, 145);
    EXPECT_EQ(plan.score, 145);
    bot::Plan beyond = bot::search(b, 0, 146, 12, {8, 64});
    EXPECT_FALSE(beyond.reachesTarget);
    EXPECT_EQ(beyond.score, 145);  // the best it found
}

// The model against the real game: every press the bot makes through the pointer leaves the
// board the model foresaw (a replan would show a difference), and the level is passed.
TEST(Bot, PlaysALevelThroughThePointerAsTheModelForesaw) {
    for (int level : {1, 375}) {
        app::BotOptions o;
        o.runtime.seed = 3;
        app::BotLevelResult r = app::playLevel(level, o);
        EXPECT_EQ(r.outcome, "passed") << level << " " << r.why;
        EXPECT_GE(r.score, r.target);
        EXPECT_EQ(r.target, level == 1 ? 1152 : 1468);
        EXPECT_EQ(r.replans, 0) << level;
        EXPECT_TRUE(r.searchReaches);
        EXPECT_GT(r.presses, 2);
    }
}

// The model against the game on presses the bot would not make: random levels, each pressed on
// random cells (lone tiles, walls and stones included), as long as the level runs. After every
// press the settled board and the score are what the model foresaw.
TEST(BoardModel, ForeseesTheGameOnRandomPressesOfRandomLevels) {
    std::mt19937 pick(19);
    int compared = 0;
    for (int round = 0; round < 6; ++round) {
        const int level = 4 + int(pick() % 371);
        app::TempFolder folder("quellivox-model");
        engine::RuntimeOptions ro;
        ro.headless = true;
        ro.dataDir = folder.path();
        ro.seed = pick();
        engine::Runtime rt(ro);
        rt.engine().setLogSink([](const std::string&) {});
        rt.store().setInt("LEVEL", level);
        rt.loadScene("Game");
        app::LevelView v(rt.engine());
        ASSERT_TRUE(v.complete());
        const int passes = bot::markingPasses(rt.frameTime());
        auto settle = [&] {
            for (int f = 0; f < 1200; ++f) {
                if (v.settled() || v.failed() || v.score() >= v.target()) return;
                rt.step();
            }
            FAIL() << "level " << level << ": the board did not settle";
        };
        settle();
        for (int press = 0; press < 30 && !v.failed() && v.score() < v.target(); ++press) {
            const bot::Board before = v.board();
            std::vector<bot::Cell> tiles;
            for (int x = 0; x < bot::kColumns; ++x)
                for (int y = 0; y < bot::kRows; ++y)
                    if (before.at(x, y)) tiles.push_back({x, y});
            if (tiles.empty()) break;
            const bot::Cell cell = tiles[pick() % tiles.size()];
            int score = v.score();
            const bot::Board expected = bot::play(before, {cell, 0, 0}, passes, &score);
            app::clickAt(rt, app::pressPoint(*(*v.cells)(cell.x, cell.y)));
            settle();
            if (score >= v.target()) break;  // the pass turns the tiles into coins
            EXPECT_EQ(v.score(), score) << "level " << level << ", press " << press << " on (" << cell.x << ", " << cell.y << ")";
            EXPECT_EQ(v.board().rows(), expected.rows())
                << "level " << level << ", press " << press << " on (" << cell.x << ", " << cell.y << ")";
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

// With --boosters each of the five boosters is used once, through the pointer, before the search
// plays on from whatever board they leave.
TEST(Bot, UsesEachBoosterOnceWhenAsked) {
    app::BotOptions o;
    o.boosters = true;
    app::BotLevelResult r = app::playLevel(2, o);
    EXPECT_EQ(r.outcome, "passed") << r.why;
    EXPECT_EQ(r.boostersUsed, 5);
    EXPECT_TRUE(r.boostersMissed.empty()) << r.boostersMissed.front();
}

}  // namespace
