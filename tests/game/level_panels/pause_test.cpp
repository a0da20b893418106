// The pause panel: the back key opens and closes it with the shared pop animation, leaves it shut
// while another panel is open, and the go-home button fades the music and loads the home scene
// without storing anything.
#include "tests/game/level_panels/panels.h"

namespace {

using namespace panelstest;

engine::Object* pausePanel(qvtest::LevelFixture& lv) { return lv.h.engine().findIncludingInactive("pause"); }
engine::Object* pauseDim(qvtest::LevelFixture& lv) { return lv.h.engine().findIncludingInactive("black"); }

TEST(Pause, TheBackKeyOpensAndClosesThePanelWithItsPop) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    game::PauseScript& p = pause(lv);
    EXPECT_FALSE(p.bb);
    EXPECT_EQ(p.value, 6);
    EXPECT_EQ(pausePanel(lv)->localScale().x, 0.0f);
    EXPECT_FALSE(pauseDim(lv)->activeSelf());

    struct Opening {
        int growFrames;
        float opacity;
    };
    for (const Opening& o : {Opening{11, 0.55f}, Opening{12, 0.6f}}) {
        SCOPED_TRACE(o.growFrames);
        long long since = nextFrame(lv.h);
        lv.h.back();  // the frame that opens the panel shows its dimming image
        EXPECT_EQ(clicks(lv.h, since), 1);
        EXPECT_TRUE(p.bb);
        EXPECT_TRUE(pauseDim(lv)->activeSelf());
        EXPECT_EQ(framesUntil(lv.h, [&] { return p.value != 1; }), o.growFrames);
        EXPECT_EQ(pausePanel(lv)->localScale().x, 1.1000001f);
        EXPECT_EQ(framesUntil(lv.h, [&] { return p.value != 2; }), 2);
        EXPECT_EQ(p.value, 3);
        EXPECT_EQ(pausePanel(lv)->localScale().x, 0.9000001f);
        EXPECT_EQ(pausePanel(lv)->localScale().y, 0.9000001f);
        EXPECT_FLOAT_EQ(leveltest::opacity(pauseDim(lv)), o.opacity);
        lv.h.frames(30);  // open: it stays
        EXPECT_EQ(pausePanel(lv)->localScale().x, 0.9000001f);

        // A second press of the back key closes it.
        since = nextFrame(lv.h);
        lv.h.back();
        EXPECT_EQ(clicks(lv.h, since), 1);
        EXPECT_EQ(framesUntil(lv.h, [&] { return !p.bb; }), 10);  // nine more shrinking frames, then the end
        EXPECT_EQ(p.value, 6);
        EXPECT_EQ(pausePanel(lv)->localScale().x, 0.0f);
        EXPECT_FALSE(pauseDim(lv)->activeSelf());
    }
}

// With the settings or the exchange panel open, the back key only clicks.
TEST(Pause, TheBackKeyOnlyClicksWhileAnotherPanelIsOpen) {
    struct Case {
        const char* opener;  // the button that opens the other panel
    };
    for (const Case& c : {Case{"settingbtn"}, Case{"moneytext"}}) {
        SCOPED_TRACE(c.opener);
        qvtest::LevelFixture lv(options());
        lv.untilPlayable();
        lv.h.press(c.opener);
        auto otherOpen = [&] { return settings(lv).value == 3 || exchange(lv).aaa == 4; };
        ASSERT_TRUE(lv.until(otherOpen, 40));
        const long long since = nextFrame(lv.h);
        lv.h.back();
        lv.h.frames(30);
        EXPECT_EQ(clicks(lv.h, since), 1);
        EXPECT_EQ(effects(lv.h, since), 1);
        EXPECT_FALSE(pause(lv).bb);
        EXPECT_EQ(pausePanel(lv)->localScale().x, 0.0f);
        EXPECT_FALSE(pauseDim(lv)->activeSelf());
        EXPECT_TRUE(otherOpen());
        // Once the other panel has closed, the back key opens the pause panel as usual.
        lv.h.press(std::string(c.opener) == "settingbtn" ? "settingclose" : "obmenclose");
        lv.h.frames(20);
        lv.h.back();
        EXPECT_TRUE(pause(lv).bb);
    }
}

TEST(Pause, GoingHomeWithMusicOffLoadsTheHomeSceneAtOnce) {
    qvtest::LevelFixture lv(options({}, {{"MUSIC", "OFF"}}));
    lv.untilPlayable();
    lv.h.back();
    lv.h.frames(14);
    const long long since = nextFrame(lv.h);
    lv.h.press("pausehome");
    EXPECT_EQ(clicks(lv.h, since), 1);
    EXPECT_EQ(sceneRequests(lv.h, "Houmegame", since), 1);
    EXPECT_EQ(lv.h.engine().sceneName(), "Houmegame");
}

// The music fades from 0.5 over 25 frames, whatever its volume was, and a second press changes
// nothing; then the home scene loads.
TEST(Pause, GoingHomeWithMusicOnFadesTheMusicFirst) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    leveltest::setMusicVolume(lv.h, 0.1f);
    lv.h.back();
    lv.h.frames(14);
    lv.h.press("pausehome");  // the fade's first frame is the release's
    EXPECT_FLOAT_EQ(leveltest::musicVolume(lv.h), 0.48f);
    int fadeFrames = 1;
    float last = 0.48f;
    while (lv.h.engine().sceneName() == "Game" && fadeFrames < 60) {
        if (fadeFrames == 10) {
            lv.h.press("pausehome");
            fadeFrames += 2;
        } else {
            lv.h.frames(1);
            ++fadeFrames;
        }
        if (lv.h.engine().sceneName() != "Game") break;
        const float v = leveltest::musicVolume(lv.h);
        EXPECT_LT(v, last);
        last = v;
    }
    EXPECT_EQ(fadeFrames, 25);
    EXPECT_EQ(lv.h.engine().sceneName(), "Houmegame");
    EXPECT_EQ(sceneRequests(lv.h, "Houmegame"), 1);
}

// Going home through the pause panel after a passed level, before its own buttons were used,
// stores what the panel's "home" stores: the next level and every coin of the level, those still
// in flight or still to turn in the coin shower too. (The crafted pass leaves 73 tiles: 73 coins.)
TEST(Pause, GoingHomeAfterAPassedLevelKeepsThePass) {
    struct Case {
        const char* when;
        bool shower;
        const char* music;  // "OFF": home at once, without the fade
    };
    const Case cases[] = {
        {"in the coin shower", true, "ON"},
        {"in the coin shower, music off", true, "OFF"},
        {"on the level-passed panel", false, "ON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        qvtest::LevelFixture lv(options({{"MONEY", 7}}, {{"MUSIC", c.music}}));
        lv.untilPlayable();
        passByOnePress(lv);
        if (c.shower) {
            ASSERT_TRUE(lv.until([&] { return lv.gs().money >= 7 + 10; }, 400));
            ASSERT_FALSE(lv.ps().level_on);
        } else {
            untilPassedPanelRests(lv);
        }
        lv.h.back();
        lv.h.frames(14);
        ASSERT_EQ(pause(lv).value, 3);
        lv.h.press("pausehome");
        ASSERT_TRUE(lv.until([&] { return lv.h.engine().sceneName() == "Houmegame"; }, 40));
        EXPECT_EQ(lv.h.store().getInt("LEVEL"), 2);
        EXPECT_EQ(lv.h.store().getInt("MONEY"), 7 + 73);
    }
}

}  // namespace
