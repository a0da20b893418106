// The turn that follows a press: group marking pass by pass, destruction and points, the stack
// falling into the gap, the fading of destroyed tiles and of their floating score texts.
#include <algorithm>
#include <cmath>
#include <map>

#include "tests/game/play/play_fixture.h"

namespace playtest {
namespace {

using engine::Object;

// Kinds 1 to 5 without two alike side by side (kind = (x + 2y) % 5 + 1), and a spare pair of
// kind 2 at the top right.
Board fiveKinds() {
    Board b;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) b(x, y) = std::to_string((x + 2 * y) % 5 + 1);
    b(9, 9) = "2";  // next to (8, 9) = "2"
    return b;
}

class TurnCycle : public PlayTest {
protected:
    // Floating score texts by their text.
    std::map<std::string, int> texts() {
        std::map<std::string, int> out;
        for (Object* o : h().engine().liveObjects())
            if (o->name == "newscoretextold") ++out[o->get<engine::Label>()->text];
        return out;
    }
    int destroyedTiles() {
        int n = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) n += lv().tile(x, y)->name == "null2";
        return n;
    }
    // Presses the cell and runs frames until the destruction has run (or maxFrames ran out);
    // returns the number of frames after the press frame.
    int pressUntilDestroyed(int x, int y, int maxFrames = 40) {
        int s0 = gs().s;
        lv().pressDown(x, y);
        engine::Vec3 p = lv().cell(x, y)->position();
        int n = 0;
        bool released = false;
        while (gs().s == s0 && (gs().probool || gs().prov) && n < maxFrames) {
            if (!released) {
                h().up(p.x, p.y);
                released = true;
            } else {
                h().frames(1);
            }
            ++n;
        }
        if (!released) h().up(p.x, p.y);
        return n;
    }
    // Every cell holding a kind has a live tile of that kind within 0.1 of it.
    void expectTilesOnTheirCells() {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                const std::string& n = lv().name(x, y);
                if (n == "9" || n == "null") continue;
                bool found = false;
                engine::Vec3 c = lv().cell(x, y)->position();
                for (int tx = 0; tx < 10 && !found; ++tx)
                    for (int ty = 0; ty < 10 && !found; ++ty) {
                        Object* t = lv().tile(tx, ty);
                        engine::Vec3 p = t->position();
                        found = t->activeSelf() && t->name == n && std::fabs(p.x - c.x) < 0.1f && std::fabs(p.y - c.y) < 0.1f;
                    }
                EXPECT_TRUE(found) << "no tile " << n << " on cell (" << x << ", " << y << ")";
            }
    }
};

TEST_F(TurnCycle, WorkedExampleMarksPassByPassAndScoresEighty) {
    Board b = fiveKinds();
    for (auto [x, y] : {std::pair{2, 2}, {3, 2}, {4, 2}, {2, 3}}) b(x, y) = "4";
    craft(b);
    lv().pressDown(3, 2);
    // Pass 1 (the press frame): right and left of (3, 2); (2, 3) waits, (2, 2) was already passed.
    EXPECT_EQ(gs().r, 2);
    EXPECT_EQ(lv().name(4, 2), "0");
    EXPECT_EQ(lv().name(2, 2), "0");
    EXPECT_EQ(lv().name(2, 3), "4");
    engine::Vec3 p = lv().cell(3, 2)->position();
    h().up(p.x, p.y);
    EXPECT_EQ(gs().r, 3);
    EXPECT_EQ(lv().name(2, 3), "0");
    while (gs().probool) h().frames(1);
    EXPECT_EQ(gs().rr, 4);
    EXPECT_EQ(gs().s, 4);
    EXPECT_EQ(destroyedTiles(), 4);
    for (auto [x, y] : {std::pair{2, 2}, {3, 2}, {4, 2}, {2, 3}}) EXPECT_EQ(lv().tile(x, y)->name, "null2");
    EXPECT_EQ(texts(), (std::map<std::string, int>{{"+20", 4}}));
    EXPECT_EQ(ss().newscore, 80);
    h().frames(1);
    EXPECT_EQ(gs().r, 0);  // back to 0 in the first frame after the marking
}

