// The hammer, picked up from its icon, carried over the board and let go: its swing, its blow, the
// points and the stock it takes, and where the next swing starts.
#include "tests/game/boosters/booster_fixture.h"

namespace boostertest {
namespace {

class Hammer : public BoosterTest {
protected:
    static game::Hammer4Script& h4s() { return *hammer()->get<game::Hammer4Script>(); }
    static int blows(long long since) { return playtest::soundsSince(h().engine(), "hammerboomsound", since); }
    // Frames spent in each phase of one swing released now, and the angle it ended at.
    struct Swing {
        int back = 0, forward = 0, fade = 0;
        float startDegrees = 0, endDegrees = 0;
    };
    static Swing swingAt(Vec2 blow) {
        Swing s;
        Vec2 off = strikeOffset();
        Vec2 finger{blow.x - off.x, blow.y - off.y};
        Vec2 from = at("hammerimg");
        h().down(from.x, from.y);
        h().move(finger.x, finger.y - 0.5f);
        h().move(finger.x, finger.y);
        s.startDegrees = hammer()->rotation().zDegrees();
        h().up(finger.x, finger.y);
        for (int i = 0; i < 200 && cs().a != 0; ++i) {
            (cs().a == 1 ? s.back : cs().a == 2 ? s.forward : s.fade) += 1;
            if (cs().a == 3 && s.fade == 1) s.endDegrees = hammer()->rotation().zDegrees();
            h().frames(1);
        }
        return s;
    }
};

TEST_F(Hammer, AStrikeOverThreeKindsDestroysAllThreeForEightyPointsAndOneHammer) {
    Board b = Board::withSparePair();
    // The bottom left corner: its own tile and the two beside and above it, three kinds.
    ASSERT_NE(b(0, 0), b(1, 0));
    ASSERT_NE(b(0, 0), b(0, 1));
    ASSERT_NE(b(1, 0), b(0, 1));
    craft(b);
    long long f = h().engine().frameCount();
    Vec2 target = cellAt(0, 0);
    Vec2 off = strikeOffset();
    drag(at("hammerimg"), {target.x - off.x, target.y - off.y});
    ASSERT_TRUE(lv().until([] { return cs().a == 3; }, 120));
    Vec2 head = headNow();
    EXPECT_NEAR(head.x, target.x, 0.02f);
    EXPECT_NEAR(head.y, target.y, 0.02f);
    EXPECT_TRUE(hammer()->get<engine::CircleArea>()->enabled);
    ASSERT_TRUE(lv().until([] { return cs().a == 0; }, 120));
    EXPECT_FALSE(hammer()->get<engine::CircleArea>()->enabled);
    EXPECT_EQ(hammer()->position().xy(), (Vec2{-7, 0}));
    EXPECT_FLOAT_EQ(hammer()->get<engine::Image>()->color.a, 1.0f);

    ASSERT_TRUE(lv().until([] { return !h4s().time; }, 120));  // the name repair a second after the hit
    ASSERT_TRUE(settle());
    EXPECT_EQ(gs().s, 3);
    EXPECT_EQ(ss().newscore, 80);
    EXPECT_EQ(stock(4), 2);
    EXPECT_EQ(stockLabel(4)->text, "2");
    EXPECT_EQ(blows(f), 1);
    // Column 0 lost two tiles and column 1 one; everything above fell into their places.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            bool emptied = (x == 0 && y >= 8) || (x == 1 && y == 9);
            EXPECT_EQ(lv().name(x, y) == "9", emptied) << x << ", " << y;
        }
    EXPECT_EQ(mismatchAtRest(), "");
}

TEST_F(Hammer, ABlowInTheMiddleTakesAPlusOfFive) {
    craft(Board::withSparePair());
    hammerOn(cellAt(5, 4));
    ASSERT_TRUE(lv().until([] { return !h4s().time; }, 120));
    ASSERT_TRUE(settle());
    EXPECT_EQ(gs().s, 5);
    EXPECT_EQ(ss().newscore, 80);  // a flat 80, whatever it smashed
    EXPECT_EQ(stock(4), 2);
    EXPECT_EQ(mismatchAtRest(), "");
}

TEST_F(Hammer, AStrikeOffTheBoardPlaysTheBlowAndChangesNothing) {
    craft(Board::withSparePair());
    long long f = h().engine().frameCount();
    hammerOn({0, 3.0f});  // above the board
    h().frames(70);
    EXPECT_EQ(blows(f), 1);
    EXPECT_EQ(ss().newscore, 0);
    EXPECT_EQ(stock(4), 3);
    EXPECT_EQ(gs().s, 0);
    EXPECT_TRUE(h4s().sbool);  // this swing waits unpaid until a swing hits
    EXPECT_FALSE(h4s().time);
    EXPECT_EQ(mismatchAtRest(), "");
    // The next swing that hits pays once.
    hammerOn(cellAt(5, 4));
    ASSERT_TRUE(settle());
    EXPECT_EQ(ss().newscore, 80);
    EXPECT_EQ(stock(4), 2);
}

TEST_F(Hammer, TheNameRepairDueWhileAColumnClosesWaitsForIt) {
    // Column 9 is one group of ten "5": pressed, it leaves an empty column, which is closed
    // over a dozen frames. The blow lands low in column 0, and the tiles above fall into its
    // area while it fades: they are touched ("8") while their cells keep their kinds, and only
    // the name repair a second after the hit gives them their kinds back.
    Board b = Board::noPairs();
    for (int y = 0; y < 10; ++y) b(9, y) = "5";
    craft(b);
    hammerOn(cellAt(0, 1));
    ASSERT_TRUE(h4s().time);
    auto struckTiles = [] {
        int n = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) n += lv().tile(x, y)->name == "8";
        return n;
    };
    ASSERT_GT(struckTiles(), 0);
    // The press timed so that the column closes just as the repair comes due: the marking
    // takes 0.2 s, the empty column is seen a frame later.
    ASSERT_TRUE(lv().until([] { return h4s().timer > 0.7f; }, 120));
    lv().pressCell(9, 0);
    bool dueWhileClosing = false;
    for (int i = 0; i < 120 && (h4s().time || busy()); ++i) {
        const bool pending = h4s().time;
        h().frames(1);
        if (gs().startbool && ((h4s().time && h4s().timer > 1) || (pending && !h4s().time))) dueWhileClosing = true;
    }
    ASSERT_TRUE(dueWhileClosing) << "the repair came due while the column closed";
    ASSERT_TRUE(settle());
    EXPECT_FALSE(h4s().time);
    EXPECT_EQ(struckTiles(), 0);
    EXPECT_EQ(lv().name(0, 0), "null");  // the column was closed
    EXPECT_EQ(mismatchAtRest(), "");
}

