// The wall drop: the interval between walls, where walls may land, their growth, their break when
// their cell empties, and the hand hint shown after the jet's pass.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/level/level_scene.h"

namespace {

using leveltest::framesToExceed;
using leveltest::levelOptions;
using leveltest::walls;
using qvtest::LevelFixture;

// Level numbers start at 1 while the table starts at 0, hence i + 1; 0 is no level number, so it
// can mean that no level has n walls.
int firstLevelWithWalls(int n) {
    const auto& all = game::allLevels();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].newstenaint == n) return int(i) + 1;
    return 0;
}

// The count is checked first because walls drop one at a time: early on, those already made may
// all have landed while others are still to come.
bool allLanded(qvtest::Harness& h, size_t count) {
    auto ws = walls(h);
    if (ws.size() != count) return false;
    for (auto* w : ws)
        if (!w->prbool) return false;
    return true;
}

TEST(Walls, DropIntervalIsOneAndAHalfSecondsOverTheWallCount) {
    const int fourteen = firstLevelWithWalls(14);
    ASSERT_GT(fourteen, 0) << "the table has a level with 14 walls";
    for (int level : {1, fourteen}) {
        const int count = game::allLevels()[size_t(level - 1)].newstenaint;
        SCOPED_TRACE("level " + std::to_string(level) + " with " + std::to_string(count) + " walls");
        LevelFixture lv({.ints = {{"LEVEL", level}}});
        const float dt = leveltest::frameTime(lv.h);
        // With 14 walls this is about 0.107 s, so the whole drop spans about 1.5 s whatever the
        // count.
        EXPECT_FLOAT_EQ(lv.nss().timernewobj, 1.5f / float(count));
        ASSERT_TRUE(lv.until([&] { return lv.nss().startnewstena; }));
        const long long start = lv.h.engine().frameCount();
        const long long soundsBefore = leveltest::soundsPlayed(lv.h, "stenasound");
        std::vector<long long> made;
        engine::Object* jet = lv.h.find("zImage");
        const float jetStep = lv.nss().speed * lv.h.engine().fixedDeltaTime();
        std::set<engine::Object*> seen;
        while (int(made.size()) < count && lv.h.engine().frameCount() < start + 600) {
            lv.h.frames(1);
            // A wall stays in the list on later frames; insert reports true only the first time,
            // so each wall records one frame number, that of its first appearance.
            for (auto* w : walls(lv.h))
                if (seen.insert(w->object()).second) {
                    made.push_back(lv.h.engine().frameCount());
                    EXPECT_EQ(w->object()->name, "newstena");
                    // Dropped where the jet was before its step of this frame.
                    EXPECT_NEAR(w->object()->position().x, jet->position().x - jetStep, 1e-4f);
                    EXPECT_NEAR(w->object()->position().y, jet->position().y, 1e-4f);
                    EXPECT_EQ(w->object()->parent(), lv.nss().canvas);
                }
        }
        ASSERT_EQ(int(made.size()), count);
        // Whole frames until the timer passes the interval: at 60 frames a second 0.107 s is about
        // 6.4 frames, so 14 walls come 7 frames apart.
        const int gap = framesToExceed(lv.nss().timernewobj, dt);
        // The drop's timer already runs in the frame in which the start panel lets it begin.
        EXPECT_EQ(made[0] - start, gap - 1);
        // Equal gaps show that the timer restarts from zero at each drop; carrying the surplus
        // over would make some gaps 6 frames instead of 7.
        for (size_t i = 1; i < made.size(); ++i) EXPECT_EQ(made[i] - made[i - 1], gap) << "wall " << i;
        EXPECT_EQ(lv.ls().newstenaint, 0);
        EXPECT_EQ(leveltest::soundsPlayed(lv.h, "stenasound") - soundsBefore, count) << "one drop sound a wall";
        // Longer than the interval for any count, since even a single wall would give 1.5 s, so an
        // extra drop would have shown by now.
        lv.h.seconds(2);
        EXPECT_EQ(int(walls(lv.h).size()), count) << "no wall after the last";
    }
}