struct Group {
    int size;  // tiles of kind 5 along row 0 from (0, 0); 1 is a lone tile
    int points;
    const char* text;
};

TEST_F(TurnCycle, GroupsScoreFivePointsPerTileOfTheGroupUpToFortyFive) {
    const std::vector<Group> groups = {{1, 0, ""},       {2, 20, "+10"},  {3, 45, "+15"},  {4, 80, "+20"},
                                       {5, 125, "+25"},  {6, 180, "+30"}, {7, 245, "+35"}, {8, 320, "+40"},
                                       {9, 405, "+45"},  {10, 450, "+45"}};
    for (const Group& g : groups) {
        SCOPED_TRACE(g.size);
        restore();
        Board b = Board::withSparePair();
        for (int x = 0; x < g.size; ++x) b(x, 0) = "5";
        craft(b);
        lv().pressDown(0, 0);
        if (g.size == 1) {
            EXPECT_EQ(lv().name(0, 0), "5");  // restored by the first pass
            EXPECT_EQ(gs().r, 0);
        }
        engine::Vec3 p = lv().cell(0, 0)->position();
        h().up(p.x, p.y);
        lv().until([] { return !gs().probool && !gs().prov; }, 30);
        h().frames(1);
        EXPECT_EQ(gs().s, g.size > 1 ? g.size : 0);
        EXPECT_EQ(destroyedTiles(), g.size > 1 ? g.size : 0);
        EXPECT_EQ(ss().newscore, g.points);
        if (g.size > 1) {
            EXPECT_EQ(texts(), (std::map<std::string, int>{{g.text, g.size}}));
        } else {
            EXPECT_TRUE(texts().empty());
            EXPECT_EQ(lv().name(0, 0), "5");
        }
    }
}

TEST_F(TurnCycle, MarksSpreadOneCellLeftOrDownPerPassFor0_2Seconds) {
    // A snake of 14 tiles: row 5 from (9, 5) left to (0, 5), then down column 0 to (0, 1); it
    // needs 13 passes from (9, 5), one more than 0.2 s holds at 60 frames per second.
    Board b = Board::withSparePair();
    for (int x = 0; x < 10; ++x) b(x, 5) = "5";
    for (int y = 1; y <= 4; ++y) b(0, y) = "5";
    craft(b);
    lv().pressDown(9, 5);
    EXPECT_EQ(gs().r, 1);
    engine::Vec3 p = lv().cell(9, 5)->position();
    h().up(p.x, p.y);
    for (int pass = 2; pass <= 12; ++pass) {
        EXPECT_EQ(gs().r, pass) << "after pass " << pass;
        EXPECT_TRUE(gs().probool);
        h().frames(1);
    }
    EXPECT_FALSE(gs().probool);
    EXPECT_EQ(gs().rr, 13);
    EXPECT_EQ(gs().s, 13);
    EXPECT_EQ(lv().tile(0, 2)->name, "null2");
    EXPECT_EQ(lv().tile(0, 1)->name, "5");  // not reached: stays on the board
    EXPECT_EQ(lv().name(0, 1), "5");
    EXPECT_EQ(texts(), (std::map<std::string, int>{{"+45", 13}}));
    EXPECT_EQ(ss().newscore, 13 * 45);
}

