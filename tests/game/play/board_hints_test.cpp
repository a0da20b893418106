// The hints for a stuck player: the hand that points at a wall when every pair left has a tile
// under a wall and nothing was pressed for five seconds, and the notice "No moves left" when no
// pair is left below the target, until a booster is used or the level-failed panel comes.
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/actions/board_hint_script.h"
#include "game/level_panels/obmen_script.h"
#include "tests/game/boosters/booster_fixture.h"
#include "tests/game/level/level_scene.h"

namespace boostertest {
namespace {

constexpr const char* kNoMoves = "No moves left — use a booster or tap to finish";

game::BoardHintScript& hints(qvtest::Harness& h) { return *h.engine().findOfType<game::BoardHintScript>(); }
Object* hand(qvtest::Harness& h) { return h.engine().findIncludingInactive("wallhand"); }
Object* notice(qvtest::Harness& h) { return h.engine().findIncludingInactive("nomoves"); }
bool handShown(qvtest::Harness& h) { return hand(h)->activeInHierarchy(); }
bool noticeShown(qvtest::Harness& h) { return notice(h)->activeInHierarchy(); }

// A press that reaches nothing (the header's backing): it only counts as a press.
void pressNothing(qvtest::Harness& h) {
    h.down(0, 6.2f);
    h.up(0, 6.2f);
}

class BoardHints : public BoosterTest {
protected:
    // A wall resting on its cell, with the cell's column and row.
    static game::StenaScript* restingWall() {
        for (Object* o : h().engine().liveObjects())
            if (auto* w = o->get<game::StenaScript>(); w && w->prbool && w->a < 9) return w;
        return nullptr;
    }
    // No pair on the board but one of kind 5 whose left tile lies under the wall.
    static Board hiddenPairUnder(const game::StenaScript& w) {
        Board b = Board::noPairs();
        b(w.a, w.b) = "5";
        b(w.a + 1, w.b) = "5";
        return b;
    }
    static bool shown() { return handShown(h()); }
};

TEST_F(BoardHints, TheHandPointsAtAWallOverTheOnlyPairAfterFiveSecondsWithoutAPress) {
    game::StenaScript* w = restingWall();
    ASSERT_NE(w, nullptr) << "level 1 drops walls";
    craft(hiddenPairUnder(*w));
    ASSERT_TRUE(settle());
    pressNothing(h());
    const double pressed = h().engine().time();
    h().seconds(4.9);
    EXPECT_FALSE(shown()) << "not before five seconds";
    ASSERT_TRUE(lv().until([] { return shown(); }, 20));
    EXPECT_NEAR(h().engine().time() - pressed, 5.0, 2.0 / 60);
    EXPECT_EQ(hints(h()).wall, w->object());
    // The fingertip (the picture's ring, its lower left) lies on the wall.
    Vec3 tip = hand(h())->transformPoint({-38, -52, 0});
    EXPECT_LT((tip.xy() - at(w->object())).length(), 0.2f);
    EXPECT_FALSE(noticeShown(h())) << "a pair is left: no notice";
    // It bobs along its finger while it waits.
    Vec2 was = at(hand(h()));
    h().frames(15);
    EXPECT_GT((at(hand(h())) - was).length(), 0.01f);
    EXPECT_EQ(hints(h()).wall, w->object());
    // Any press sends it away at once, and the wait starts again.
    h().down(0, 6.2f);
    EXPECT_FALSE(shown());
    h().up(0, 6.2f);
    h().seconds(4.5);
    EXPECT_FALSE(shown());
    h().seconds(0.6);
    EXPECT_TRUE(shown());
}

TEST_F(BoardHints, NoHandWhileAPairLiesInTheOpenOrNoPairIsLeftOrSomethingIsInFront) {
    game::StenaScript* w = restingWall();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* what;
        Board board;
        std::function<void()> then;
    };
    Board open = hiddenPairUnder(*w);
    open(8, 9) = open(9, 9) = "5";  // top right, far from the walls of level 1
    const std::vector<Case> cases = {
        {"a pair in the open too", open, [] {}},
        {"no pair at all", Board::noPairs(), [] {}},
        {"the gem choice panel open", hiddenPairUnder(*w), [] { openPanel(); }},
        {"the exchange open", hiddenPairUnder(*w), [] { h().press("moneytext"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        craft(c.board);
        ASSERT_TRUE(settle());
        pressNothing(h());
        c.then();
        h().seconds(6);
        EXPECT_FALSE(shown());
        EXPECT_EQ(hints(h()).wall, nullptr);
        // Put back what the case opened.
        if (auto* ob = h().engine().findOfType<game::ObmenScript>(); ob && ob->aaa != 0) {
            ob->UpBtn();
            h().frames(30);
        }
    }
}

TEST_F(BoardHints, TheNoMovesNoticeComesWhenTheBoardLiesStillWithNoPairAndGoesWithABooster) {
    craft(Board::noPairs());
    EXPECT_FALSE(noticeShown(h())) << "not at once";
    ASSERT_TRUE(lv().until([] { return noticeShown(h()); }, 60));
    EXPECT_EQ(leveltest::text(h(), "nomovestext"), kNoMoves);
    EXPECT_FALSE(handShown(h()));
    // A kind token that makes no pair: the notice goes as the booster is used, and comes back once
    // the board has lain still again, as it still has no pair.
    dropToken(4, cellAt(5, 5));
    ASSERT_EQ(lv().name(5, 5), "5");
    EXPECT_FALSE(noticeShown(h()));
    EXPECT_TRUE(lv().until([] { return noticeShown(h()); }, 60));
    // A six-gem piece makes a group: the notice goes and stays away.
    dropSixPiece(cellAt(4, 4));
    h().frames(1);
    EXPECT_FALSE(noticeShown(h()));
    h().seconds(2);
    EXPECT_FALSE(noticeShown(h()));
}

TEST_F(BoardHints, TheHiddenTileIsPlayedByATapOnItsWall) {
    game::StenaScript* w = restingWall();
    ASSERT_NE(w, nullptr);
    Object* wallObject = w->object();
    const int a = w->a;
    craft(hiddenPairUnder(*w));
    ASSERT_TRUE(settle());
    const Vec3 at = wallObject->position();
    h().down(at.x, at.y);
    h().up(at.x, at.y);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ss().newscore, 2 * 10);
    EXPECT_EQ(lv().name(a, 9), "9") << "the column above fell by one";
    h().seconds(1);
    EXPECT_FALSE(wallObject->alive()) << "the wall broke with its cell";
}

// In a level of its own: the notice through the tap that ends the level, and none once the target
// is reached.
TEST(NoMovesNotice, StaysThroughTheLastTapAndGoesWithTheFailedPanelAndNeverShowsAtTheTarget) {
    {
        SCOPED_TRACE("below the target");
        qvtest::LevelFixture lv;
        lv.untilPlayable();
        lv.setBoard(Board::noPairs().rows());
        ASSERT_TRUE(lv.until([&] { return noticeShown(lv.h); }, 60));
        lv.pressCell(4, 4);
        lv.h.seconds(0.5);
        EXPECT_TRUE(noticeShown(lv.h)) << "a tap only ends the level";
        ASSERT_TRUE(lv.until([&] { return lv.gs().gameoverbool; }, 120));
        EXPECT_FALSE(noticeShown(lv.h));
        EXPECT_TRUE(lv.ps().level_off);
        lv.h.seconds(2);
        EXPECT_FALSE(noticeShown(lv.h));
    }
    {
        SCOPED_TRACE("target reached");
        qvtest::LevelFixture lv;
        lv.untilPlayable();
        lv.ss().newscore = lv.ls().newscore;
        lv.setBoard(Board::noPairs().rows());
        lv.h.seconds(3);
        EXPECT_FALSE(noticeShown(lv.h));
    }
}

TEST(NoMovesNotice, SaysItInEachLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"RU", "Ходов нет — используйте бустер или нажмите, чтобы закончить"},
        {"DE", "Keine Züge mehr – nutze einen Booster oder tippe zum Beenden"},
        {"FR", "Aucun coup possible – utilisez un booster ou touchez pour terminer"},
        {"EN", kNoMoves},
        {"", kNoMoves},
    };
    for (auto [lang, text] : cases) {
        SCOPED_TRACE(lang);
        qvtest::LevelFixture lv({.strings = {{"LANG", lang}}});
        lv.h.frames(2);
        EXPECT_EQ(leveltest::text(lv.h, "nomovestext"), text);
    }
}

}  // namespace
}  // namespace boostertest

