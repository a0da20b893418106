// The level settings: opening over the pause panel (whose dimming image covers the gear), the
// music and sound switches with their indicators and stored keys, the music fade-out, the policy
// page, and the level music itself.
#include "engine/runtime/runtime.h"
#include "tests/game/level_panels/panels.h"

namespace {

using namespace panelstest;

engine::Object* any(qvtest::LevelFixture& lv, const char* name) { return lv.h.engine().findIncludingInactive(name); }
bool shown(qvtest::LevelFixture& lv, const char* name) { return any(lv, name)->activeSelf(); }
engine::Sound* music(qvtest::LevelFixture& lv) { return any(lv, "fongamemusic")->get<engine::Sound>(); }

void openSettings(qvtest::LevelFixture& lv) {
    lv.h.press("settingbtn");
    if (!lv.until([&] { return settings(lv).value == 3; }, 40)) throw std::runtime_error("the settings never opened");
}

// The gear lies under the pause panel's dimming image, out of reach; opening the settings while
// the pause panel is open clicks twice and closes it.
TEST(Settings, OpeningThemOverThePausePanelClicksTwiceAndClosesIt) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    lv.h.back();
    lv.h.frames(14);
    ASSERT_EQ(pause(lv).value, 3);
    long long since = nextFrame(lv.h);
    lv.h.press("settingbtn");
    lv.h.frames(5);
    EXPECT_EQ(clicks(lv.h, since), 0);
    EXPECT_FALSE(settings(lv).bb);
    EXPECT_EQ(pause(lv).value, 3);
    since = lv.h.engine().frameCount();  // called between frames, as a button's press is
    settings(lv).Setting();
    EXPECT_EQ(clicks(lv.h, since), 2);
    EXPECT_TRUE(settings(lv).bb);
    ASSERT_TRUE(lv.until([&] { return !pause(lv).bb; }, 20));
    EXPECT_EQ(any(lv, "pause")->localScale().x, 0.0f);
    ASSERT_TRUE(lv.until([&] { return settings(lv).value == 3; }, 20));
    EXPECT_EQ(any(lv, "settinggame")->localScale().x, 0.9000001f);
    EXPECT_FLOAT_EQ(leveltest::opacity(any(lv, "black3")), 0.55f);
    // Closed with its own button, it shrinks away; the scene stays.
    lv.h.press("settingclose");
    ASSERT_TRUE(lv.until([&] { return !settings(lv).bb; }, 20));
    EXPECT_FALSE(shown(lv, "black3"));
    EXPECT_EQ(lv.h.engine().sceneName(), "Game");
}

// (The gear lies under the open exchange's dim then, which takes its presses: it is the
// operation itself.)
TEST(Settings, TheButtonOnlyClicksWhileTheExchangeIsOpen) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    lv.h.press("moneytext");
    ASSERT_TRUE(lv.until([&] { return exchange(lv).aaa == 4; }, 40));
    const long long since = lv.h.engine().frameCount();
    settings(lv).Setting();
    lv.h.frames(20);
    EXPECT_EQ(clicks(lv.h, since), 1);
    EXPECT_FALSE(settings(lv).bb);
    EXPECT_EQ(settings(lv).value, 5);
    EXPECT_EQ(any(lv, "settinggame")->localScale().x, 0.0f);
}

// The level music and the indicators follow the stored "MUSIC" and "SOUND" when the scene starts.
TEST(Settings, TheSceneStartFollowsTheStoredSwitches) {
    struct Case {
        const char* music;
        const char* sound;
        bool playing;
    };
    for (const Case& c : {Case{"", "", true}, Case{"ON", "OFF", true}, Case{"OFF", "ON", false}}) {
        SCOPED_TRACE(std::string("MUSIC=") + c.music + " SOUND=" + c.sound);
        qvtest::LevelFixture lv(options({}, {{"MUSIC", c.music}, {"SOUND", c.sound}}));
        lv.h.frames(5);
        EXPECT_EQ(music(lv)->isPlaying(), c.playing);
        EXPECT_FLOAT_EQ(music(lv)->volume(), 0.5f);
        EXPECT_TRUE(music(lv)->loop);
        EXPECT_EQ(shown(lv, "musicon"), c.playing);
        EXPECT_EQ(shown(lv, "musicoff"), !c.playing);
        const bool soundOn = std::string(c.sound) != "OFF";
        EXPECT_EQ(shown(lv, "soundon"), soundOn);
        EXPECT_EQ(shown(lv, "soundoff"), !soundOn);
        EXPECT_FALSE(shown(lv, "black3"));
    }
}