// A press shows at once: from the press frame on, exactly the tiles the marking will clear are
// drawn pressed (smaller, darker), and only until they are knocked off, which comes at the frame
// it always came.
TEST_F(TurnCycle, APressShowsTheGroupItWillClearAtOnceAndKeepsTheClearingsFrame) {
    using Cells = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        Cells kind5;   // cells made kind 5 on a board without other pairs of it
        std::pair<int, int> pressed;
        Cells cleared;  // what the marking clears: the tiles drawn pressed
    };
    Cells worked{{2, 2}, {3, 2}, {4, 2}, {2, 3}};
    Cells snake;  // row 5 leftwards, then down column 0: one pass too long for 0.2 s
    for (int x = 9; x >= 0; --x) snake.push_back({x, 5});
    for (int y = 4; y >= 1; --y) snake.push_back({0, y});
    const Case cases[] = {
        {"a group winding left and up", worked, {3, 2}, worked},
        {"a lone tile", {{6, 6}}, {6, 6}, {}},
        {"a snake longer than the marking", snake, {9, 5}, Cells(snake.begin(), snake.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        Board b = Board::withSparePair();
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (b(x, y) == "5") b(x, y) = "4";
        for (auto [x, y] : c.kind5) b(x, y) = "5";
        craft(b);
        engine::Image* shown[10][10];
        engine::Vec2 size[10][10];
        engine::Color color[10][10];
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                shown[x][y] = lv().tile(x, y)->get<engine::Image>();
                size[x][y] = shown[x][y]->size;
                color[x][y] = shown[x][y]->color;
            }
        auto pressedLook = [&](int x, int y) {
            const engine::Image* im = shown[x][y];
            return im->size == size[x][y] * game::GameScript::kPressedSize &&
                   std::fabs(im->color.r - color[x][y].r * game::GameScript::kPressedShade) < 1e-6f &&
                   im->color.a == color[x][y].a;
        };
        auto plainLook = [&](int x, int y) { return shown[x][y]->size == size[x][y] && shown[x][y]->color == color[x][y]; };
        auto isCleared = [&](int x, int y) { return std::find(c.cleared.begin(), c.cleared.end(), std::pair{x, y}) != c.cleared.end(); };

        const long long pressFrame = frame() + 1;
        int s0 = gs().s;
        // The press frame and the one after: the pictures of the whole group, and no other.
        auto expectGroupPressed = [&](const char* when) {
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 10; ++y)
                    EXPECT_TRUE(isCleared(x, y) ? pressedLook(x, y) : plainLook(x, y)) << when << ": tile (" << x << ", " << y << ")";
        };
        lv().pressDown(c.pressed.first, c.pressed.second);
        expectGroupPressed("the press frame");
        engine::Vec3 p = lv().cell(c.pressed.first, c.pressed.second)->position();
        h().up(p.x, p.y);
        expectGroupPressed("the frame after");
        long long clearedAt = -1;
        for (int n = 0; n < 30 && clearedAt < 0; ++n) {
            if (gs().s != s0) clearedAt = frame();
            else h().frames(1);
        }
        if (c.cleared.empty()) {
            EXPECT_EQ(gs().s, s0);
        } else {
            // Marked for 0.2 s: 12 passes at 60 frames a second, the group knocked off in the 13th.
            EXPECT_EQ(clearedAt, pressFrame + 12);
            EXPECT_EQ(gs().s - s0, int(c.cleared.size()));
        }
        // Knocked off, or the marking over: every tile its own size again, the colours the fading's.
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                EXPECT_EQ(shown[x][y]->size, size[x][y]) << "tile (" << x << ", " << y << ")";
                EXPECT_EQ(shown[x][y]->color.r, color[x][y].r) << "tile (" << x << ", " << y << ")";
            }
        ASSERT_TRUE(settle());
    }
}

TEST_F(TurnCycle, BoosterKindsGroupLikeOthersButOnlyWithTheirOwnName) {
    struct Pair {
        const char *a, *b;
        int destroyed;
    };
    for (const Pair& c : {Pair{"6", "6", 2}, Pair{"7", "7", 2}, Pair{"6", "1", 0}, Pair{"6", "7", 0}}) {
        SCOPED_TRACE(std::string(c.a) + " next to " + c.b);
        restore();
        Board b = Board::withSparePair();
        b(3, 2) = c.a;
        b(4, 2) = c.b;
        b(4, 3) = "2";  // keep a base "1" away from (4, 2)
        craft(b);
        lv().pressCell(3, 2);
        lv().until([] { return !gs().probool && !gs().prov; }, 30);
        EXPECT_EQ(gs().s, c.destroyed);
        EXPECT_EQ(lv().tile(3, 2)->name, c.destroyed ? "null2" : c.a);
        if (!c.destroyed) {
            EXPECT_EQ(lv().name(3, 2), c.a);
        }
    }
}

