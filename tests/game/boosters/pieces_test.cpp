// The pieces carried from the bar onto the board: the kind tokens of the gem choice panel and the
// six-gem piece. Where they land, what they turn, and the stock they take.
#include <set>
#include <utility>

#include "tests/game/boosters/booster_fixture.h"

namespace boostertest {
namespace {

class Pieces : public BoosterTest {
protected:
    static int live(const std::string& name) { return playtest::countNamed(h().engine(), name); }
    static int sounds(const char* clip, long long since) { return playtest::soundsSince(h().engine(), clip, since); }
};

TEST_F(Pieces, AKindTokenDroppedOnATileGivesItThatKind) {
    for (int i : {0, 4}) {
        SCOPED_TRACE(i);
        reset();
        Board b = Board::withSparePair();
        b(5, 5) = i == 0 ? "3" : "2";
        craft(b);
        const std::string kind = std::to_string(i + 1);
        const std::string picture = cs().gbj[size_t(i)]->get<engine::Image>()->sprite;
        long long f = h().engine().frameCount();
        openPanel();
        // The token appears one unit above its button and follows the finger, one unit above it.
        Vec2 button = at("g" + std::to_string(i));
        h().down(button.x, button.y);
        Object* token = h().find("ng" + std::to_string(i));
        ASSERT_NE(token, nullptr);
        EXPECT_NEAR(token->position().y, button.y + 1, 1e-5f);
        EXPECT_EQ(cs().newgbj, token);
        Vec2 finger = fingerFor(cellAt(5, 5));
        h().move(finger.x, finger.y);
        EXPECT_EQ(cs().b == 3 || cs().b == 0, true);  // the panel closes as soon as the token moves
        EXPECT_NEAR(token->position().x, finger.x, 1e-5f);
        EXPECT_NEAR(token->position().y, finger.y + 1, 1e-5f);
        h().up(finger.x, finger.y);
        EXPECT_EQ(lv().tile(5, 5)->name, kind);
        EXPECT_EQ(lv().name(5, 5), kind);
        EXPECT_EQ(lv().tile(5, 5)->get<engine::Image>()->sprite, picture);
        EXPECT_EQ(stock(3), 2);
        EXPECT_EQ(stockLabel(3)->text, "2");
        EXPECT_EQ(sounds("gbjsound", f), 1);
        h().frames(3);
        EXPECT_EQ(live("ng" + std::to_string(i)), 0);
        EXPECT_TRUE(settle());
        EXPECT_EQ(mismatchAtRest(), "");
    }
}

TEST_F(Pieces, ATokenTurnsATileIntoAGroupWithItsNeighbour) {
    Board b = Board::withSparePair();
    b(6, 3) = "5";
    craft(b);
    dropToken(4, cellAt(5, 3));
    ASSERT_EQ(lv().name(5, 3), "5");
    ASSERT_TRUE(settle());
    lv().pressCell(5, 3);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ss().newscore, 2 * 10);
    EXPECT_EQ(mismatchAtRest(), "");
}

TEST_F(Pieces, ATokenThatLandsOnNoTileChangesNothing) {
    struct Case {
        const char* what;
        Vec2 offset;  // from the centre of cell (5, 5)
    };
    // Between two tiles (farther than 0.2 from both), and above the board.
    const std::vector<Case> cases = {{"between two tiles", {0.325f, 0}}, {"between two rows", {0, 0.335f}},
                                     {"above the board", {0, 5.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        craft(Board::withSparePair());
        std::vector<std::string> before = lv().board();
        long long f = h().engine().frameCount();
        Vec2 p = cellAt(5, 5);
        dropToken(2, {p.x + c.offset.x, p.y + c.offset.y});
        EXPECT_EQ(lv().board(), before);
        EXPECT_EQ(stock(3), 3);
        EXPECT_EQ(sounds("gbjsound", f), 0);
        h().frames(3);
        EXPECT_EQ(live("ng2"), 0);
        EXPECT_EQ(cs().newgbj, nullptr);
    }
}

TEST_F(Pieces, ATokenLetGoOnItsButtonIsPutBack) {
    craft(Board::withSparePair());
    std::vector<std::string> before = lv().board();
    openPanel();
    Vec2 button = at("g1");
    // A tap: the token goes at once and the panel stays open.
    tap(button);
    EXPECT_EQ(live("ng1"), 0);
    EXPECT_EQ(cs().b, 2);
    h().frames(2);
    EXPECT_EQ(lv().board(), before);
    EXPECT_EQ(stock(3), 3);
}

// The token rides a unit above the finger: on the bottom row it leaves the finger where the kind
// buttons of the closed panel hide (columns 2, 5 and 7 lie right under buttons 1, 3 and 4). What
// counts is the token: it gives the tile its kind.
TEST_F(Pieces, ATokenOnTheBottomRowOverAHiddenKindButtonGivesTheTileItsKind) {
    struct Case {
        int column;
        int button;  // the kind button under the finger
    };
    for (const Case& c : {Case{2, 1}, Case{5, 3}, Case{7, 4}}) {
        SCOPED_TRACE(c.column);
        reset();
        craft(Board::withSparePair());
        const Vec2 finger = fingerFor(cellAt(c.column, 0));
        ASSERT_LT(std::fabs(finger.x - at("g" + std::to_string(c.button)).x), 0.2f);
        ASSERT_LT(std::fabs(finger.y - at("g" + std::to_string(c.button)).y), 0.2f);
        const int kind = lv().name(c.column, 0) == "5" ? 0 : 4;  // a kind the tile does not have
        dropToken(kind, cellAt(c.column, 0));
        EXPECT_EQ(lv().name(c.column, 0), std::to_string(kind + 1));
        EXPECT_EQ(lv().tile(c.column, 0)->name, std::to_string(kind + 1));
        EXPECT_EQ(stock(3), 2);
        h().frames(3);
        EXPECT_EQ(live("ng" + std::to_string(kind)), 0);
    }
    // A token carried a little way from its button and let go over the bottom row takes too.
    reset();
    craft(Board::withSparePair());
    openPanel();
    const Vec2 button = at("g1");
    h().down(button.x, button.y);
    h().move(button.x + 0.1f, button.y);
    h().up(button.x + 0.05f, button.y);
    EXPECT_EQ(lv().name(2, 0), "2");
    EXPECT_EQ(stock(3), 2);
}

TEST_F(Pieces, ASixGemPieceThatLandsOnNoTileIsGoneInAMomentAndUsesNothing) {
    struct Case {
        const char* what;
        bool dragged;
    };
    for (const Case& c : {Case{"let go without a drag", false}, Case{"dropped above the board", true}}) {
        SCOPED_TRACE(c.what);
        reset();
        craft(Board::withSparePair());
        std::vector<std::string> before = lv().board();
        long long f = h().engine().frameCount();
        Vec2 icon = at("sixgemsimg");
        h().down(icon.x, icon.y);
        Object* piece = h().find("newsixgobj");
        ASSERT_NE(piece, nullptr);
        EXPECT_NEAR(piece->position().x, icon.x, 1e-5f);
        EXPECT_NEAR(piece->position().y, icon.y + 1, 1e-5f);
        EXPECT_EQ(piece->get<engine::Image>()->sortingOrder, 3);
        if (c.dragged) {
            h().move(icon.x, icon.y + 3);
            h().move(icon.x, 3.0f);
        }
        double released = h().engine().time();
        h().up(icon.x, c.dragged ? 3.0f : icon.y);
        lv().until([&] { return !piece->alive(); }, 10);
        EXPECT_FALSE(piece->alive());
        EXPECT_NEAR(h().engine().time() - released, 0.05 + 1.0 / 60, 1.0 / 60 + 1e-6);
        EXPECT_EQ(stock(2), 3);
        EXPECT_EQ(sounds("sixgemssound", f), 0);
        EXPECT_EQ(lv().board(), before);
    }
}

TEST_F(Pieces, ASixGemPieceOnATileMakesSixTilesThatOnePressClears) {
    craft(Board::withSparePair());
    std::vector<std::string> before = lv().board();
    long long f = h().engine().frameCount();
    dropSixPiece(cellAt(4, 4));
    EXPECT_EQ(stock(2), 2);
    EXPECT_EQ(stockLabel(2)->text, "2");
    EXPECT_EQ(sounds("sixgemssound", f), 1);
    h().frames(4);
    EXPECT_EQ(live("newsixgobj"), 0);
    // The tile it lay on, its two neighbours and the three above them.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            bool turned = x >= 3 && x <= 5 && y >= 4 && y <= 5;
            if (turned) {
                EXPECT_EQ(lv().name(x, y), "6");
                EXPECT_EQ(lv().tile(x, y)->name, "6");
                EXPECT_EQ(lv().tile(x, y)->get<engine::Image>()->sprite, "tiles/six");
            } else {
                EXPECT_EQ(lv().name(x, y), std::string(1, before[size_t(9 - y)][size_t(2 * x)]));
            }
        }
    lv().pressCell(5, 5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ss().newscore, 6 * 30);
    EXPECT_EQ(gs().s, 6);
    EXPECT_EQ(mismatchAtRest(), "");
}

// The gold outline of a carried six-gem piece shows only where a release would take, on the cells
// it would turn: what the player sees is what happens.
TEST_F(Pieces, TheSixGemOutlineShowsJustTheCellsAReleaseTurns) {
    struct Case {
        const char* what;
        int x, y;     // the tile aimed at
        Vec2 off;     // from its centre
        size_t cells; // outlined and turned
        bool emptyTopRight = false;
    };
    const std::vector<Case> cases = {
        {"on a tile, off its centre", 4, 4, {0.15f, -0.12f}, 6},
        {"at the board's left edge", 0, 3, {-0.1f, 0.1f}, 4},
        {"on the top row", 6, 9, {0, 0}, 3},
        {"with an empty cell in the patch", 4, 8, {0.05f, 0.05f}, 5, true},
        {"between two tiles", 4, 4, {0.3f, 0}, 0},
        {"between two rows", 4, 4, {0, 0.3f}, 0},
    };
    using Cells = std::set<std::pair<int, int>>;
    auto cellAtPoint = [](Vec3 p) {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if ((lv().cell(x, y)->position().xy() - p.xy()).length() < 0.05f) return std::make_pair(x, y);
        return std::make_pair(-1, -1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        Board b = Board::withSparePair();
        if (c.emptyTopRight) b(5, 9) = "9";
        craft(b);
        const Vec2 icon = at("sixgemsimg");
        h().down(icon.x, icon.y);
        Object* piece = h().find("newsixgobj");
        ASSERT_NE(piece, nullptr);
        Object* outline = nullptr;
        for (Object* child : piece->children())
            if (child->name == "sixfootprint") outline = child;
        ASSERT_NE(outline, nullptr);
        EXPECT_FALSE(outline->activeInHierarchy()) << "not before the piece is carried";
        const Vec2 aim = cellAt(c.x, c.y) + c.off;
        const Vec2 finger = fingerFor(aim);
        h().move(icon.x, icon.y + 0.5f);
        EXPECT_FALSE(outline->activeInHierarchy()) << "over the bar a release takes nothing";
        h().move(finger.x, finger.y);
        Cells outlined;
        if (outline->activeInHierarchy()) {
            EXPECT_NEAR(outline->position().x, cellAt(c.x, c.y).x, 1e-4f) << "snapped to the tile, not the piece";
            EXPECT_NEAR(outline->position().y, cellAt(c.x, c.y).y + 0.335f, 1e-4f);
            for (Object* cell : outline->children())
                if (cell->activeInHierarchy()) {
                    auto xy = cellAtPoint(cell->position());
                    EXPECT_NE(xy.first, -1) << "an outline off the board's cells";
                    outlined.insert(xy);
                }
        }
        h().up(finger.x, finger.y);
        h().frames(4);
        Cells turned;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (lv().name(x, y) == "6") turned.insert({x, y});
        EXPECT_EQ(outlined, turned);
        EXPECT_EQ(outlined.size(), c.cells);
    }
}

TEST_F(Pieces, ARocketsSevenTurnsSixUnderAPiece) {
    Board b = Board::withSparePair();
    b(4, 4) = "7";
    craft(b);
    dropSixPiece(cellAt(4, 4));
    h().frames(4);
    EXPECT_EQ(lv().name(4, 4), "6");
    EXPECT_EQ(lv().name(3, 5), "6");
}

}  // namespace
}  // namespace boostertest
