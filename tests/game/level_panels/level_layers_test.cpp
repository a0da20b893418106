// What the level scene draws over what: the tiles that fall in at the start pass behind the
// header with the score, the pop-up panels cover the level-end panels and the fireworks, and the
// gear and the jet lie under the dimming image of whichever panel is open.
#include "tests/game/level_panels/panels.h"

namespace {

using namespace panelstest;

// Index in the draw list of the first drawable of `o` (-1 when it draws nothing).
int drawIndex(const std::vector<engine::Drawable>& list, const engine::Object* o) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].object == o) return int(i);
    return -1;
}

TEST(LevelLayers, TilesFallingInPassBehindTheHeader) {
    qvtest::LevelFixture lv(options());
    engine::Object* header = lv.h.find("header");
    ASSERT_NE(header, nullptr);
    bool overlapped = false;
    for (int frame = 0; frame < 40; ++frame) {
        const auto list = lv.h.engine().drawList();
        const int headerAt = drawIndex(list, header);
        ASSERT_GE(headerAt, 0);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                engine::Object* t = lv.tile(x, y);
                if (t->position().y + 0.31f > header->position().y - 1.0f) overlapped = true;
                EXPECT_LT(drawIndex(list, t), headerAt) << "tile (" << x << ", " << y << ") at frame " << frame;
            }
        lv.h.frames(1);
    }
    EXPECT_TRUE(overlapped);  // the top row starts under the header's lower edge
}

TEST(LevelLayers, PopUpPanelsCoverTheLevelEndAndItsFireworks) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    passByOnePress(lv);
    untilPassedPanelRests(lv);
    ASSERT_TRUE(lv.until([&] { return lv.ps().salutint >= 2; }, 200));
    lv.h.back();
    lv.h.frames(14);
    const auto list = lv.h.engine().drawList();
    const int pauseAt = drawIndex(list, lv.h.find("pause"));
    const int dimAt = drawIndex(list, lv.h.find("black"));
    ASSERT_GE(dimAt, 0);
    EXPECT_LT(dimAt, pauseAt);
    int fireworks = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const engine::Object* o = list[i].object;
        const bool firework = o->name.rfind("newsalut", 0) == 0;
        fireworks += firework ? 1 : 0;
        if (firework || o->isDescendantOf(lv.h.find("completegameimg")) || o == lv.h.find("completegameimg")) {
            EXPECT_LT(int(i), dimAt) << o->name;
        }
    }
    EXPECT_GT(fireworks, 0);
}

TEST(LevelLayers, TheGearAndTheJetLieUnderTheDimOfAnOpenPanel) {
    struct Case {
        const char* panel;
        const char* dim;
    };
    for (const Case& c : {Case{"pause", "black"}, Case{"obmenimg", "blackimg"}}) {
        SCOPED_TRACE(c.panel);
        qvtest::LevelFixture lv(options());
        lv.untilPlayable();
        if (std::string(c.panel) == "pause")
            lv.h.back();
        else
            lv.h.press("moneytext");
        lv.h.frames(14);
        const auto list = lv.h.engine().drawList();
        const int dimAt = drawIndex(list, lv.h.find(c.dim));
        ASSERT_GE(dimAt, 0);
        EXPECT_GT(leveltest::opacity(lv.h.find(c.dim)), 0.4f);
        for (const char* name : {"settingbtn", "settingbtnicon", "zImage", "newrocket", "newrocket2"}) {
            const int at = drawIndex(list, lv.h.find(name));
            ASSERT_GE(at, 0) << name;
            EXPECT_LT(at, dimAt) << name;
        }
        EXPECT_GT(drawIndex(list, lv.h.find(c.panel)), dimAt);
    }
}

}  // namespace