TEST(Walls, LandOnDistinctCellsAwayFromTheEdges) {
    const int fourteen = firstLevelWithWalls(14);
    // Pairs of level and seed: a fixed seed makes a failing layout repeatable, and several seeds
    // on one level can try different landing cells.
    const std::pair<int, uint64_t> runs[] = {{1, 1}, {1, 2}, {1, 3}, {375, 4}, {375, 5}, {fourteen, 6}, {fourteen, 7}};
    for (auto [level, seed] : runs) {
        const size_t count = size_t(game::allLevels()[size_t(level - 1)].newstenaint);
        SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
        LevelFixture lv({.seed = seed, .ints = {{"LEVEL", level}}});
        ASSERT_TRUE(lv.until([&] { return allLanded(lv.h, count); }, 3000)) << "the walls never all landed";
        std::set<std::pair<int, int>> cells;
        for (auto* w : walls(lv.h)) {
            // Column 0 is allowed: on the 10 by 10 board the walls keep clear of column 9 and of
            // rows 0, 8 and 9.
            EXPECT_GE(w->a, 0);
            EXPECT_LE(w->a, 8);
            EXPECT_GE(w->b, 1);
            EXPECT_LE(w->b, 7);
            EXPECT_TRUE(cells.insert({w->a, w->b}).second) << "two walls on " << w->a << "," << w->b;
            EXPECT_EQ(w->endMarker, lv.cell(w->a, w->b));
            const engine::Vec3 d = w->object()->position() - lv.cell(w->a, w->b)->position();
            EXPECT_LT(d.sqrMagnitude(), 1e-10f) << "the wall stands on its cell";
        }
        // Two walls sharing a cell would leave this sum one short of the wall count, even if the
        // grid matched the set of cells.
        int claimed = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                EXPECT_EQ(lv.gs().pstena(x, y), cells.count({x, y}) ? 1 : 0) << "pstena " << x << "," << y;
                claimed += lv.gs().pstena(x, y);
            }
        EXPECT_EQ(size_t(claimed), count);
    }
}

// The scale gains 0.03 a frame from 0: frame 21 reaches 0.63, frame 22 reaches 0.66, and growth
// ends there. x and y grow together while z stays 1.
TEST(Walls, GrowsToTwoThirdsInTwentyTwoFrames) {
    LevelFixture lv;
    ASSERT_TRUE(lv.until([&] { return !walls(lv.h).empty(); }));
    game::StenaScript* w = walls(lv.h).front();
    EXPECT_EQ(w->object()->localScale().x, 0.0f);
    std::vector<float> scales;
    for (int i = 0; i < 40; ++i) {
        lv.h.frames(1);
        scales.push_back(w->object()->localScale().x);
        EXPECT_EQ(w->object()->localScale().y, scales.back());
        EXPECT_EQ(w->object()->localScale().z, 1.0f);
    }
    for (int i = 0; i < 22; ++i) EXPECT_NEAR(scales[size_t(i)], 0.03f * float(i + 1), 1e-5f) << "frame " << i + 1;
    // Exact equality with the last growth frame, not with 0.66: the sum of single-precision steps
    // may be slightly off 0.66, but it must not move again.
    for (size_t i = 22; i < scales.size(); ++i) EXPECT_EQ(scales[i], scales[21]) << "frame " << i + 1;
    EXPECT_NEAR(scales[21], 0.66f, 1e-5f);
}