namespace boostertest {
namespace {

// Pictures of the two hints, for a look by eye: the hand at a wall and the notice in the four
// languages. Written only when QV_LEVEL_SHOTS names a folder.
// A crafted board whose tiles also look like their new names (by the pictures of the level's own kinds).
void craftLooking(qvtest::LevelFixture& lv, const Board& b) {
    std::map<std::string, std::string> look;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) look[lv.tile(x, y)->name] = lv.tile(x, y)->get<engine::Image>()->sprite;
    lv.setBoard(b.rows());
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (look.count(lv.tile(x, y)->name)) lv.tile(x, y)->get<engine::Image>()->sprite = look[lv.tile(x, y)->name];
}

TEST(HintPictures, HandAndNotice) {
    const char* dir = std::getenv("QV_LEVEL_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set QV_LEVEL_SHOTS to a folder to write the pictures";
    const std::string out = dir;
    for (const char* lang : {"EN", "RU", "DE", "FR"}) {
        SCOPED_TRACE(lang);
        qvtest::LevelFixture lv({.strings = {{"LANG", lang}, {"MESSENG", "NO"}}});
        lv.untilPlayable();
        lv.h.seconds(1);
        if (std::string(lang) == "EN") {
            game::StenaScript* w = nullptr;
            for (Object* o : lv.h.engine().liveObjects())
                if (auto* s = o->get<game::StenaScript>(); s && s->prbool) w = s;
            ASSERT_NE(w, nullptr);
            Board b = Board::noPairs();
            b(w->a, w->b) = b(w->a + 1, w->b) = "5";
            craftLooking(lv, b);
            lv.h.seconds(5.3);
            ASSERT_TRUE(handShown(lv.h));
            std::string error;
            EXPECT_TRUE(lv.h.screenshot(out + "/wall-hint.png", &error)) << error;
        }
        craftLooking(lv, Board::noPairs());
        lv.h.seconds(1);
        ASSERT_TRUE(noticeShown(lv.h));
        std::string error;
        std::string code = lang;
        for (char& ch : code) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(lv.h.screenshot(out + "/no-moves-" + code + ".png", &error)) << error;
    }
}

}  // namespace
}  // namespace boostertest