TEST_F(Hammer, TheNextSwingStartsWhereTheLastOneEnded) {
    Swing first = swingAt({0, 3.0f});
    Swing second = swingAt({0, 3.0f});
    // The scene starts the hammer at +30 degrees; every swing ends at its strike angle, just past
    // +47 (the z component of its rotation passing 0.4), and the next starts there.
    EXPECT_NEAR(first.startDegrees, 30, 0.01f);
    EXPECT_GT(first.endDegrees, 47.1f);
    EXPECT_NEAR(second.startDegrees, first.endDegrees, 0.01f);
    EXPECT_NEAR(second.startDegrees, 47, 3.5f);
    // 200 degrees a second: 3.33 a frame back to the turn below -34.9, then forward.
    EXPECT_EQ(first.back, 20);
    EXPECT_GT(second.back, first.back);
    EXPECT_EQ(second.forward, first.forward);
    // The fade: opacity 1 in the strike's own frame, then 0.97 ... 0.01 and one step below 0, in
    // whose frame the hammer parks: 34 frames after the strike, its area live all along.
    EXPECT_EQ(first.fade, 34);
    EXPECT_EQ(second.fade, 34);
}

TEST_F(Hammer, ATapOnTheIconPutsTheHammerBack) {
    long long f = h().engine().frameCount();
    Vec2 icon = at("hammerimg");
    h().down(icon.x, icon.y);
    EXPECT_TRUE(cs().abool);
    EXPECT_NEAR(hammer()->position().x, icon.x, 1e-5f);
    EXPECT_NEAR(hammer()->position().y, icon.y + 1, 1e-5f);
    h().up(icon.x, icon.y);
    EXPECT_FALSE(cs().abool);
    h().frames(60);
    EXPECT_EQ(cs().a, 0);
    EXPECT_EQ(hammer()->position().xy(), (Vec2{-7, 0}));
    EXPECT_EQ(blows(f), 0);
    EXPECT_EQ(stock(4), 3);
}

TEST_F(Hammer, ASwingingHammerCannotBePickedUpAgain) {
    // The last hammer, and a second grab while its blow still fades on the board (its area live):
    // no second blow comes of it, nothing is smashed along the drag, nothing more is paid.
    setStock(4, 1);
    craft(Board::withSparePair());
    Vec2 off = strikeOffset();
    Vec2 target = cellAt(5, 4);
    drag(at("hammerimg"), {target.x - off.x, target.y - off.y});
    ASSERT_TRUE(lv().until([] { return cs().a == 3; }, 120));
    h().frames(3);
    long long f = h().engine().frameCount();
    Vec3 struck = hammer()->position();
    drag(at("hammerimg"), cellAt(2, 7));
    EXPECT_FALSE(cs().abool);
    EXPECT_EQ(cs().a, 3);  // still the first blow's fade
    EXPECT_EQ(hammer()->position(), struck);
    ASSERT_TRUE(lv().until([] { return cs().a == 0; }, 120));
    ASSERT_TRUE(lv().until([] { return !h4s().time; }, 120));
    ASSERT_TRUE(settle());
    EXPECT_EQ(blows(f), 0);
    EXPECT_EQ(gs().s, 5);
    EXPECT_EQ(ss().newscore, 80);
    EXPECT_EQ(stock(4), 0);
}

TEST_F(Hammer, PickingTheHammerUpReturnsArmedRockets) {
    tap("rocketimg");
    tap("rocketleftimg");
    ASSERT_TRUE(cs().roketbool && cs().roketbool2);
    tap("hammerimg");
    EXPECT_FALSE(cs().roketbool);
    EXPECT_FALSE(cs().roketbool2);
    EXPECT_EQ(rocket()->position().xy(), (Vec2{-5, 0}));
    EXPECT_EQ(rocket2()->position().xy(), (Vec2{-5, 1}));
    EXPECT_EQ(stock(0), 3);
    EXPECT_EQ(stock(1), 3);
}

}  // namespace
}  // namespace boostertest
