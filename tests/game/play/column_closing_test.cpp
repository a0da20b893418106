// Closing an emptied column: the part of the board left of it moves one column right, the left
// edge turns dead, and the tiles follow the cell names.
#include "tests/game/play/play_fixture.h"

namespace playtest {
namespace {

using engine::Object;

class ColumnClosing : public PlayTest {
protected:
    static void empty(Board& b, int x, int fromRow = 0) {
        for (int y = fromRow; y < 10; ++y) b(x, y) = "9";
    }
    // Names by column, left to right, each bottom to top.
    std::vector<std::vector<std::string>> columns() {
        std::vector<std::vector<std::string>> out(10);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) out[size_t(x)].push_back(lv().name(x, y));
        return out;
    }
    static std::vector<std::vector<std::string>> columnsOf(const Board& b) {
        std::vector<std::vector<std::string>> out(10);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) out[size_t(x)].push_back(b.at[x][y]);
        return out;
    }
    static std::vector<std::string> dead() { return std::vector<std::string>(10, "null"); }
    // Frames until column closing is over (nothing pending), or maxFrames.
    bool untilClosed(int maxFrames = 600) {
        return lv().until([] { return !busy(); }, maxFrames);
    }
    void expectTilesOnTheirCells() {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                const std::string& n = lv().name(x, y);
                if (n == "9" || n == "null") continue;
                engine::Vec3 c = lv().cell(x, y)->position();
                bool found = false;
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

struct OneColumn {
    const char* what;
    bool halfEmpty;  // the top five rows of every column empty
    int settleFrames;
};

TEST_F(ColumnClosing, AnEmptyColumnClosesInTheFrameItsSettlingEnds) {
    for (const OneColumn& c : {OneColumn{"otherwise full board", false, 12}, OneColumn{"half-empty board", true, 3}}) {
        SCOPED_TRACE(c.what);
        restore();
        Board b = Board::noPairs();
        b(8, 0) = b(9, 0) = "5";  // a pair right of the closed column, for a press afterwards
        if (c.halfEmpty)
            for (int x = 0; x < 10; ++x) empty(b, x, 5);
        empty(b, 4);
        lv().setBoard(b.rows());
        std::vector<float> tileX;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) tileX.push_back(lv().tile(x, y)->position().x);
        int frames = 0;
        do {
            h().frames(1);
            ++frames;
            ASSERT_TRUE(gs().startbool || !gs().state) << "frame " << frames;
        } while (gs().state && frames < 50);
        EXPECT_EQ(frames, c.settleFrames);
        // Net effect, in that same frame.
        EXPECT_FALSE(gs().startbool);
        EXPECT_EQ(gs().XXX, 4);
        auto before = columnsOf(b);
        auto now = columns();
        EXPECT_EQ(now[0], dead());
        // The empty cells of column 0 turn dead before the shift carries them along.
        std::vector<std::string> carried = before[0];
        for (auto& n : carried)
            if (n == "9") n = "null";
        EXPECT_EQ(now[1], carried);
        for (int x = 2; x <= 4; ++x) EXPECT_EQ(now[size_t(x)], before[size_t(x - 1)]) << "column " << x;
        for (int x = 5; x < 10; ++x) EXPECT_EQ(now[size_t(x)], before[size_t(x)]) << "column " << x;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                float expected = tileX[size_t(y * 10 + x)] + (x < 4 ? gs().ww : 0.0f);
                EXPECT_FLOAT_EQ(lv().tile(x, y)->position().x, expected) << "tile (" << x << ", " << y << ")";
            }
        EXPECT_EQ(countNamed(h().engine(), "testdemo"), 10);
        // Presses are taken again from the next frame.
        lv().pressDown(9, 0);
        EXPECT_TRUE(gs().probool);
        EXPECT_EQ(lv().name(8, 0), "0");
        engine::Vec3 p = lv().cell(9, 0)->position();
        h().up(p.x, p.y);
        ASSERT_TRUE(untilClosed());
        // The guides sweep left one column step per frame and go once they pass tile (0, 0).
        EXPECT_EQ(countNamed(h().engine(), "testdemo"), 0);
        h().seconds(1);
        expectTilesOnTheirCells();
    }
}

TEST_F(ColumnClosing, TwoAdjacentEmptyColumnsCloseOneAfterAnother) {
    Board b = Board::withSparePair();
    empty(b, 4);
    empty(b, 5);
    lv().setBoard(b.rows());
    h().frames(1);
    EXPECT_EQ(gs().XXX, 5);  // the rightmost empty column goes first
    ASSERT_TRUE(untilClosed());
    auto before = columnsOf(b);
    auto now = columns();
    EXPECT_EQ(now[0], dead());
    EXPECT_EQ(now[1], dead());
    for (int x = 2; x <= 5; ++x) EXPECT_EQ(now[size_t(x)], before[size_t(x - 2)]) << "column " << x;
    for (int x = 6; x < 10; ++x) EXPECT_EQ(now[size_t(x)], before[size_t(x)]) << "column " << x;
    h().seconds(1);
    expectTilesOnTheirCells();
}

TEST_F(ColumnClosing, AnEmptyLeftmostColumnJustTurnsDead) {
    Board b = Board::withSparePair();
    empty(b, 0);
    lv().setBoard(b.rows());
    std::vector<engine::Vec3> at;
    for (int x = 1; x < 10; ++x) at.push_back(lv().tile(x, 3)->position());
    h().frames(1);
    EXPECT_EQ(gs().XXX, 0);
    ASSERT_TRUE(untilClosed());
    auto before = columnsOf(b);
    auto now = columns();
    EXPECT_EQ(now[0], dead());
    for (int x = 1; x < 10; ++x) EXPECT_EQ(now[size_t(x)], before[size_t(x)]) << "column " << x;
    for (int x = 1; x < 10; ++x) EXPECT_FLOAT_EQ(lv().tile(x, 3)->position().x, at[size_t(x - 1)].x);
}

TEST_F(ColumnClosing, ALastStackIsCarriedToTheRightEdge) {
    for (int stack : {0, 3, 8}) {
        SCOPED_TRACE(stack);
        restore();
        Board b = Board::noPairs();
        for (int x = 0; x < 10; ++x)
            if (x != stack) empty(b, x);
        lv().setBoard(b.rows());
        // The last run leaves no empty cell to settle, so its settling flag may stay up; the
        // board is done once the stack has reached column 9 and the rest is dead.
        auto done = [&] {
            auto& g = gs();
            if (g.startbool || g.movex || g.movepro || g.movepro2 || g.state2 || g.movepro3) return false;
            for (int x = 0; x < 9; ++x)
                for (int y = 0; y < 10; ++y)
                    if (lv().name(x, y) != "null") return false;
            return true;
        };
        ASSERT_TRUE(lv().until(done, 1500)) << lv().board()[9];
        auto now = columns();
        for (int x = 0; x < 9; ++x) EXPECT_EQ(now[size_t(x)], dead()) << "column " << x;
        EXPECT_EQ(now[9], columnsOf(b)[size_t(stack)]);
        h().seconds(1);
        expectTilesOnTheirCells();
    }
}

}  // namespace
}  // namespace playtest
