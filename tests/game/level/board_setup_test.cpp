// Entering a level: the stored keys, the board built from the level table, the tiles settling onto
// their cells, the record lookup past the last level and the alternative tile pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/body.h"
#include "engine/base/store.h"
#include "tests/game/level/level_scene.h"

namespace {

using leveltest::sprite;
using qvtest::LevelFixture;

// Levels count from 1 and the table from 0, so level 375 is entry 374. There is no range check, so
// callers must pass a level that has a record: 0 would wrap to a huge index.
const game::LevelRecord& record(int level) { return game::allLevels()[size_t(level - 1)]; }

TEST(BoardSetUp, NewStoreBuildsLevelOneAndStoresTheDefaults) {
    LevelFixture lv;  // nothing stored: a fresh install
    game::GameScript& gs = lv.gs();

    EXPECT_EQ(gs.level, 1);
    EXPECT_EQ(gs.money, 0);
    EXPECT_EQ(gs.k, 100);
    // The two literal names tie the board to known values. The loop below takes its expected
    // values from the same table the scene loads, so it would not notice a change in the table
    // itself.
    EXPECT_EQ(lv.name(0, 0), "1");
    EXPECT_EQ(lv.name(9, 0), "2");
    const game::LevelRecord& one = record(1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
            ASSERT_NE(lv.cell(x, y), nullptr);
            ASSERT_NE(lv.tile(x, y), nullptr);
            EXPECT_EQ(lv.name(x, y), lv.tile(x, y)->name);
            // The record lists the board row by row, ten entries a row: cell (3, 2) is entry 23.
            EXPECT_EQ(lv.name(x, y), std::to_string(one.b[size_t(10 * y + x)]));
            EXPECT_EQ(gs.c(x, y), 1.0f);
            // Cells at their resting places, tiles 75 units apart above them, all under the canvas.
            EXPECT_EQ(lv.cell(x, y)->parent(), gs.canvas);
            EXPECT_EQ(lv.tile(x, y)->parent(), gs.canvas);
            // Both positions are local to the canvas. Cell (9, 9) rests at (655, 863) and its tile
            // starts at y 1175. A tile starts 240 + 8 * y units above its cell, so row 0 has 240
            // units to fall and row 9 has 312.
            const engine::Vec3 cp = lv.cell(x, y)->localPosition(), tp = lv.tile(x, y)->localPosition();
            EXPECT_FLOAT_EQ(cp.x, 65.0f * float(x) + 70.0f);
            EXPECT_FLOAT_EQ(cp.y, 67.0f * float(y) + 260.0f);
            EXPECT_FLOAT_EQ(cp.z, -1.0f);
            EXPECT_FLOAT_EQ(tp.x, 65.0f * float(x) + 70.0f);
            EXPECT_FLOAT_EQ(tp.y, 75.0f * float(y) + 500.0f);
            EXPECT_FLOAT_EQ(tp.z, 100.0f);
            EXPECT_EQ(gs.pstena(x, y), 0);
            // Every tile starts right of world x -4, so every one falls at half gravity.
            auto* body = lv.tile(x, y)->get<engine::Body>();
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->gravityScale, 0.5f);
        }

    EXPECT_NEAR(gs.ww, 0.65f, 1e-4f) << "one column in world units";

    EXPECT_EQ(lv.h.store().getInt("LEVEL"), 1);
    EXPECT_EQ(lv.h.store().getInt("MONEY"), 0);
    EXPECT_EQ(lv.h.store().getInt("RECORD"), 0);
    // A second store reads the file again, which shows that the defaults were written out and are
    // not just held in the scene's own store.
    engine::Store onDisk;
    onDisk.open(lv.h.dataDir() + "/player-state.json");
    // MONEY and RECORD are stored as 0, so the presence of each key is checked apart from its
    // value.
    for (const char* key : {"LEVEL", "MONEY", "RECORD"}) EXPECT_TRUE(onDisk.has(key)) << key;
    EXPECT_EQ(onDisk.getInt("LEVEL"), 1);
    EXPECT_EQ(onDisk.getInt("MONEY"), 0);
    EXPECT_EQ(onDisk.getInt("RECORD"), 0);

