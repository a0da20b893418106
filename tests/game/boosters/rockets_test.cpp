// The rockets, armed from their icons and launched by a press on a board cell: the tiles they turn
// into "7", their flight and parking, and the group presses they hold off.
#include "tests/game/boosters/booster_fixture.h"

namespace boostertest {
namespace {

class Rockets : public BoosterTest {
protected:
    // Names of every cell, [x][y].
    static std::vector<std::vector<std::string>> names() {
        std::vector<std::vector<std::string>> n(10, std::vector<std::string>(10));
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) n[size_t(x)][size_t(y)] = lv().name(x, y);
        return n;
    }
    static bool anyMarked() {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (lv().name(x, y) == "0" || lv().name(x, y) == "8") return true;
        return false;
    }
};

TEST_F(Rockets, AColumnRocketTurnsAFullColumnThatOnePressClears) {
    craft(Board::withSparePair());
    auto before = names();
    Vec2 icon = at("rocketimg");
    tap("rocketimg");
    EXPECT_TRUE(cs().roketbool);
    EXPECT_NEAR(rocket()->position().x, icon.x - 0.5f, 1e-5f);
    EXPECT_NEAR(rocket()->position().y, icon.y + 0.2f, 1e-5f);
    EXPECT_EQ(stock(1), 3);  // arming takes nothing

    long long f = h().engine().frameCount();
    lv().pressCell(4, 5);
    EXPECT_FALSE(gs().probool);  // the launching press starts no group
    EXPECT_FALSE(anyMarked());
    EXPECT_TRUE(rs().t);
    EXPECT_EQ(stock(1), 2);
    EXPECT_EQ(stockLabel(1)->text, "2");
    EXPECT_EQ(playtest::soundsSince(h().engine(), "roketsound", f), 1);

    ASSERT_TRUE(lv().until([] { return !rs().t; }, 120));
    EXPECT_FALSE(cs().roketbool);
    EXPECT_EQ(rocket()->position().xy(), (Vec2{-5, 0}));
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            if (x == 4) {
                EXPECT_EQ(lv().name(x, y), "7");
                EXPECT_EQ(lv().tile(x, y)->name, "7");
                EXPECT_EQ(lv().tile(x, y)->get<engine::Image>()->sprite, "tiles/rocket");
            } else {
                EXPECT_EQ(lv().name(x, y), before[size_t(x)][size_t(y)]);
            }
        }
    EXPECT_GE(playtest::soundsSince(h().engine(), "rockethitsound", f), 10);

    // One press on any of them clears the whole column: ten tiles at 45 points each.
    lv().pressCell(4, 7);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ss().newscore, 10 * 45);
    EXPECT_EQ(gs().s, 10);
    EXPECT_EQ(mismatchAtRest(), "");
}

TEST_F(Rockets, ASecondPressOnTheIconParksTheArmedRocketAndKeepsItsStock) {
    struct Case {
        const char* icon;
        bool column;
        Vec2 armedOffset, parked;
    };
    for (const Case& c : {Case{"rocketimg", true, {-0.5f, 0.2f}, {-5, 0}}, Case{"rocketleftimg", false, {0, 0.5f}, {-5, 1}}}) {
        SCOPED_TRACE(c.icon);
        reset();
        setStock(c.column ? 1 : 0, 2);
        Object* r = c.column ? rocket() : rocket2();
        bool& armed = c.column ? cs().roketbool : cs().roketbool2;
        Vec2 icon = at(c.icon);
        tap(c.icon);
        ASSERT_TRUE(armed);
        EXPECT_NEAR(r->position().x, icon.x + c.armedOffset.x, 1e-5f);
        EXPECT_NEAR(r->position().y, icon.y + c.armedOffset.y, 1e-5f);
        tap(c.icon);
        EXPECT_FALSE(armed);
        EXPECT_EQ(r->position().xy(), c.parked);
        EXPECT_EQ(stock(c.column ? 1 : 0), 2);
        // Disarmed, a press is a plain group press again and launches nothing.
        Board b = Board::withSparePair();
        b(3, 2) = "5";
        b(4, 2) = "5";
        craft(b);
        lv().pressCell(3, 2);
        EXPECT_TRUE(gs().probool || gs().prov || gs().rr > 0);
        EXPECT_FALSE(rs().t);
        EXPECT_FALSE(rs2().t2);
        EXPECT_EQ(stock(c.column ? 1 : 0), 2);
        EXPECT_TRUE(settle());
    }
}

TEST_F(Rockets, ARowRocketFromAnEmptyCellCrossesAndMarksItsRow) {
    Board b = Board::withSparePair();
    b(4, 9) = "9";  // the top row: nothing falls into it
    craft(b);
    auto before = names();
    tap("rocketleftimg");
    Vec2 cell = cellAt(4, 9);
    lv().pressCell(4, 9);
    EXPECT_FALSE(gs().probool);
    ASSERT_TRUE(rs2().t2);
    EXPECT_EQ(stock(0), 2);
    float y = rocket2()->position().y;
    EXPECT_FLOAT_EQ(y, cell.y);
    // Launched at x -3 it already lies over column 0, which turns in the very next physics step.
    lv().until([] { return lv().name(0, 9) == "7"; }, 3);
    EXPECT_EQ(lv().name(0, 9), "7");
    ASSERT_TRUE(lv().until([] { return !rs2().t2; }, 120));
    EXPECT_FALSE(cs().roketbool2);
    EXPECT_EQ(rocket2()->position().xy(), (Vec2{-5, 1}));
    for (int x = 0; x < 10; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(lv().name(x, 9), x == 4 ? "9" : "7");
        if (x != 4) EXPECT_EQ(lv().tile(x, 9)->get<engine::Image>()->sprite, "tiles/rocket");
        for (int yy = 0; yy < 9; ++yy) EXPECT_EQ(lv().name(x, yy), before[size_t(x)][size_t(yy)]);
    }
    EXPECT_TRUE(settle());
    EXPECT_EQ(mismatchAtRest(), "");
}