TEST_F(TurnCycle, TheStackAboveFallsOneRowPerFrameUntilItRests) {
    Board b = Board::withSparePair();
    b(3, 0) = "5";
    b(3, 1) = "5";
    craft(b);
    std::vector<std::string> above;
    for (int y = 2; y < 10; ++y) above.push_back(lv().name(3, y));
    pressUntilDestroyed(3, 0);
    ASSERT_EQ(gs().s, 2);
    auto column = [&] {
        std::vector<std::string> c;
        for (int y = 0; y < 10; ++y) c.push_back(lv().name(3, y));
        return c;
    };
    // The destruction frame already ran one cell pass: one row down.
    std::vector<std::string> oneDown = {"9"};
    oneDown.insert(oneDown.end(), above.begin(), above.end());
    oneDown.push_back("9");
    EXPECT_EQ(column(), oneDown);
    h().frames(1);
    std::vector<std::string> rested = above;
    rested.push_back("9");
    rested.push_back("9");
    EXPECT_EQ(column(), rested);
    h().frames(1);
    EXPECT_EQ(column(), rested);
    ASSERT_TRUE(settle());
    h().seconds(1.5);
    expectTilesOnTheirCells();
}

TEST_F(TurnCycle, APressIsTakenAgainOnTheFirstFrameAfterHalfASecond) {
    for (int later : {29, 30}) {
        SCOPED_TRACE(later);
        restore();
        Board b = Board::withSparePair();
        b(0, 0) = b(1, 0) = "5";
        b(6, 0) = b(7, 0) = "5";
        craft(b);
        long long first = frame() + 1;
        lv().pressCell(0, 0);  // frames first and first + 1
        h().frames(int(first + later - 1 - frame()));
        lv().pressDown(6, 0);  // delivered in frame first + later
        EXPECT_EQ(gs().probool, later == 30);
        EXPECT_EQ(lv().name(6, 0), later == 30 ? "0" : "5");
        engine::Vec3 p = lv().cell(6, 0)->position();
        h().up(p.x, p.y);
    }
}

TEST_F(TurnCycle, ColumnClosingHoldsMarkingDestructionAndFall) {
    Board b = Board::withSparePair();
    b(3, 2) = b(4, 2) = "5";
    b(6, 0) = "8";
    craft(b);
    lv().pressCell(3, 2);
    ASSERT_TRUE(gs().probool);
    lv().cell(4, 2)->name = "5";  // undo the first pass: a mark still to spread
    lv().cell(7, 4)->name = "9";  // a gap for (7, 5) to fall into
    std::string falling = lv().name(7, 5);
    gs().prov = true;
    gs().startbool = true;
    float timer = gs().timer;
    h().frames(1);
    EXPECT_EQ(lv().name(4, 2), "5");
    EXPECT_EQ(gs().r, 1);
    EXPECT_FLOAT_EQ(gs().timer, timer);
    EXPECT_EQ(lv().name(6, 0), "8");
    EXPECT_NE(lv().tile(6, 0)->name, "null2");
    EXPECT_EQ(gs().s, 0);
    EXPECT_TRUE(gs().prov);  // kept for later: a doomed cell is never left doomed
    EXPECT_EQ(lv().name(7, 4), "9");
    EXPECT_EQ(lv().name(7, 5), falling);
    gs().startbool = false;
    h().frames(1);
    EXPECT_EQ(gs().s, 1);  // the request runs once the columns are closed
    EXPECT_EQ(lv().tile(6, 0)->name, "null2");
    EXPECT_NE(lv().name(6, 0), "8");  // emptied, and the stack above falls into it
}