TEST(Walls, BreakHalfASecondAfterTheirCellEmpties) {
    struct Case {
        const char* name;
        bool breaks;
    };
    // Renaming a cell by hand takes the place of emptying it in play. Three names must set off the
    // half-second delay; 8 and 6 are controls under which the wall has to stay.
    const Case cases[] = {{"9", true}, {"0", true}, {"null", true}, {"8", false}, {"6", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cell named \"") + c.name + "\"");
        LevelFixture lv;
        ASSERT_TRUE(lv.until([&] { return allLanded(lv.h, 2); }, 3000));
        lv.untilPlayable();
        game::StenaScript* w = walls(lv.h).front();
        engine::Object* wall = w->object();
        const engine::Vec3 at = wall->position();
        // An emptied cell takes the cell above's name in the next frame unless that one is empty too.
        const int top = std::string(c.name) == "9" ? 9 : w->b;
        // For a wall in row 3, the name 9 goes on rows 3 to 9 so that nothing above can refill the
        // cell; the other names go on row 3 alone.
        for (int y = w->b; y <= top; ++y) lv.cell(w->a, y)->name = c.name;

        const float dt = leveltest::frameTime(lv.h);
        const int k = framesToExceed(0.5f, dt);
        if (!c.breaks) {
            lv.h.seconds(2);
            EXPECT_TRUE(wall->alive());
            EXPECT_TRUE(w->prbool);
            continue;
        }
        // Stopping one frame short and then running one more pins the break to exactly frame k.
        lv.h.frames(k - 1);
        ASSERT_TRUE(wall->alive()) << "broke before half a second";
        // The name must have lasted the whole wait; a refilled cell would make the timing below
        // meaningless.
        EXPECT_EQ(lv.name(w->a, w->b), c.name);
        EXPECT_EQ(leveltest::countNamed(lv.h, "newstenaanim"), 0);
        lv.h.frames(1);
        EXPECT_FALSE(wall->alive());
        engine::Object* effect = lv.h.find("newstenaanim");
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(leveltest::countNamed(lv.h, "newstenaanim"), 1);
        EXPECT_LT((effect->position() - at).sqrMagnitude(), 1e-10f) << "the effect shows where the wall stood";
        EXPECT_EQ(effect->parent(), lv.nss().canvas);
        EXPECT_EQ(leveltest::soundsPlayed(lv.h, "stenabreak", lv.h.engine().frameCount()), 1);
        const double made = lv.h.engine().time();
        int frames = 0;
        while (effect->alive() && frames < 200) {
            lv.h.frames(1);
            ++frames;
        }
        const double lived = lv.h.engine().time() - made;
        EXPECT_GE(lived, 1.0 - 1e-6);
        EXPECT_LT(lived, 1.0 + dt) << "the effect is removed in the first frame a second after it was made";
        EXPECT_EQ(walls(lv.h).size(), 1u) << "the other wall stands";
    }
}

TEST(Hint, ShownAfterTheJetsPassInTheStoredLanguage) {
    struct Case {
        const char* lang;
        const char* text;
    };
    // The last row shows that the match is case-sensitive: fr is not FR and falls back to English.
    const Case cases[] = {{"RU", "Обменивайте накопленные монеты на бустеры"},
                          {"DE", "Tausche gesammelte Münzen gegen Booster"},
                          {"FR", "Échangez les pièces accumulées contre des boosters"},
                          {"EN", "Exchange accumulated coins for boosters"},
                          {"fr", "Exchange accumulated coins for boosters"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LANG ") + c.lang);
        LevelFixture lv(levelOptions(1, c.lang));
        engine::Object* hand = lv.h.engine().findIncludingInactive("handimg");
        ASSERT_NE(hand, nullptr);
        // Checked before each frame, so the hint may not flash up early; it has to be there once
        // zstop is set.
        while (!lv.gs().zstop && lv.h.engine().frameCount() < 1500) {
            ASSERT_FALSE(hand->activeSelf()) << "hint before the jet's pass, frame " << lv.h.engine().frameCount();
            lv.h.frames(1);
        }
        EXPECT_TRUE(hand->activeSelf());
        EXPECT_EQ(leveltest::text(lv.h, "messengtext"), c.text);
    }
}

TEST(Hint, DismissedOnceItNeverShowsAgain) {
    LevelFixture lv;
    lv.untilPlayable();
    engine::Object* hand = lv.h.engine().findIncludingInactive("handimg");
    ASSERT_TRUE(hand->activeSelf());
    lv.h.press("handimg");
    EXPECT_FALSE(hand->activeSelf());
    // The dismissal is stored, so it outlives the scene: the later run below is given this entry
    // without any press and still shows no hint.
    EXPECT_EQ(lv.h.store().getString("MESSENG"), "NO");

    // The next level scene of the same run, and a later run with the stored answer.
    lv.h.loadScene("Game");
    lv.untilPlayable();
    lv.h.seconds(1);
    EXPECT_FALSE(lv.h.engine().findIncludingInactive("handimg")->activeSelf());

    LevelFixture later(levelOptions(2, "EN", {{"MESSENG", "NO"}}));
    later.untilPlayable();
    EXPECT_FALSE(later.h.engine().findIncludingInactive("handimg")->activeSelf());
}

}  // namespace