TEST(Settings, MusicOffAndOnAgainWithinTheFadeKeepsItPlayingAtHalfVolume) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    openSettings(lv);
    long long since = nextFrame(lv.h);
    lv.h.press("musicswitch");  // off: no click
    EXPECT_EQ(clicks(lv.h, since), 0);
    EXPECT_EQ(lv.h.store().getString("MUSIC"), "OFF");
    EXPECT_FALSE(shown(lv, "musicon"));
    EXPECT_TRUE(shown(lv, "musicoff"));
    lv.h.frames(8);
    EXPECT_LT(music(lv)->volume(), 0.35f);
    EXPECT_TRUE(music(lv)->isPlaying());
    since = nextFrame(lv.h);
    lv.h.press("musicswitch");  // on again: a click, and the music back at 0.5
    EXPECT_EQ(clicks(lv.h, since), 1);
    EXPECT_EQ(lv.h.store().getString("MUSIC"), "ON");
    EXPECT_TRUE(shown(lv, "musicon"));
    EXPECT_FALSE(shown(lv, "musicoff"));
    lv.h.frames(40);
    EXPECT_TRUE(music(lv)->isPlaying());
    EXPECT_FLOAT_EQ(music(lv)->volume(), 0.5f);
}

// The level end sets the music to 0.1; the fade-out starts from 0.5 all the same.
TEST(Settings, SwitchingMusicOffAfterALevelEndFadesFromHalfVolume) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    passByOnePress(lv);
    untilPassedPanelRests(lv);
    ASSERT_FLOAT_EQ(music(lv)->volume(), 0.1f);
    openSettings(lv);  // the settings button works over the level-passed panel
    ASSERT_FLOAT_EQ(music(lv)->volume(), 0.1f);
    lv.h.press("musicswitch");  // the release's frame is the fade's first
    EXPECT_FLOAT_EQ(music(lv)->volume(), 0.48f);
    int frames = 1;
    while (music(lv)->isPlaying() && frames < 60) {
        lv.h.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 25);
    EXPECT_EQ(music(lv)->volume(), 0.0f);
    // The fireworks end with the music off: its volume stays.
    ASSERT_TRUE(lv.until([&] { return lv.ps().stopbool; }, 600));
    EXPECT_FALSE(music(lv)->isPlaying());
    EXPECT_EQ(music(lv)->volume(), 0.0f);
}

// Switching sound on clicks on that very press; switching it off clicks not at all.
TEST(Settings, TheSoundSwitchTakesEffectAtOnce) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    openSettings(lv);
    long long since = nextFrame(lv.h);
    lv.h.press("soundswitch");
    EXPECT_EQ(effects(lv.h, since), 0);
    EXPECT_EQ(lv.h.store().getString("SOUND"), "OFF");
    EXPECT_FALSE(shown(lv, "soundon"));
    EXPECT_TRUE(shown(lv, "soundoff"));
    since = nextFrame(lv.h);
    lv.h.press("settingclose");  // silent now
    EXPECT_EQ(effects(lv.h, since), 0);
    lv.h.frames(12);
    openSettings(lv);
    since = nextFrame(lv.h);
    lv.h.press("soundswitch");
    EXPECT_EQ(clicks(lv.h, since), 1);
    EXPECT_EQ(lv.h.store().getString("SOUND"), "ON");
    EXPECT_TRUE(shown(lv, "soundon"));
    EXPECT_FALSE(shown(lv, "soundoff"));
}

// With "SOUND" = "OFF" no sound of the scene plays: buttons, panels, presses, the level end and
// its fireworks. The same tour with sound on is heard.
TEST(Settings, SoundOffSilencesEverySoundOfTheScene) {
    for (const char* sound : {"ON", "OFF"}) {
        SCOPED_TRACE(sound);
        qvtest::LevelFixture lv(options({{"MONEY", 150}}, {{"SOUND", sound}}));
        const long long since = 0;
        lv.untilPlayable();
        lv.h.back();
        lv.h.frames(14);
        lv.h.press("pauseclose");
        lv.h.frames(12);
        openSettings(lv);
        lv.h.press("musicswitch");
        lv.h.press("musicswitch");
        lv.h.press("settingclose");
        lv.h.frames(12);
        lv.h.press("moneytext");
        lv.h.frames(14);
        lv.h.press("Text100");  // buys a hammer
        lv.h.press("Text200");  // too dear: closes the panel
        lv.h.frames(12);
        passByOnePress(lv);
        ASSERT_TRUE(lv.until([&] { return lv.ps().stopbool; }, 1500));
        EXPECT_TRUE(music(lv)->isPlaying());
        if (std::string(sound) == "OFF")
            EXPECT_EQ(effects(lv.h, since), 0);
        else
            EXPECT_GT(effects(lv.h, since), 80);  // clicks, the group, 73 coins, the fanfare, fifteen bangs
    }
}

TEST(Settings, ThePolicyControlOpensTheLevelPolicyPageSilently) {
    qvtest::LevelFixture lv(options());
    lv.untilPlayable();
    openSettings(lv);
    const std::string url = lv.h.runtime().settings().levelPolicyUrl;
    ASSERT_FALSE(url.empty());
    const long long since = nextFrame(lv.h);
    lv.h.press("policybtn");
    int opened = 0;
    for (const auto& ev : lv.h.engine().events())
        if (ev.frame >= since && ev.kind == "url") opened += ev.detail == url ? 1 : 100;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(effects(lv.h, since), 0);
    EXPECT_EQ(lv.h.engine().sceneName(), "Game");
    EXPECT_EQ(settings(lv).value, 3);
}

}  // namespace