TEST_F(TurnCycle, DestroyedTilesFadeAndDropOutOfPlayBelowTheBoard) {
    Board b = Board::withSparePair();
    b(5, 3) = b(5, 4) = "5";
    craft(b);
    pressUntilDestroyed(5, 3);
    ASSERT_EQ(gs().s, 2);
    Object* t = lv().tile(5, 4);
    auto* image = t->get<engine::Image>();
    // The destruction frame ran one cell pass: shown at 1, c at 0.98.
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    EXPECT_FLOAT_EQ(gs().c(5, 4), 0.98f);
    for (int k = 0; k < 10; ++k) {
        float c = gs().c(5, 4);
        h().frames(1);
        EXPECT_FLOAT_EQ(image->color.a, c);
        EXPECT_NEAR(gs().c(5, 4), c - 0.02f, 1e-6);
    }
    EXPECT_FALSE(t->get<engine::Area>()->enabled);
    float lastY = t->position().y;
    int n = 0;
    while (t->activeSelf() && n < 600) {
        EXPECT_GE(t->position().y, -7.0f);
        lastY = t->position().y;
        h().frames(1);
        ++n;
    }
    ASSERT_FALSE(t->activeSelf()) << "still in play at y " << t->position().y;
    EXPECT_LT(t->position().y, -7.0f);
    EXPECT_GE(lastY, -7.0f);
}

TEST_F(TurnCycle, FloatingTextsStartOverTheirTilesAndVanishAfterThreeSeconds) {
    Board b = Board::withSparePair();
    b(5, 3) = b(6, 3) = "5";
    craft(b);
    engine::Vec3 t53 = lv().tile(5, 3)->position();
    pressUntilDestroyed(5, 3);
    ASSERT_EQ(gs().s, 2);
    std::vector<Object*> made;
    for (Object* o : h().engine().liveObjects())
        if (o->name == "newscoretextold") made.push_back(o);
    ASSERT_EQ(made.size(), 2u);
    bool over = false;
    for (Object* o : made) {
        engine::Vec3 p = o->position();
        // The tile may still settle by a hair between the press and its destruction.
        over = over || (std::fabs(p.x - t53.x) < 1e-4f && std::fabs(p.y - (t53.y + 0.2f)) < 0.005f && std::fabs(p.z + 0.3f) < 1e-4f);
    }
    EXPECT_TRUE(over) << "no text at (" << t53.x << ", " << t53.y + 0.2f << ", -0.3)";
    h().frames(179);
    EXPECT_EQ(countNamed(h().engine(), "newscoretextold"), 2);
    h().frames(1);
    EXPECT_EQ(countNamed(h().engine(), "newscoretextold"), 0);
}

TEST_F(TurnCycle, ATileDestroyedEarlierFallingPastADoomedCellIsNotDestroyedAgain) {
    Board b = Board::withSparePair();
    b(5, 8) = b(5, 9) = "5";
    craft(b);
    pressUntilDestroyed(5, 9);
    ASSERT_EQ(gs().s, 2);
    // The fallen tile of (5, 9) passes cell (5, 2) just as that cell's destruction runs.
    Object* ghost = lv().tile(5, 9);
    ghost->setPosition(lv().tile(5, 2)->position());
    ghost->get<engine::Body>()->setVelocity({0, 0});
    ghost->get<engine::Body>()->gravityScale = 0;
    lv().cell(5, 2)->name = "8";
    gs().rr = 0;
    gs().prov = true;
    h().frames(1);
    EXPECT_EQ(gs().s, 3);
    EXPECT_EQ(lv().tile(5, 2)->name, "null2");
    EXPECT_EQ(countNamed(h().engine(), "newscoretextold"), 3);
}

}  // namespace
}  // namespace playtest
