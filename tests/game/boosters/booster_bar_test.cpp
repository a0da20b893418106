// The booster bar: its stock labels, its input area, the gem choice panel's opening and closing,
// and which icons answer while the panel is open.
#include <functional>

#include "tests/game/boosters/booster_fixture.h"

namespace boostertest {
namespace {

// Runs on its own LevelFixture for each case instead of the shared level, because the stored
// stocks have to be in place before the level starts. In the second case quantity0 is 7 and shows
// "7", quantity2 is 0 and shows "+" at size 64, and quantity1, which is not stored, shows "3".
TEST(BoosterBarStart, StocksShowByTheStockLabelRule) {
    struct Case {
        const char* what;
        std::map<std::string, int> stored;
        std::vector<std::string> texts;
        std::vector<int> sizes;
    };
    const std::vector<Case> cases = {
        {"nothing stored: three of each, stored", {}, {"3", "3", "3", "3", "3"}, {30, 30, 30, 30, 30}},
        {"stored stocks", {{"quantity0", 7}, {"quantity2", 0}, {"quantity4", 12}}, {"7", "3", "+", "3", "12"},
         {30, 30, 64, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::HarnessOptions o;
        o.ints = c.stored;
        qvtest::LevelFixture lv(o);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const std::string key = "quantity" + std::to_string(i);
            auto* label = lv.cs().quantity_text[size_t(i)]->get<engine::Label>();
            EXPECT_EQ(label->text, c.texts[size_t(i)]);
            EXPECT_EQ(label->fontSize, c.sizes[size_t(i)]);
            EXPECT_TRUE(lv.h.store().has(key));
            EXPECT_EQ(lv.cs().quantity_help[size_t(i)], lv.h.store().getInt(key));
            // A key the case left out must have been written to the store as 3, not just shown as
            // 3. A stored 0 counts as present and stays 0.
            if (!c.stored.count(key)) {
                EXPECT_EQ(lv.h.store().getInt(key), 3);
            }
        }
    }
}

// These tests share one level, so each relies on the reset that BoosterTest runs before it: stocks
// at 3, panel shut, rockets and hammer parked.
class BoosterBar : public BoosterTest {};

// One way to spend a booster from start to finish. The index is the stock number, the digit that
// ends its "quantity" key.
struct Use {
    const char* booster;
    int index;
    std::function<void()> use;
};

TEST_F(BoosterBar, UsingTheLastOfEachBoosterLeavesAPlus) {
    const std::vector<Use> uses = {
        {"row rocket", 0, [] {
             // A rocket takes two taps: the icon arms it, then a board cell launches it. The wait
             // lasts until its flight flag drops, or 200 frames at most.
             tap("rocketleftimg");
             tap(cellAt(2, 2));
             lv().until([] { return !rs2().t2; }, 200);
         }},
        {"column rocket", 1, [] {
             tap("rocketimg");
             tap(cellAt(2, 2));
             lv().until([] { return !rs().t; }, 200);
         }},
        {"six-gem piece", 2, [] { dropSixPiece(cellAt(4, 4)); }},
        {"gem choice token", 3, [] { dropToken(0, cellAt(5, 5)); }},
        {"hammer", 4, [] { hammerOn(cellAt(6, 6)); }},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.booster);
        reset();
        // Only this stock goes to 1. The reset left the other four at 3, which is what the loop
        // further down compares them with.
        setStock(u.index, 1);
        u.use();
        h().frames(4);
        EXPECT_EQ(stock(u.index), 0);
        EXPECT_EQ(cs().quantity_help[size_t(u.index)], 0);
        EXPECT_EQ(stockLabel(u.index)->text, "+");
        EXPECT_EQ(stockLabel(u.index)->fontSize, 64);
        for (int i = 0; i < 5; ++i) {
            if (i != u.index) {
                EXPECT_EQ(stock(i), 3) << "booster " << i;
            }
        }
        // With none left the icon gives no piece.
        if (u.index == 2) {
            // The same drag again at stock 0 must leave 0 and not -1.
            u.use();
            h().frames(4);
            EXPECT_EQ(stock(u.index), 0);
        }
    }
}

TEST_F(BoosterBar, TheInputAreaTakesTheBarAndNeverABoardCell) {
    ps().clickbool = false;  // no group presses while the cells are tried
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            Vec2 p = cellAt(x, y);
            h().down(p.x, p.y);
            // The pressed object is read between the down and the up, while the pointer is still
            // held on the cell.
            EXPECT_EQ(h().engine().pressedObject(), lv().cell(x, y)) << x << ", " << y;
            h().up(p.x, p.y);
        }
    // The cell checks above are EXPECTs, which do not leave the test, so group presses are
    // switched on again even after a failed cell.
    ps().clickbool = true;
    Object* bar = h().find("boosterbar");
    auto takenByBar = [&](Vec2 p, const std::string& what) {
        h().down(p.x, p.y);
        EXPECT_EQ(h().engine().pressedObject(), bar) << what;
        h().up(p.x, p.y);
    };
    for (const char* icon : {"hammerimg", "sixgemsimg", "gemsimg", "rocketimg", "rocketleftimg"}) {
        restoreBoosters();  // each icon from rest (a tap on the gem choice icon opens its panel)
        Vec2 p = at(icon);
        // The whole press zone of the icon, 0.5 each way, belongs to the bar.
        for (Vec2 d : {Vec2{0, 0}, Vec2{-0.45f, -0.45f}, Vec2{0.45f, 0.45f}}) takenByBar({p.x + d.x, p.y + d.y}, icon);
    }
    restoreBoosters();
    openPanel();
    // openPanel waits at most 30 frames and drops the result, so this stops the test before
    // buttons of a panel that is not fully open are pressed.
    ASSERT_EQ(cs().b, 2);
    for (const char* button : {"g0", "g1", "g2", "g3", "g4"}) takenByBar(at(button), button);
}

TEST_F(BoosterBar, TheGemChoicePanelOpensAndClosesInSteps) {
    std::vector<float> scales;
    // The pointer calls run a frame each, so the panel already grows on the press: 0.1 after the
    // down, 0.2 after the up. Five single frames then bring it to 0.5 and on to its full 0.55,
    // where a whole step would have given 0.6.
    h().down(at("gemsimg").x, at("gemsimg").y);
    scales.push_back(panelScale());
    h().up(at("gemsimg").x, at("gemsimg").y);
    scales.push_back(panelScale());
    for (int i = 0; i < 5; ++i) {
        h().frames(1);
        scales.push_back(panelScale());
    }
    const std::vector<float> opening = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.55f, 0.55f};
    ASSERT_EQ(scales.size(), opening.size());
    for (size_t i = 0; i < scales.size(); ++i) EXPECT_NEAR(scales[i], opening[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(cs().b, 2);
    EXPECT_TRUE(cs().gemsbool);
    EXPECT_EQ(stock(3), 3);  // opening the panel takes nothing

    scales.clear();
    tap("del");
    // The tap has already run two frames, so the first sample is 0.55 - 2 * 0.1 = 0.35.
    scales.push_back(panelScale());
    // Six samples here and the one above make seven, the length of the closing table. The
    // comparison indexes that table by the number of samples, so the two must change together.
    for (int i = 0; i < 6; ++i) {
        h().frames(1);
        scales.push_back(panelScale());
    }
    // Down by 0.1 a frame (the press frame and the release frame included), one negative step,
    // then shut.
    const std::vector<float> closing = {0.35f, 0.25f, 0.15f, 0.05f, -0.05f, 0.0f, 0.0f};
    for (size_t i = 0; i < scales.size(); ++i) EXPECT_NEAR(scales[i], closing[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(cs().b, 0);
    EXPECT_FALSE(cs().gemsbool);
    EXPECT_EQ(stock(3), 3);
}

TEST_F(BoosterBar, WithNoTokensLeftThePanelStaysShut) {
    setStock(3, 0);
    tap("gemsimg");
    // Opening takes six frames to reach full size, so with the tap's two frames these eight are
    // enough for a panel that had started to open to show.
    h().frames(8);
    EXPECT_EQ(cs().b, 0);
    EXPECT_EQ(panelScale(), 0.0f);
}

// None left: the icon shows "+", and a tap on it opens the exchange, as the coin counter does.
TEST_F(BoosterBar, ATapOnABoosterShowingPlusOpensTheExchange) {
    const char* const icons[5] = {"rocketleftimg", "rocketimg", "sixgemsimg", "gemsimg", "hammerimg"};  // by booster
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(icons[i]);
        // The reset also shuts the exchange that the previous icon opened, so each icon starts
        // with aaa at 0.
        reset();
        setStock(i, 0);
        // Taken before the tap, so that only click sounds from this icon's tap are counted.
        const long long since = frame();
        tap(icons[i]);
        EXPECT_NE(exchange().aaa, 0);
        EXPECT_TRUE(lv().until([] { return exchange().aaa == 4; }, 40)) << "the exchange opens";
        EXPECT_EQ(playtest::soundsSince(h().engine(), "clicksound", since), 1);
        // And nothing else happens on the bar.
        EXPECT_EQ(cs().b, 0);
        EXPECT_FALSE(cs().abool);
        EXPECT_FALSE(cs().roketbool);
        EXPECT_FALSE(cs().roketbool2);
        EXPECT_EQ(playtest::countNamed(h().engine(), "newsixgobj"), 0);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(stock(k), k == i ? 0 : 3) << "booster " << k;
    }
    struct NoOpen {
        const char* what;
        std::function<void()> act;
    };
    // Each of these must leave aaa at 0. The tap on a "+" above makes it nonzero at once, so the
    // few frames run after each act are ample.
    const std::vector<NoOpen> none = {
        {"a booster with some left", [] { tap("hammerimg"); }},
        {"a \"+\" pressed and dragged away", [] {
             // The press lands on the "+" but the release is elsewhere, which must not count as a
             // tap.
             setStock(2, 0);
             drag(at("sixgemsimg"), {at("sixgemsimg").x, 2.5f});
         }},
        {"a \"+\" under the open gem choice panel", [] {
             setStock(4, 0);
             openPanel();
             tap("hammerimg");
         }},
        {"the level failed", [] {
             setStock(2, 0);
             gs().gameoverbool = true;
             tap("sixgemsimg");
             // The flag is up only for the tap and is lowered inside the case, so the frames that
             // follow and later tests run with the level in play.
             gs().gameoverbool = false;
         }},
    };
    for (const NoOpen& c : none) {
        SCOPED_TRACE(c.what);
        reset();
        c.act();
        h().frames(4);
        EXPECT_EQ(exchange().aaa, 0);
    }
}

TEST_F(BoosterBar, WhileThePanelIsOpenTheOtherIconsDoNotAnswer) {
    for (const char* icon : {"hammerimg", "sixgemsimg", "rocketimg", "rocketleftimg"}) {
        SCOPED_TRACE(icon);
        reset();
        Vec2 p = at(icon);  // lies under the open panel
        openPanel();
        // Recorded with the panel already open and before the drag, so any movement found
        // afterwards comes from the covered icon having answered.
        Vec3 colAt = rocket()->position(), rowAt = rocket2()->position(), hammerAt = hammer()->position();
        drag(p, {p.x, 2.5f});  // up and off the board
        h().frames(4);
        EXPECT_FALSE(cs().abool);
        EXPECT_EQ(cs().a, 0);
        EXPECT_EQ(hammer()->position(), hammerAt);
        EXPECT_FALSE(cs().roketbool);
        EXPECT_FALSE(cs().roketbool2);
        EXPECT_EQ(rocket()->position(), colAt);
        EXPECT_EQ(rocket2()->position(), rowAt);
        EXPECT_EQ(playtest::countNamed(h().engine(), "newsixgobj"), 0);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(stock(i), 3) << "booster " << i;
    }
}

TEST_F(BoosterBar, AGroupPressClosesTheOpenPanel) {
    Board b = Board::withSparePair();
    // Two neighbouring "5" tiles make a group that a single press can clear.
    b(3, 2) = "5";
    b(4, 2) = "5";
    craft(b);
    openPanel();
    ASSERT_EQ(cs().b, 2);
    lv().pressCell(3, 2);
    // Right after the press the panel may still be on its way shut (3) or already shut (0). The
    // wait below covers the first case.
    EXPECT_TRUE(cs().b == 3 || cs().b == 0);
    lv().until([] { return cs().b == 0; }, 20);
    EXPECT_EQ(panelScale(), 0.0f);
    EXPECT_EQ(stock(3), 3);
    EXPECT_TRUE(settle());
    // The press that shuts the panel also clears the pair, two tiles at 10 points each, so it is
    // not swallowed by the closing.
    EXPECT_EQ(ss().newscore, 2 * 10);
}

}  // namespace
}  // namespace boostertest
