// Boosters used while the board is busy or their stock is spent: a rocket or the six-gem piece
// while the tiles above a cleared group still fall, a row rocket crossing a group that a press is
// marking, the hammer swung again with none left, and a kind token let go before it was dragged.
// Whatever happens, the board ends with the names of the tiles that lie there, and it scores only
// what was cleared or paid for. (Level 1's board: cells (0, 1), (0, 2) and (1, 2) are a group of
// three "5", 45 points; (0, 3) and (1, 3) a pair of "1", 20 points; (7, 0), (8, 0) and (8, 1) a
// group of three "3", 45 points.)
#include <functional>

#include "tests/game/boosters/booster_fixture.h"

namespace boostertest {
namespace {

class BusyBoard : public BoosterTest {};

TEST_F(BusyBoard, BoostersKeepTheNamesOfTheTilesThatLieThereAndScoreOnlyWhatTheyDo) {
    struct Case {
        const char* what;
        std::function<void()> play;
        int score;
    };
    const Case cases[] = {
        {"a column rocket launched up the column whose tiles fall", [] {
             lv().pressCell(0, 1);
             h().frames(12);
             tap("rocketimg");
             lv().pressCell(0, 0);
             lv().until([] { return !rs().t; }, 200);
         }, 45},
        {"the six-gem piece dropped on tiles that fall", [] {
             lv().pressCell(0, 1);
             h().frames(8);
             dropSixPiece(cellAt(1, 6));
         }, 45},
        {"a row rocket crossing the board while a group is marked", [] {
             tap("rocketleftimg");
             lv().pressCell(2, 0);
             h().frames(30);
             lv().pressCell(0, 3);
             lv().until([] { return !rs2().t2; }, 200);
         }, 20},
        {"a press that starts a group and launches the row rocket", [] {
             tap("rocketleftimg");
             lv().pressCell(7, 0);
             lv().until([] { return !rs2().t2; }, 200);
         }, 45},
        {"the last hammer's blow, then a swing with none left", [] {
             setStock(4, 1);
             hammerOn(cellAt(0, 1));  // the tiles above fall into the blow area while it fades
             h().seconds(1.5);
             drag(at("hammerimg"), cellAt(5, 5));
             lv().until([] { return cs().a == 0; }, 200);
         }, 80},
        {"a kind token let go just beside its button before it was dragged", [] {
             openPanel();
             const Vec2 button = at("g0");
             h().down(button.x + 0.18f, button.y);
             h().move(button.x + 0.22f, button.y);
             h().up(button.x + 0.22f, button.y);
             tap("g1");  // another kind taken and put back
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        c.play();
        ASSERT_TRUE(settle());
        EXPECT_EQ(mismatchAtRest(), "");
        EXPECT_EQ(ss().newscore, c.score);
        EXPECT_GE(stock(4), 0);
        EXPECT_EQ(hammer()->position().xy(), (Vec2{-7, 0})) << "the hammer parked";
        h().frames(10);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(playtest::countNamed(h().engine(), "ng" + std::to_string(i)), 0) << "no token left";
    }
}

}  // namespace
}  // namespace boostertest
