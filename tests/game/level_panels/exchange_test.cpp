// The level exchange: captions by the stored balance, a purchase through a price button (coins,
// stock, booster bar, coin counter), a press on a shortfall caption, a damaged balance, the
// opening replayed, the level out of reach under the open panel's dim, and the counter out of
// reach under a level-end panel.
#include <algorithm>
#include <functional>

#include "tests/game/level_panels/panels.h"

namespace {

using namespace panelstest;

const char* const kButtons[] = {"Text100", "Text200", "Text300", "Text400", "Text4002"};

std::string caption(qvtest::LevelFixture& lv, int i) { return leveltest::text(lv.h, std::string(kButtons[i]) + "caption"); }
// Which buttons show the exchange caption ("10100" and so on).
std::string buyable(qvtest::LevelFixture& lv) {
    std::string s;
    for (int i = 0; i < 5; ++i) s += caption(lv, i) == "Exchange" ? '1' : caption(lv, i) == "Not enough" ? '0' : '?';
    return s;
}
engine::Label* stockLabel(qvtest::LevelFixture& lv, int booster) {
    return lv.h.engine().findIncludingInactive("quantitytext" + std::to_string(booster))->get<engine::Label>();
}

void openExchange(qvtest::LevelFixture& lv) {
    lv.h.press("moneytext");
    if (!lv.until([&] { return exchange(lv).aaa == 4; }, 40)) throw std::runtime_error("the exchange never opened");
}

TEST(Exchange, CaptionsFollowTheStoredBalance) {
    struct Case {
        int money;
        const char* buyable;
    };
    for (const Case& c : {Case{0, "00000"}, Case{99, "00000"}, Case{100, "10000"}, Case{250, "11000"},
                          Case{399, "11100"}, Case{400, "11111"}, Case{5000, "11111"}}) {
        SCOPED_TRACE(c.money);
        qvtest::LevelFixture lv(options({{"MONEY", c.money}}));
        lv.h.frames(2);
        EXPECT_EQ(buyable(lv), c.buyable);
        EXPECT_EQ(exchange(lv).c, c.money);
        EXPECT_EQ(exchange(lv).aaa, 0);
    }
}

TEST(Exchange, BuyingTakesThePriceAndAddsOneToTheStock) {
    qvtest::LevelFixture lv(options({{"MONEY", 250}}));
    lv.untilPlayable();
    openExchange(lv);
    EXPECT_EQ(buyable(lv), "11000");
    const long long since = nextFrame(lv.h);
    lv.h.press("Text200");
    EXPECT_EQ(clicks(lv.h, since), 1);
    EXPECT_EQ(lv.h.store().getInt("MONEY"), 50);
    EXPECT_EQ(lv.gs().money, 50);
    EXPECT_EQ(lv.h.store().getInt("quantity2"), 4);
    EXPECT_EQ(lv.cs().quantity_help[2], 4);
    EXPECT_EQ(stockLabel(lv, 2)->text, "4");
    EXPECT_EQ(stockLabel(lv, 2)->fontSize, 30);
    EXPECT_EQ(buyable(lv), "00000");
    EXPECT_EQ(leveltest::text(lv.h, "moneytext"), "50");
    EXPECT_EQ(exchange(lv).aaa, 4);  // the panel stays open
    // The other stocks are untouched.
    for (int b : {0, 1, 3, 4}) EXPECT_EQ(lv.h.store().getInt("quantity" + std::to_string(b)), 3) << b;
}

TEST(Exchange, WithExactlyFourHundredEveryButtonBuysAndAfterTheLastNone) {
    qvtest::LevelFixture lv(options({{"MONEY", 400}}));
    lv.untilPlayable();
    openExchange(lv);
    EXPECT_EQ(buyable(lv), "11111");
    lv.h.press("Text4002");
    EXPECT_EQ(lv.h.store().getInt("MONEY"), 0);
    EXPECT_EQ(lv.gs().money, 0);
    EXPECT_EQ(lv.h.store().getInt("quantity1"), 4);
    EXPECT_EQ(stockLabel(lv, 1)->text, "4");
    EXPECT_EQ(buyable(lv), "00000");
}

// A used-up booster shows "+"; one purchase shows "1" in the ordinary size.
TEST(Exchange, APlusStockBecomesOne) {
    qvtest::LevelFixture lv(options({{"MONEY", 130}, {"quantity4", 0}}));
    lv.untilPlayable();
    EXPECT_EQ(stockLabel(lv, 4)->text, "+");
    EXPECT_EQ(stockLabel(lv, 4)->fontSize, 64);
    openExchange(lv);
    lv.h.press("Text100");
    EXPECT_EQ(stockLabel(lv, 4)->text, "1");
    EXPECT_EQ(stockLabel(lv, 4)->fontSize, 30);
    EXPECT_EQ(lv.h.store().getInt("quantity4"), 1);
    EXPECT_EQ(lv.h.store().getInt("MONEY"), 30);
}

// A row that cannot buy is drawn dimmed (its pictures and texts, the caption too), and a purchase
// pops the booster's new stock up on its row for a moment.
TEST(Exchange, RowsThatCannotBuyAreDimmedAndAPurchasePopsTheNewStock) {
    qvtest::LevelFixture lv(options({{"MONEY", 250}}));
    lv.untilPlayable();
    openExchange(lv);
    auto& e = lv.h.engine();
    auto dimmed = [&] {
        std::string s;
        for (int i = 0; i < 5; ++i) {
            const std::string b = kButtons[i];
            const float row = leveltest::opacity(e.findIncludingInactive(b));
            const float picture = leveltest::opacity(e.findIncludingInactive(b + "picture"));
            const float price = e.findIncludingInactive(b + "price")->get<engine::Label>()->color.a;
            const float text = e.findIncludingInactive(b + "caption")->get<engine::Label>()->color.a;
            const bool full = row == 1 && picture == 1 && price == 1 && text == 1;
            const bool dim = row < 0.6f && picture < 0.6f && price < 1 && text < 1 && text >= 0.6f;
            s += full ? '0' : dim ? '1' : '?';
        }
        return s;
    };
    EXPECT_EQ(dimmed(), "00111");
    auto badge = [&](int i) { return e.findIncludingInactive(std::string(kButtons[i]) + "stock"); };
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(badge(i)->activeSelf()) << i;
    lv.h.press("Text200");
    EXPECT_EQ(dimmed(), "11111");
    ASSERT_TRUE(badge(1)->activeInHierarchy());
    EXPECT_EQ(leveltest::text(lv.h, "Text200stocktext"), "4");
    EXPECT_FLOAT_EQ(leveltest::opacity(badge(1)), 1.0f) << "the badge shows at full strength on a dimmed row";
    for (int i : {0, 2, 3, 4}) EXPECT_FALSE(badge(i)->activeSelf()) << i;
    // It pops: up past full size, back, and gone after a moment.
    float most = 0;
    const int frames = panelstest::framesUntil(lv.h, [&] {
        most = std::max(most, badge(1)->localScale().x);
        return !badge(1)->activeSelf();
    });
    EXPECT_GT(most, 1.1f);
    EXPECT_NEAR(frames / 60.0, game::ExchangePanel::kStockPopSeconds, 0.1);
    EXPECT_EQ(exchange(lv).aaa, 4) << "the panel stays open";
}

// A press on a shortfall caption closes the panel and changes nothing; so does one on a caption
// left empty by a damaged, negative balance, whatever the price.
TEST(Exchange, APressWithoutTheExchangeCaptionOnlyCloses) {
    struct Case {
        int money;
        const char* button;
        const char* caption;
    };
    // A damaged balance below 0 counts as none.
    for (const Case& c : {Case{150, "Text200", "Not enough"}, Case{-5, "Text100", "Not enough"}}) {
        SCOPED_TRACE(c.money);
        qvtest::LevelFixture lv(options({{"MONEY", c.money}}));
        lv.untilPlayable();
        openExchange(lv);
        for (int i = c.money < 0 ? 0 : 1; i < 5; ++i) EXPECT_EQ(caption(lv, i), c.caption) << i;
        const long long since = nextFrame(lv.h);
        lv.h.press(c.button);
        EXPECT_EQ(clicks(lv.h, since), 1);
        EXPECT_EQ(exchange(lv).aaa, 5);  // shrinking since the release
        ASSERT_TRUE(lv.until([&] { return exchange(lv).aaa == 0; }, 20));
        EXPECT_EQ(lv.h.engine().findIncludingInactive("obmenimg")->localScale().x, 0.0f);
        EXPECT_FALSE(lv.h.engine().findIncludingInactive("blackimg")->activeSelf());
        EXPECT_EQ(lv.h.store().getInt("MONEY"), c.money);
        EXPECT_EQ(lv.gs().money, std::max(0, c.money));
        for (int b = 0; b < 5; ++b) EXPECT_EQ(lv.h.store().getInt("quantity" + std::to_string(b)), 3) << b;
        for (int i = c.money < 0 ? 0 : 1; i < 5; ++i) EXPECT_EQ(caption(lv, i), c.caption) << i;
    }
}

// Opened again while open (the coin counter lies under the panel's dim then, so it is the
// operation itself), the panel plays the opening from the resting scale: two growth frames, the
// dimming image 0.05 darker on each, and two settling frames.
TEST(Exchange, OpeningItAgainReplaysTheOpening) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    openExchange(lv);
    engine::Object* panel = lv.h.engine().findIncludingInactive("obmenimg");
    engine::Object* dim = lv.h.engine().findIncludingInactive("blackimg");
    EXPECT_EQ(panel->localScale().x, 0.9000001f);
    EXPECT_FLOAT_EQ(leveltest::opacity(dim), 0.55f);
    const long long since = lv.h.engine().frameCount();
    exchange(lv).DownBtn();
    lv.h.frames(1);  // the frame shows the dimming image again
    EXPECT_EQ(clicks(lv.h, since), 1);
    EXPECT_EQ(exchange(lv).aaa, 2);
    struct Step {
        int state;  // after the frame
        float scale, opacity;
    };
    const Step steps[] = {{2, 1.0000001f, 0.6f}, {3, 1.1000001f, 0.65f}, {3, 1.0000001f, 0.65f}, {4, 0.9000001f, 0.65f}};
    for (const Step& s : steps) {
        lv.h.frames(1);
        EXPECT_EQ(exchange(lv).aaa, s.state);
        EXPECT_EQ(panel->localScale().x, s.scale);
        EXPECT_EQ(panel->localScale().y, s.scale);
        EXPECT_FLOAT_EQ(leveltest::opacity(dim), s.opacity);
    }
}

