// A panel on its way out takes no more presses: from the frame its closing starts, while it still
// shrinks and its dim still fades, a press reaches what lies beneath — a board cell in the level
// scene, a home button in the home scene — for each of the six panels that pop.
#include <functional>

#include "tests/game/home/home_scene.h"
#include "tests/game/level_panels/panels.h"

namespace {

using namespace panelstest;

// The dim still shows at the moment of the press.
void expectFading(engine::Object* dim) {
    ASSERT_NE(dim, nullptr);
    EXPECT_TRUE(dim->activeInHierarchy());
    EXPECT_GT(leveltest::opacity(dim), 0.2f);
}

TEST(ClosingPanels, ALevelPanelOnItsWayOutLetsABoardPressThrough) {
    struct Case {
        const char* panel;
        const char* opener;  // "" = the back key
        const char* closer;  // "" = the back key
        const char* dim;
        std::function<int(qvtest::LevelFixture&)> state;  // the panel's pop state
        int open, closing;
    };
    const Case cases[] = {
        {"pause", "", "", "black", [](qvtest::LevelFixture& lv) { return pause(lv).value; }, 3, 4},
        {"settings", "settingbtn", "settingclose", "black3", [](qvtest::LevelFixture& lv) { return settings(lv).value; }, 3, 4},
        {"exchange", "moneytext", "obmenclose", "blackimg", [](qvtest::LevelFixture& lv) { return exchange(lv).aaa; }, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        qvtest::LevelFixture lv(options());
        lv.untilPlayable();
        // One pair, in the middle of the board, under the panel itself.
        lv.setBoard(boardRows([](int x, int y) { return (x == 4 || x == 5) && y == 5 ? 5 : noPairKind(x, y); }));
        auto act = [&](const char* button) { *button ? lv.h.press(button) : lv.h.back(); };
        act(c.opener);
        ASSERT_TRUE(lv.until([&] { return c.state(lv) == c.open; }, 40));
        act(c.closer);
        ASSERT_EQ(c.state(lv), c.closing);
        expectFading(lv.h.engine().findIncludingInactive(c.dim));
        ASSERT_TRUE(lv.ps().clickbool);
        lv.pressCell(4, 5);
        EXPECT_FALSE(lv.ps().clickbool) << "the group press was not taken";
        EXPECT_TRUE(lv.until([&] { return lv.gs().zstop && lv.name(5, 5) != "5"; }, 60)) << "the pair stayed";
    }
}

TEST(ClosingPanels, AHomePanelOnItsWayOutLetsAHomeButtonPressThrough) {
    struct Case {
        const char* panel;
        const char* opener;
        const char* closer;
        const char* dim;
        std::function<int(hometest::Home&)> state;
        int open, closing;
    };
    const Case cases[] = {
        {"settings", "settingbtn", "settingclose", "black3", [](hometest::Home& t) { return t.settings().value; }, 3, 4},
        {"exchange", "exchangebtn", "obmenclose", "black2", [](hometest::Home& t) { return t.exchange().aaa; }, 4, 5},
        {"about", "aboutbtn", "aboutclose", "black4", [](hometest::Home& t) { return t.about().value; }, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        hometest::Home t;
        t.load();
        t.h.press(c.opener);
        ASSERT_TRUE(t.until([&] { return c.state(t) == c.open; }, 40));
        t.h.press(c.closer);
        ASSERT_EQ(c.state(t), c.closing);
        expectFading(t.h.engine().findIncludingInactive(c.dim));
        t.h.press("sharebtn");
        EXPECT_EQ(t.h.device().shares().size(), 1u);
    }
}

}  // namespace
