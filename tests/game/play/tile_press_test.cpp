// Pressing a board cell: the guards of a group press, what a counted press hands to the turn
// cycle, and the launch of armed rockets along the pressed cell's column or row.
#include <functional>

#include "tests/game/play/play_fixture.h"

namespace playtest {
namespace {

using engine::Object;

// Each test crafts a board, sets flags directly on the shared game scripts, sends one pointer down
// and reads the outcome from those scripts, the stored stocks and the sound events. The level
// outlives a single test, and restore() covers the board, the flags and the scores but not the
// store, the panels or the rocket positions. A test that changes one of those has to put it back
// itself.
class TilePress : public PlayTest {
protected:
    // A pair of kind 5 at (3, 2) and (4, 2) on a board with one spare pair far away.
    void craftPair() {
        // The base board holds kinds 1 to 4 only, so the two 5s form a group of exactly two. They
        // replace a 4 at (3, 2), from (3 + 4) % 4 + 1, and a 1 at (4, 2).
        Board b = Board::withSparePair();
        b(3, 2) = "5";
        b(4, 2) = "5";
        craft(b);
    }
    // Pointer down on the cell (delivered in the next frame, which runs); returns that frame.
    long long downOn(int x, int y) {
        // The press arrives in the next frame: with the counter at 100 it lands in frame 101, and
        // counting events from 101 on leaves out those of earlier cases.
        long long f = frame() + 1;
        lv().pressDown(x, y);
        return f;
    }
    // Aims at the cell, not at its tile, which may have dropped away by then.
    void release(int x, int y) {
        engine::Vec3 p = lv().cell(x, y)->position();
        h().up(p.x, p.y);
    }
    // Index 0 is the row rocket (newrocket2, "quantity0") and index 1 the column rocket
    // (newrocket, "quantity1"), the reverse of the object names.
    Object* stockLabel(int booster) { return cs().quantity_text[size_t(booster)]; }
};

// One condition that must block a press by itself. unset may be null when restore() already undoes
// set, as it does for cell names and the rocket's t. It is required for zstop and startgamebool,
// which restore() does not touch.
struct Guard {
    const char* what;
    std::function<void(TilePress&)> set;
    std::function<void(TilePress&)> unset;
    int y = 2;  // the pressed cell is (3, y)
};

TEST_F(TilePress, EachGuardAloneRefusesTheGroupPress) {
    const std::vector<Guard> guards = {
        {"presses closed", [](TilePress&) { ps().clickbool = false; }, [](TilePress&) { ps().clickbool = true; }},
        {"walls still dropping", [](TilePress&) { gs().zstop = false; }, [](TilePress&) { gs().zstop = true; }},
        {"two fingers", [](TilePress&) { h().touches(2); }, [](TilePress&) { h().engine().clearTouchCount(); }},
        {"empty cell", [](TilePress&) { lv().cell(3, 9)->name = "9"; }, nullptr, 9},  // top row: nothing falls in
        {"dead cell", [](TilePress&) { lv().cell(3, 2)->name = "null"; }, nullptr},
        {"column rocket armed",
         [](TilePress&) {
             // unset clears only this flag; t stays true until the restore() of the next pass or
             // test.
             cs().roketbool = true;
             h().find("newrocket")->get<game::RocketScript>()->t = true;  // flying: no launch either
         },
         [](TilePress&) { cs().roketbool = false; }},
        {"level-passed panel up", [](TilePress&) { ps().level_on = true; }, [](TilePress&) { ps().level_on = false; }},
        {"start panel up", [](TilePress&) { ps().startgamebool = true; }, [](TilePress&) { ps().startgamebool = false; }},
        {"level failed", [](TilePress&) { gs().gameoverbool = true; }, [](TilePress&) { gs().gameoverbool = false; }},
        {"columns closing", [](TilePress&) { gs().startbool = true; }, [](TilePress&) { gs().startbool = false; }},
        {"level passed", [](TilePress&) { gs().levelpassed = true; }, [](TilePress&) { gs().levelpassed = false; }},
    };
    Object* passed = h().find("completegameimg");
    Object* start = h().find("gamestartimg");
    for (const Guard& g : guards) {
        SCOPED_TRACE(g.what);
        restore();
        craftPair();
        // Both panels' positions are saved here and written back at the end of the pass, because
        // restore() does not reset them.
        engine::Vec3 passedAt = passed->position(), startAt = start->position();
        // A counted press sets rr to 0, so a 7 that survives shows the press was refused before
        // that step.
        gs().rr = 7;
        bool gateBefore = ps().clickbool;
        // Must come after craftPair(), which writes the cell names and runs a frame that would
        // already see the guard.
        g.set(*this);
        // Read after set, since the "presses closed" case shuts the gate itself.
        gateBefore = ps().clickbool;
        std::string before = lv().name(3, g.y);
        long long f = downOn(3, g.y);
        EXPECT_FALSE(gs().probool);
        EXPECT_EQ(gs().nul, "null");
        EXPECT_EQ(gs().rr, 7);
        EXPECT_FALSE(gs().proverka2);
        // "0" is the mark a counted press puts on its cell, so this holds in every case, even
        // where the name may change.
        EXPECT_NE(lv().name(3, g.y), "0");
        if (std::string(g.what) != "level passed") {
            EXPECT_EQ(lv().name(3, g.y), before);
        }
        EXPECT_EQ(ps().clickbool, gateBefore);
        EXPECT_EQ(soundsSince(h().engine(), "clickgemssound", f), 0);
        // Undone before the release, so the guard is gone when the pointer goes up.
        if (g.unset) g.unset(*this);
        release(3, g.y);
        passed->setPosition(passedAt);
        start->setPosition(startAt);
    }
}

TEST_F(TilePress, ACountedPressHandsTheGroupToTheTurnCycle) {
    craftPair();
    gs().rr = 7;
    long long f = downOn(3, 2);
    // The press and the first marking pass run in the same frame: the partner is marked too.
    EXPECT_EQ(soundsSince(h().engine(), "clickgemssound", f), 1);
    // nul keeps the pressed kind, because the cell itself is renamed to "0" and no longer tells
    // which neighbours match.
    EXPECT_EQ(gs().nul, "5");
    EXPECT_EQ(lv().name(3, 2), "0");
    EXPECT_EQ(lv().name(4, 2), "0");
    EXPECT_EQ(gs().rr, 0);
    EXPECT_TRUE(gs().probool);
    EXPECT_TRUE(gs().proverka2);
    // The gate shuts at once, so a second press cannot start another group while this one is being
    // marked.
    EXPECT_FALSE(ps().clickbool);
    release(3, 2);
}

TEST_F(TilePress, APressClosesAnOpenGemChoicePanel) {
    for (int b : {0, 1, 2}) {
        SCOPED_TRACE(b);
        restore();
        craftPair();
        cs().b = b;
        downOn(3, 2);
        EXPECT_TRUE(gs().probool);
        // An open panel (1 or 2) goes to 3, while a closed one (0) must stay at 0.
        EXPECT_EQ(cs().b, b > 0 ? 3 : 0);
        release(3, 2);
    }
}

TEST_F(TilePress, WithSoundOffAPressIsSilent) {
    craftPair();
    // Set only around the press: the store is shared by the suite and restore() does not reset it.
    h().store().setString("SOUND", "OFF");
    long long f = downOn(3, 2);
    h().store().setString("SOUND", "");
    EXPECT_TRUE(gs().probool);
    EXPECT_EQ(soundsSince(h().engine(), "clickgemssound", f), 0);
    release(3, 2);
}

struct Launch {
    const char* what;
    bool column, row;
    int fingers;
    // Whether the press also starts the group. An armed column rocket or a second finger prevents
    // that, yet neither stops a launch, so only the row rocket with one finger has true here.
    bool group;
};

// Presses on (3, 2) of a pair with rockets armed, both stocks at 3.
TEST_F(TilePress, ArmedRocketsLaunchAlongThePressedCellsColumnAndRow) {
    const std::vector<Launch> cases = {
        {"column rocket", true, false, 1, false},
        {"row rocket", false, true, 1, true},
        {"both rockets", true, true, 1, false},
        {"row rocket, two fingers", false, true, 2, false},
        {"column rocket, two fingers", true, false, 2, false},
    };
    Object* col = h().find("newrocket");
    Object* row = h().find("newrocket2");
    for (const Launch& c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        craftPair();
        // Stocks live in the store, which restore() leaves alone, so each case refills both before
        // its launch spends one.
        h().store().setInt("quantity0", 3);
        h().store().setInt("quantity1", 3);
        cs().roketbool = c.column;
        cs().roketbool2 = c.row;
        engine::Vec3 colAt = col->position(), rowAt = row->position();
        engine::Vec3 cellAt = lv().cell(3, 2)->position();
        if (c.fingers != 1) h().touches(c.fingers);
        long long f = downOn(3, 2);
        h().engine().clearTouchCount();
        EXPECT_EQ(gs().probool, c.group);
        EXPECT_EQ(soundsSince(h().engine(), "clickgemssound", f), c.group ? 1 : 0);
        // Each launch plays its own sound, so both rockets together give 2.
        EXPECT_EQ(soundsSince(h().engine(), "roketsound", f), int(c.column) + int(c.row));
        EXPECT_EQ(col->get<game::RocketScript>()->t, c.column);
        EXPECT_EQ(row->get<game::Rocket2Script>()->t2, c.row);
        EXPECT_EQ(h().store().getInt("quantity1"), c.column ? 2 : 3);
        EXPECT_EQ(h().store().getInt("quantity0"), c.row ? 2 : 3);
        if (c.column) {
            // Launched at the foot of the column, it has flown one step (speed x physics step).
            EXPECT_FLOAT_EQ(col->position().x, cellAt.x);
            EXPECT_NEAR(col->position().y, -5.0f + 5 * 0.02f, 1e-5f);
            // The launch moves the rocket in x and y only; it keeps its own z instead of taking
            // the cell's.
            EXPECT_FLOAT_EQ(col->position().z, colAt.z);
            EXPECT_EQ(cs().quantity_help[1], 2);
            EXPECT_EQ(stockLabel(1)->get<engine::Label>()->text, "2");
        } else {
            EXPECT_EQ(col->position(), colAt);
        }
        if (c.row) {
            // The row launch starts at x = -3, and one step of 0.02 at speed 5 brings it to -2.9.
            EXPECT_NEAR(row->position().x, -3.0f + 5 * 0.02f, 1e-5f);
            EXPECT_FLOAT_EQ(row->position().y, cellAt.y);
            EXPECT_FLOAT_EQ(row->position().z, rowAt.z);
            EXPECT_EQ(cs().quantity_help[0], 2);
            EXPECT_EQ(stockLabel(0)->get<engine::Label>()->text, "2");
        } else {
            EXPECT_EQ(row->position(), rowAt);
        }
        release(3, 2);
        // restore() stops the flight but leaves the rocket where it is, and the next case reads
        // its starting position from here.
        col->setPosition(colAt);
        row->setPosition(rowAt);
    }
}

TEST_F(TilePress, AnEmptyCellLaunchesAndTheLastRocketLeavesAPlus) {
    for (bool column : {true, false}) {
        SCOPED_TRACE(column ? "column" : "row");
        restore();
        Board b = Board::withSparePair();
        // The top row has nothing above it to fall in, so the cell is still empty when pressed. An
        // empty cell refuses a group but not a launch.
        b(4, 9) = "9";
        craft(b);
        const char* key = column ? "quantity1" : "quantity0";
        // With a stock of 1 the launch leaves 0, the case where the label shows "+" instead of a
        // number.
        h().store().setInt(key, 1);
        (column ? cs().roketbool : cs().roketbool2) = true;
        Object* rocket = h().find(column ? "newrocket" : "newrocket2");
        engine::Vec3 at = rocket->position();
        engine::Vec3 cellAt = lv().cell(4, 9)->position();
        downOn(4, 9);
        EXPECT_FALSE(gs().probool);
        EXPECT_EQ(h().store().getInt(key), 0);
        auto* label = stockLabel(column ? 1 : 0)->get<engine::Label>();
        EXPECT_EQ(label->text, "+");
        EXPECT_EQ(label->fontSize, 64);
        // Only the coordinate across the flight is compared with the cell, since the other one
        // changes as the rocket flies.
        if (column) {
            EXPECT_FLOAT_EQ(rocket->position().x, cellAt.x);
            EXPECT_TRUE(rocket->get<game::RocketScript>()->t);
        } else {
            EXPECT_FLOAT_EQ(rocket->position().y, cellAt.y);
            EXPECT_TRUE(rocket->get<game::Rocket2Script>()->t2);
        }
        release(4, 9);
        rocket->setPosition(at);
        // Stock and label are put back by hand for later tests, as restore() resets neither.
        h().store().setInt(key, 3);
        game::ChoiceScript::showStock(stockLabel(column ? 1 : 0), 3);
    }
}

TEST_F(TilePress, ALaunchNeedsARocketAtRestALiveCellAndAStillBoard) {
    const std::vector<Guard> guards = {
        {"rocket flying", [](TilePress&) { h().find("newrocket")->get<game::RocketScript>()->t = true; }, nullptr},
        {"dead cell", [](TilePress&) { lv().cell(3, 2)->name = "null"; }, nullptr},
        {"level failed", [](TilePress&) { gs().gameoverbool = true; }, [](TilePress&) { gs().gameoverbool = false; }},
        {"columns closing", [](TilePress&) { gs().startbool = true; }, [](TilePress&) { gs().startbool = false; }},
    };
    Object* rocket = h().find("newrocket");
    for (const Guard& g : guards) {
        SCOPED_TRACE(g.what);
        restore();
        craftPair();
        h().store().setInt("quantity1", 3);
        cs().roketbool = true;
        // Read before set and anew in each pass, because the flying case leaves the rocket higher
        // than it was.
        engine::Vec3 at = rocket->position();
        g.set(*this);
        long long f = downOn(3, 2);
        EXPECT_EQ(rocket->position().x, at.x);  // not put at the pressed cell's column (a flying one climbs on)
        // A refused launch must not cost a rocket, so the stock stays at 3.
        EXPECT_EQ(h().store().getInt("quantity1"), 3);
        EXPECT_EQ(soundsSince(h().engine(), "roketsound", f), 0);
        if (g.unset) g.unset(*this);
        release(3, 2);
    }
}

}  // namespace
}  // namespace playtest
