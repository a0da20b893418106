// Pictures of the level scene at its key moments, for a look by eye. They are written only when
// QV_LEVEL_SHOTS names a folder; the checks are that the pictures can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/game/level/level_scene.h"

namespace {

TEST(LevelPictures, KeyMoments) {
    const char* dir = std::getenv("QV_LEVEL_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set QV_LEVEL_SHOTS to a folder to write the pictures";
    const std::string out = dir;
    qvtest::LevelFixture lv(leveltest::levelOptions(254, "RU"));
    auto shot = [&](const std::string& name) {
        std::string error;
        EXPECT_TRUE(lv.h.screenshot(out + "/" + name + ".png", &error)) << name << ": " << error;
    };
    game::PanelScript& ps = lv.ps();
    lv.until([&] { return ps.value == 1; });
    lv.h.seconds(1);
    shot("1-start-panel-holding");
    lv.until([&] { return leveltest::walls(lv.h).size() == 14; });
    lv.h.frames(30);
    shot("2-walls-flying");
    lv.untilPlayable();
    lv.h.seconds(1.5);
    shot("3-walls-landed-hint");
    leveltest::setMusicVolume(lv.h, 0.1f);
    ps.level_on = true;
    lv.until([&] { return ps.salutint >= 4; });
    lv.h.frames(8);
    shot("4-passed-panel-fireworks");
    qvtest::LevelFixture failed(leveltest::levelOptions(3, "DE"));
    {
        qvtest::LevelFixture passed(leveltest::levelOptions(2, "DE"));
        passed.untilPlayable();
        passed.ps().level_on = true;
        passed.h.seconds(1.5);
        std::string error;
        EXPECT_TRUE(passed.h.screenshot(out + "/6-passed-panel-de.png", &error)) << error;
    }
    failed.untilPlayable();
    failed.ps().level_off = true;
    failed.h.seconds(2);
    std::string error;
    EXPECT_TRUE(failed.h.screenshot(out + "/5-failed-panel.png", &error)) << error;
}

}  // namespace
