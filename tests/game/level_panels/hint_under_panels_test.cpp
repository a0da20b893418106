// The coin hint ("Exchange accumulated coins for boosters" with its hand) stays out of sight while a
// panel covers the level: under the pause, settings and exchange panels it waits and comes back
// when the panel has closed; once a level-end panel comes it is gone for the rest of the scene.
#include "tests/game/level_panels/panels.h"

namespace {

using namespace panelstest;

engine::Object* hint(qvtest::LevelFixture& lv) { return lv.h.engine().findIncludingInactive("handimg"); }
bool hintShows(qvtest::LevelFixture& lv) { return hint(lv)->activeInHierarchy(); }

// Runs frames until cond() holds, failing the test at any frame before on which the hint shows.
template <class F>
void hiddenUntil(qvtest::LevelFixture& lv, F cond, const char* what, int limit = 200) {
    for (int i = 0; i < limit && !cond(); ++i) {
        ASSERT_FALSE(hintShows(lv)) << what << ", frame " << lv.h.engine().frameCount();
        lv.h.frames(1);
    }
    ASSERT_TRUE(cond()) << what;
}

TEST(HintUnderPanels, WaitsUnderAPopUpPanelAndComesBackWhenItHasClosed) {
    struct Case {
        const char* panel;
        const char* opener;  // "" = the back key
        const char* closer;  // "" = the back key
    };
    const Case cases[] = {
        {"pause", "", ""},
        {"settings", "settingbtn", "settingclose"},
        {"exchange", "moneytext", "obmenclose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        qvtest::LevelFixture lv(options());
        lv.untilPlayable();
        ASSERT_TRUE(hintShows(lv));
        auto act = [&](const char* button) { *button ? lv.h.press(button) : lv.h.back(); };
        auto opened = [&] { return pause(lv).value == 3 || settings(lv).value == 3 || exchange(lv).aaa == 4; };
        auto closed = [&] { return !pause(lv).bb && !settings(lv).bb && exchange(lv).aaa == 0; };

        act(c.opener);
        ASSERT_FALSE(closed());
        hiddenUntil(lv, opened, "opening");
        lv.h.frames(30);
        EXPECT_FALSE(hintShows(lv));
        act(c.closer);
        hiddenUntil(lv, closed, "closing");
        EXPECT_TRUE(hintShows(lv)) << "the frame the panel has closed";
    }
}

TEST(HintUnderPanels, GoesForGoodWhenALevelEndPanelComes) {
    struct Case {
        const char* panel;
        bool passed;
    };
    for (const Case& c : {Case{"level passed", true}, Case{"level failed", false}}) {
        SCOPED_TRACE(c.panel);
        qvtest::LevelFixture lv(options());
        lv.untilPlayable();
        ASSERT_TRUE(hintShows(lv));
        if (c.passed) {
            passByOnePress(lv);
        } else {
            lv.setBoard(boardRows(noPairKind));
            lv.pressCell(4, 4);
        }
        auto panelComes = [&] { return c.passed ? lv.ps().level_on : lv.ps().level_off; };
        ASSERT_TRUE(lv.until(panelComes, 600));
        hiddenUntil(lv, [&] { return lv.ps().value == 2; }, "the panel drops in and stays", 900);
        EXPECT_FALSE(hintShows(lv));
        // A pause panel opened and closed over the level-end panel does not bring it back.
        lv.h.back();
        hiddenUntil(lv, [&] { return pause(lv).value == 3; }, "pause opening");
        lv.h.back();
        hiddenUntil(lv, [&] { return !pause(lv).bb; }, "pause closing");
        lv.h.seconds(1);
        EXPECT_FALSE(hintShows(lv));
    }
}

}  // namespace