// While the exchange is open its dim takes every press around the panel, as the pause and
// settings dims do: the board, the booster bar, the coin counter and the gear are out of reach. Once it has
// closed, the same group press scores. (On level 1 cells (0, 1), (0, 2) and (1, 2), beside the
// panel, are a group of three: 45 points.)
TEST(Exchange, ItsDimKeepsTheLevelOutOfReach) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    openExchange(lv);
    engine::Object* panel = lv.h.engine().findIncludingInactive("obmenimg");
    const engine::Vec3 scale = panel->localScale();
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    auto at = [&](const char* name) { return lv.h.find(name)->position(); };
    const Case cases[] = {
        {"a group press beside the panel", [&] { lv.pressCell(0, 1); }},
        {"the column rocket's icon", [&] { lv.h.press("rocketimg"); }},
        {"the hammer carried over the board", [&] {
             const engine::Vec3 from = at("hammerimg"), to = lv.cell(4, 4)->position();
             lv.h.down(from.x, from.y);
             lv.h.move(from.x + 0.5f, from.y + 1);
             lv.h.move(to.x, to.y);
             lv.h.up(to.x, to.y);
         }},
        {"the coin counter", [&] { lv.h.press("moneytext"); }},
        {"the settings' gear", [&] { lv.h.press("settingbtn"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> board = lv.board();
        c.act();
        lv.h.seconds(2);
        EXPECT_EQ(lv.ss().newscore, 0);
        EXPECT_EQ(lv.board(), board);
        EXPECT_FALSE(lv.cs().roketbool);
        EXPECT_EQ(lv.h.find("hammer4")->position().x, -7.0f) << "the hammer stays parked";
        for (int b = 0; b < 5; ++b) EXPECT_EQ(lv.h.store().getInt("quantity" + std::to_string(b)), 3) << b;
        EXPECT_EQ(exchange(lv).aaa, 4);
        EXPECT_EQ(panel->localScale().x, scale.x) << "no second opening";
        EXPECT_FALSE(settings(lv).bb);
    }
    lv.h.press("obmenclose");
    ASSERT_TRUE(lv.until([&] { return exchange(lv).aaa == 0; }, 30));
    lv.pressCell(0, 1);
    lv.h.seconds(1);
    EXPECT_EQ(lv.ss().newscore, 45);
}

// Opened while the start panel is still up, the exchange keeps "blackimg", its dim, when the start
// panel ends: shown, as dark as the exchange made it, and taking the presses around the panel.
TEST(Exchange, KeepsItsDimWhenTheStartPanelEndsUnderIt) {
    qvtest::LevelFixture lv(options());
    ASSERT_TRUE(lv.until([&] { return lv.h.find("gamestartimg")->position().y < 0.25f; }, 400));
    openExchange(lv);
    engine::Object* dim = lv.h.engine().findIncludingInactive("blackimg");
    const float opacity = leveltest::opacity(dim);
    lv.untilPlayable();
    EXPECT_TRUE(dim->activeSelf());
    EXPECT_FLOAT_EQ(leveltest::opacity(dim), opacity);
    lv.pressCell(0, 1);
    lv.h.seconds(1);
    EXPECT_EQ(lv.ss().newscore, 0);
    lv.h.press("obmenclose");
    ASSERT_TRUE(lv.until([&] { return exchange(lv).aaa == 0; }, 30));
    EXPECT_FALSE(dim->activeSelf());
}

// Under a level-end panel the coin counter takes no press (the coins of the level would be lost
// to an exchange), nor does the panel take it for its own; the settings button still works.
// During the coin shower the exchange is still in reach: a purchase then takes its price from the
// running count and keeps the coins already counted, which "next" stores.
TEST(Exchange, APurchaseDuringTheCoinShowerKeepsTheCoinsCounted) {
    qvtest::LevelFixture lv(options({{"MONEY", 500}}));
    lv.untilPlayable();
    passByOnePress(lv);
    ASSERT_TRUE(lv.until([&] { return lv.gs().money >= 510; }, 600)) << "no coins were counted";
    openExchange(lv);
    const int counted = lv.gs().money - 500;
    lv.h.press("Text100");
    EXPECT_EQ(lv.h.store().getInt("quantity4"), 4);
    EXPECT_EQ(lv.h.store().getInt("MONEY"), 400);
    EXPECT_GE(lv.gs().money, 400 + counted);
    lv.h.press("obmenclose");
    untilPassedPanelRests(lv);
    const int total = lv.gs().money;
    EXPECT_EQ(total, 400 + 73);  // every coin of the shower, less the price
    lv.h.press("buttonnext");
    EXPECT_EQ(lv.h.store().getInt("MONEY"), total);
}

TEST(Exchange, TheCoinCounterIsOutOfReachUnderALevelEndPanel) {
    for (bool passed : {true, false}) {
        SCOPED_TRACE(passed ? "passed" : "failed");
        qvtest::LevelFixture lv(options({{"MONEY", 500}}));
        lv.untilPlayable();
        if (passed) {
            passByOnePress(lv);
            untilPassedPanelRests(lv);
        } else {
            lv.setBoard(boardRows(noPairKind));
            lv.pressCell(4, 4);  // a lone tile: no pair is left, the level fails
            ASSERT_TRUE(lv.until([&] { return lv.ps().value == 2; }, 400));
        }
        const long long since = nextFrame(lv.h);
        lv.h.press("moneytext");
        lv.h.frames(5);
        EXPECT_EQ(exchange(lv).aaa, 0);
        EXPECT_EQ(clicks(lv.h, since), 0);
        lv.h.press("settingbtn");
        EXPECT_TRUE(settings(lv).bb);
    }
}

}  // namespace