TEST_F(Rockets, WithTwoFingersDownAPressLaunchesButStartsNoGroup) {
    Board b = Board::withSparePair();
    b(3, 2) = "5";
    b(4, 2) = "5";
    craft(b);
    tap("rocketleftimg");
    h().touches(2);
    lv().pressCell(3, 2);
    h().engine().clearTouchCount();
    EXPECT_FALSE(gs().probool);
    EXPECT_FALSE(anyMarked());
    EXPECT_TRUE(rs2().t2);
    ASSERT_TRUE(lv().until([] { return !rs2().t2; }, 120));
    for (int x = 0; x < 10; ++x) EXPECT_EQ(lv().name(x, 2), "7") << x;
}

TEST_F(Rockets, ASixBecomesASevenAndASevenIsLeftAlone) {
    Board b = Board::withSparePair();
    b(1, 2) = "6";
    b(2, 2) = "7";
    craft(b);
    lv().tile(2, 2)->get<engine::Image>()->sprite = "tiles/alt6";  // marks the "7" as not touched
    tap("rocketleftimg");
    lv().pressCell(5, 2);
    ASSERT_TRUE(lv().until([] { return !rs2().t2; }, 120));
    EXPECT_EQ(lv().name(1, 2), "7");
    EXPECT_EQ(lv().tile(1, 2)->get<engine::Image>()->sprite, "tiles/rocket");
    EXPECT_EQ(lv().name(2, 2), "7");
    EXPECT_EQ(lv().tile(2, 2)->get<engine::Image>()->sprite, "tiles/alt6");
}

TEST_F(Rockets, GroupPressesWaitWhileTheColumnRocketIsArmedAndFlyingAndOpenInItsFade) {
    Board b = Board::withSparePair();
    b(1, 2) = "5";
    b(2, 2) = "5";
    craft(b);
    tap("rocketimg");
    lv().pressCell(8, 0);  // launches up column 8, away from the pair
    ASSERT_TRUE(rs().t);

    // Flying with the flag set: a press on the pair is held off (and launches nothing new).
    h().frames(10);
    ASSERT_TRUE(cs().roketbool);
    lv().pressCell(1, 2);
    EXPECT_FALSE(gs().probool);
    EXPECT_EQ(lv().name(1, 2), "5");
    EXPECT_EQ(stock(1), 2);

    // Past the top the flag drops and the rocket fades with its flame over eleven frames, still
    // climbing.
    ASSERT_TRUE(lv().until([] { return rocket()->position().y > 1.5f; }, 120));
    Object* flame = h().find("flicker");
    std::vector<float> fade;
    float lastY = rocket()->position().y;
    while (rs().t && fade.size() < 20) {
        h().frames(1);
        if (!rs().t) break;
        fade.push_back(rocket()->get<engine::Image>()->color.a);
        EXPECT_FLOAT_EQ(flame->get<engine::Image>()->color.a, fade.back());
        EXPECT_GT(rocket()->position().y, lastY);
        lastY = rocket()->position().y;
        EXPECT_FALSE(cs().roketbool);
        if (fade.size() == 3) {
            // A group press is taken during the fade.
            lv().pressDown(1, 2);
            EXPECT_TRUE(gs().probool);
            h().up(cellAt(1, 2).x, cellAt(1, 2).y);
        }
    }
    // Opacities 1, 0.9, ... 0.1 (with the press frames in between), then the frame it parks in.
    ASSERT_GE(fade.size(), 8u);
    EXPECT_FLOAT_EQ(fade.front(), 1.0f);
    EXPECT_NEAR(fade.back(), 0.1f, 1e-4f);
    EXPECT_EQ(rocket()->position().xy(), (Vec2{-5, 0}));
    EXPECT_FLOAT_EQ(rocket()->get<engine::Image>()->color.a, 1.0f);
    EXPECT_FLOAT_EQ(flame->get<engine::Image>()->color.a, 1.0f);
    EXPECT_TRUE(settle());
    EXPECT_EQ(ss().newscore, 2 * 10);
}

TEST_F(Rockets, TheFadeTakesElevenFrames) {
    craft(Board::withSparePair());
    tap("rocketimg");
    lv().pressCell(6, 0);
    ASSERT_TRUE(lv().until([] { return rocket()->position().y > 1.5f; }, 120));
    int frames = 0;
    while (rs().t && frames < 30) {
        h().frames(1);
        ++frames;
    }
    // The first frame above the line shows 1, then 0.9 ... 0.1, and the eleventh parks it.
    EXPECT_EQ(frames, 11);
}

}  // namespace
}  // namespace boostertest