    // The tiles are dropped 75 canvas units apart and come to rest on the cells, 67 apart.
    lv.h.seconds(3);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // World positions are compared here because a moving tile is judged by where it ends
            // up. The tolerance of 0.1 is well under the 0.65 between columns, so a tile that
            // settled in a neighbouring column would fail.
            engine::Vec3 t = lv.tile(x, y)->position(), c = lv.cell(x, y)->position();
            EXPECT_LT(std::fabs(t.x - c.x), 0.1f) << "tile " << x << "," << y;
            EXPECT_LT(std::fabs(t.y - c.y), 0.1f) << "tile " << x << "," << y;
        }
}

// The stored values differ from a new store's 1, 0 and 0, so a start that wrote its defaults over
// them would show up here. The score to reach, 1245, is not stored: it comes from the third record
// of the level table.
TEST(BoardSetUp, StoredLevelAndCoinsAreReadNotOverwritten) {
    LevelFixture lv({.ints = {{"LEVEL", 3}, {"MONEY", 41}, {"RECORD", 900}}});
    EXPECT_EQ(lv.gs().level, 3);
    EXPECT_EQ(lv.gs().money, 41);
    EXPECT_EQ(lv.ss().recordint, 900);
    EXPECT_EQ(lv.h.store().getInt("MONEY"), 41);
    EXPECT_EQ(lv.h.store().getInt("RECORD"), 900);
    EXPECT_EQ(lv.ls().newscore, 1245);
}

// The record's board, row 0 first, as the cell names must show it.
std::vector<std::string> boardNames(const game::LevelRecord& r) {
    std::vector<std::string> rows;
    // y runs downwards, so the first string is row 9 and the last is row 0, and the list reads as
    // the board looks on the screen. The order must match that of lv.board(), because the two
    // lists are compared whole.
    for (int y = 9; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 10; ++x) row += (x ? " " : "") + std::to_string(r.b[size_t(10 * y + x)]);
        rows.push_back(row);
    }
    return rows;
}

// A level past the last replays the last record, on the scene's own loading path.
TEST(LevelTable, LevelsPastTheLastLoadTheLastRecordInTheScene) {
    const game::LevelRecord& last = record(375);
    ASSERT_EQ(last.newscore, 1468);
    ASSERT_EQ(last.newstenaint, 9);
    for (int level : {375, 376, 1000}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelFixture lv({.ints = {{"LEVEL", level}}});
        EXPECT_EQ(lv.ls().newscore, 1468);
        EXPECT_EQ(lv.ls().newstenaint, 9);
        EXPECT_EQ(lv.board(), boardNames(last));
        EXPECT_EQ(leveltest::text(lv.h, "newscoretext"), "1468");
        EXPECT_EQ(leveltest::text(lv.h, "leveltextstart"), "Level 375") << "the number shown stays within the table";
    }
}

