// Pictures of the start, policy, loading and home scenes and the home panels, for a look by eye.
// They are written only when QV_HOME_SHOTS names a folder; the checks are that they can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/state/bonus_clock.h"
#include "tests/game/home/home_scene.h"

namespace {

TEST(HomePictures, ScenesAndPanels) {
    const char* dir = std::getenv("QV_HOME_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set QV_HOME_SHOTS to a folder to write the pictures";
    const std::string out = dir;
    auto shot = [&](qvtest::Harness& h, const std::string& name) {
        std::string error;
        EXPECT_TRUE(h.screenshot(out + "/" + name + ".png", &error)) << name << ": " << error;
    };
    {
        hometest::Home t(hometest::options("EN"));
        t.h.loadScene("Start");
        shot(t.h, "1-start");
        t.h.seconds(3.1);
        shot(t.h, "2-policy");
        t.h.press("acceptbtn");
        t.h.frames(1);
        shot(t.h, "3-home-en");
        t.h.press("levelbtn");
        t.h.frames(1);
        shot(t.h, "4-loading");
    }
    for (const char* lang : {"RU", "DE"}) {
        hometest::Home t(hometest::options(lang, {{"LEVEL", 48}, {"MONEY", 260}, {"RECORD", 1385}}));
        game::storeBonusTaken(t.h.store(), hometest::kNow.addSeconds(-(5 * 3600 + 12 * 60 + 31)));
        t.load();
        const std::string l = lang;
        shot(t.h, "5-home-" + l);
        for (auto [button, name] : {std::pair{"settingbtn", "settings"}, {"exchangebtn", "exchange"}, {"aboutbtn", "about"}}) {
            t.h.press(button);
            t.h.seconds(0.5);
            shot(t.h, "6-" + std::string(name) + "-" + l);
            t.h.back();
            t.h.seconds(0.6);
            if (std::string(name) == "about") shot(t.h, "7-exit-" + l);
            t.h.back();
            t.h.seconds(0.6);
        }
    }
}

}  // namespace