// Calls LevelsGame directly on a running scene. Levels 1 to 375 take their own record, higher ones
// take record 375, and zero or a negative level leaves all three fields untouched.
TEST(LevelTable, LevelsGameLookupRules) {
    LevelFixture lv;
    game::LevelsScript& ls = lv.ls();
    struct Case {
        int level;
        int recordOf;  // 0: the fields keep what they held
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {374, 374}, {375, 375}, {376, 375}, {1000, 375}, {0, 0}, {-7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("LevelsGame(" + std::to_string(c.level) + ")");
        // The fields are filled with marker values before each call. Without them, a call that did
        // nothing could pass on what the case before had left.
        ls.newscore = -1;
        ls.newstenaint = -2;
        ls.b.assign(3, 9);
        ls.LevelsGame(c.level);
        if (c.recordOf == 0) {
            EXPECT_EQ(ls.newscore, -1);
            EXPECT_EQ(ls.newstenaint, -2);
            EXPECT_EQ(ls.b, std::vector<int>(3, 9));
            // The case must end here: record(0) would read outside the table.
            continue;
        }
        const game::LevelRecord& r = record(c.recordOf);
        EXPECT_EQ(ls.newscore, r.newscore);
        EXPECT_EQ(ls.newstenaint, r.newstenaint);
        EXPECT_EQ(ls.b, std::vector<int>(r.b.begin(), r.b.end()));
    }
}

// Which kind shows which alternative picture, by the level number modulo 7; the booster bar's
// picture of that kind follows. f = 1 changes nothing.
TEST(LevelTable, AlternativePicturesFollowTheLevelModuloSeven) {
    struct Case {
        int f;
        int kind;    // 0: none
        int sprite;  // entry of LevelsScript::sprite
        int bar;     // entry of ChoiceScript::gbj
    };
    const Case cases[] = {{0, 4, 6, 3}, {1, 0, 0, 0}, {2, 1, 6, 0}, {3, 2, 9, 1},
                          {4, 3, 8, 2}, {5, 4, 5, 3}, {6, 5, 7, 4}};
    for (const Case& c : cases) {
        // Level 0 has no record, so index 0 is reached through level 7, as 7 modulo 7 is 0. The
        // other indexes use the level of the same number.
        const int level = c.f == 0 ? 7 : c.f;
        SCOPED_TRACE("f " + std::to_string(c.f) + " (level " + std::to_string(level) + ")");
        LevelFixture lv({.ints = {{"LEVEL", level}}});
        EXPECT_EQ(lv.gs().m, float(c.f));
        int logged = 0, recorded = 0;
        for (const auto& ev : lv.h.engine().events()) {
            // The same number is looked for under two kinds of event: it must not appear as "log"
            // and must appear exactly once as "debug".
            if (ev.kind == "log" && ev.detail == std::to_string(c.f)) ++logged;
            if (ev.kind == "debug" && ev.detail == std::to_string(c.f)) ++recorded;
        }
        EXPECT_EQ(logged, 0) << "a level's start prints no stray line of its picture index";
        EXPECT_EQ(recorded, 1) << "the picture index is in the run's record";

        game::LevelsScript& ls = lv.ls();
        const std::string alt = c.kind ? ls.sprite[size_t(c.sprite)] : "";
        int changed = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                engine::Object* t = lv.tile(x, y);
                const int kind = std::stoi(t->name);
                const std::string want = kind == c.kind ? alt : "tiles/kind" + t->name;
                EXPECT_EQ(sprite(t), want) << "tile " << x << "," << y << " of kind " << kind;
                changed += kind == c.kind;
            }
        if (c.kind) {
            // Without this check a board that held no tile of the changing kind would pass the
            // loop above without showing an alternative picture at all.
            EXPECT_GT(changed, 0) << "the level has tiles of the changing kind";
        }
        game::ChoiceScript& cs = lv.cs();
        ASSERT_EQ(cs.gbj.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            // Bar picture i belongs to kind i + 1, so for index 2 kind 1 changes entry 0. The test
            // of c.kind is needed for index 1, whose bar entry is also 0 although nothing changes.
            const std::string want = c.kind && i == c.bar ? alt : "tiles/kind" + std::to_string(i + 1);
            EXPECT_EQ(sprite(cs.gbj[size_t(i)]), want) << "booster bar picture " << i;
        }
    }
}

// LevelGems on its own: only the listed pairs change a picture; every other pair leaves both alone.
TEST(LevelTable, LevelGemsChangesOnlyTheListedPairs) {
    LevelFixture lv({.ints = {{"LEVEL", 1}}});
    game::LevelsScript& ls = lv.ls();
    game::ChoiceScript& cs = lv.cs();
    // Indexed by f. The 0 at f 1 matches no kind, as a runs from 1 to 5, and kind 4 is listed
    // twice, for f 0 and f 5.
    const int kindOf[7] = {4, 0, 1, 2, 3, 4, 5};
    for (int f = 0; f <= 6; ++f)
        for (int a = 1; a <= 5; ++a) {
            SCOPED_TRACE("f " + std::to_string(f) + ", kind " + std::to_string(a));
            // All bar pictures are reset for each pair, since a change made by an earlier pair
            // would otherwise be counted again.
            for (int i = 0; i < 5; ++i) cs.gbj[size_t(i)]->get<engine::Image>()->sprite = "before";
            // The call works on a fresh copy of the kind's template, so neither the template nor
            // the board's tiles carry a picture over to the next pair.
            engine::Object* tile = lv.h.engine().instantiate(lv.gs().gemsobj2[size_t(a - 1)]);
            tile->get<engine::Image>()->sprite = "before";
            ls.LevelGems(tile, float(f), a);
            const bool listed = kindOf[f] == a;
            EXPECT_EQ(sprite(tile) != "before", listed);
            int barChanged = 0;
            for (int i = 0; i < 5; ++i) barChanged += sprite(cs.gbj[size_t(i)]) != "before";
            EXPECT_EQ(barChanged, listed ? 1 : 0);
            if (listed) {
                EXPECT_EQ(sprite(cs.gbj[size_t(a - 1)]), sprite(tile));
            }
            lv.h.engine().destroy(tile);
        }
}

}  // namespace
