// The home screen's panels: settings with the home music, the exchange, and the about panel with
// its pictures and how-to-play lines; each opened and used through its buttons.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/image.h"
#include "engine/base/store.h"
#include "game/home/how_to_play.h"
#include "tests/game/home/home_scene.h"

namespace {

using hometest::Home;
using hometest::options;
using hometest::text;

engine::Sound* homeMusic(Home& t) { return t.h.find("fonmusichoume")->get<engine::Sound>(); }

TEST(HomeSettings, TheMusicFollowsTheStoredSwitchAndTheSwitchesWork) {
    {
        Home t(options("EN", {}, {{"MUSIC", "OFF"}, {"SOUND", "OFF"}}));
        t.load();
        EXPECT_FALSE(homeMusic(t)->isPlaying());
        EXPECT_FALSE(t.active("musicon"));
        EXPECT_TRUE(t.active("musicoff"));
        EXPECT_FALSE(t.active("soundon"));
        EXPECT_TRUE(t.active("soundoff"));
        t.h.press("settingbtn");
        EXPECT_EQ(hometest::soundsPlayed(t.h, "clicksound"), 0);
        ASSERT_TRUE(t.until([&] { return t.settings().value == 3; }));
        t.h.press("musicbtn");
        EXPECT_TRUE(homeMusic(t)->isPlaying());
        EXPECT_EQ(homeMusic(t)->volume(), 0.5f);
        EXPECT_EQ(t.h.store().getString("MUSIC"), "ON");
        t.h.press("soundbtn");  // switched on: this very press clicks
        EXPECT_EQ(hometest::soundsPlayed(t.h, "clicksound"), 1);
        EXPECT_EQ(t.h.store().getString("SOUND"), "ON");
    }
    Home t;
    t.load();
    EXPECT_TRUE(homeMusic(t)->isPlaying());
    EXPECT_EQ(text(t.h, "settingtext"), "SETTINGS");
    EXPECT_EQ(text(t.h, "policytext"), "Privacy policy");
    t.h.press("settingbtn");
    ASSERT_TRUE(t.until([&] { return t.settings().value == 3; }));
    t.h.press("musicbtn");
    EXPECT_EQ(t.h.store().getString("MUSIC"), "OFF");
    t.h.frames(25);
    EXPECT_FALSE(homeMusic(t)->isPlaying());
    t.h.press("policybtn");
    ASSERT_EQ(t.h.device().openedUrls().size(), 1u);
    EXPECT_EQ(t.h.device().openedUrls()[0], t.h.runtime().settings().policyUrl);
    t.h.press("settingclose");
    ASSERT_TRUE(t.until([&] { return !t.settings().bb; }));
    EXPECT_FALSE(t.active("black3"));
}

// Music switched off and the home screen left while the home music still fades: the music lives on
// into the next scene, and the fade ends there as it would have, stopped. Back home it stays off.
TEST(HomeSettings, AFadeCutShortByLeavingTheHomeScreenEndsStopped) {
    struct Way {
        const char* button;
        const char* scene;
    };
    for (const Way& w : {Way{"Bonushoumebtn", "Bonus"}, Way{"levelbtn", "Loading"}}) {
        SCOPED_TRACE(w.scene);
        Home t;
        t.load();
        t.h.press("settingbtn");
        ASSERT_TRUE(t.until([&] { return t.settings().value == 3; }));
        t.h.press("musicbtn");
        t.h.press("settingclose");
        ASSERT_TRUE(t.until([&] { return !t.settings().bb; }));
        ASSERT_TRUE(t.settings().volumemute);  // still fading
        engine::Object* music = t.h.find("fonmusichoume");
        t.h.press(w.button);
        ASSERT_EQ(t.h.engine().sceneName(), w.scene);
        ASSERT_EQ(t.h.find("fonmusichoume"), music);
        EXPECT_FALSE(music->get<engine::Sound>()->isPlaying());
        EXPECT_EQ(music->get<engine::Sound>()->volume(), 0.0f);
        t.h.seconds(1);
        EXPECT_FALSE(music->get<engine::Sound>()->isPlaying());
        if (std::string(w.scene) == "Bonus") {
            t.h.press("img1");
            ASSERT_EQ(t.h.engine().sceneName(), "Houmegame");
            t.h.seconds(1);
            EXPECT_FALSE(homeMusic(t)->isPlaying());
        }
    }
}

// While one panel is open its dimming image covers the other's button; the panels' own guards
// refuse the opening too.
TEST(HomeSettings, TheSettingsAndTheExchangeDoNotOpenOverEachOther) {
    Home t;
    t.load();
    t.h.press("exchangebtn");
    ASSERT_NE(t.exchange().aaa, 0);
    t.h.pressObject(t.h.engine().findIncludingInactive("settingbtn"));  // lands on the dimming image
    EXPECT_FALSE(t.settings().bb);
    int clicks = hometest::soundsPlayed(t.h, "clicksound");
    t.settings().Setting();
    EXPECT_FALSE(t.settings().bb);
    EXPECT_EQ(hometest::soundsPlayed(t.h, "clicksound"), clicks + 1);
    ASSERT_TRUE(t.until([&] { return t.exchange().aaa == 4; }));
    t.h.press("obmenclose");
    ASSERT_TRUE(t.until([&] { return t.exchange().aaa == 0; }));

    t.h.press("settingbtn");
    ASSERT_TRUE(t.settings().bb);
    clicks = hometest::soundsPlayed(t.h, "clicksound");
    t.exchange().ObmenOnBtn();
    EXPECT_EQ(t.exchange().aaa, 0);
    EXPECT_EQ(hometest::soundsPlayed(t.h, "clicksound"), clicks + 1);
}

TEST(HomeExchange, CaptionsFollowTheBalanceAndAnExchangeBuysOneBooster) {
    Home t(options("EN", {{"MONEY", 120}, {"quantity4", 2}}));
    t.load();
    const char* buttons[] = {"Text100", "Text200", "Text300", "Text400", "Text4002"};
    EXPECT_EQ(text(t.h, "Text100caption"), "Exchange");
    for (int i = 1; i < 5; ++i) EXPECT_EQ(text(t.h, std::string(buttons[i]) + "caption"), "Not enough");
    // Only the row that can buy is drawn at full strength.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hometest::opacity(t.h.engine().findIncludingInactive("priceboost" + std::to_string(i))) == 1.0f, i == 0) << i;
    EXPECT_EQ(text(t.h, "Textads"), "Watch");
    t.h.press("exchangebtn");
    ASSERT_TRUE(t.until([&] { return t.exchange().aaa == 4; }));
    EXPECT_NEAR(t.h.find("obmenimg1")->localScale().x, 0.9f, 1e-5);
    t.h.press("Text100");
    EXPECT_EQ(t.h.store().getInt("MONEY"), 20);
    EXPECT_EQ(text(t.h, "textmoney"), "20");
    EXPECT_EQ(t.h.store().getInt("quantity4"), 3);
    EXPECT_EQ(t.exchange().quantity_help[4], 3);
    for (const char* b : buttons) EXPECT_EQ(text(t.h, std::string(b) + "caption"), "Not enough");
    EXPECT_EQ(t.exchange().aaa, 4);
    // The row shows the new stock for a moment; every row is dimmed now (none can buy).
    engine::Object* badge = t.h.engine().findIncludingInactive("Text100stock");
    EXPECT_TRUE(badge->activeInHierarchy());
    EXPECT_EQ(text(t.h, "Text100stocktext"), "3");
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(hometest::opacity(t.h.engine().findIncludingInactive("priceboost" + std::to_string(i))), 0.6f) << i;
    ASSERT_TRUE(t.until([&] { return !badge->activeSelf(); }, 200));
    // A shortfall caption closes the panel and buys nothing.
    t.h.press("Text400");
    EXPECT_EQ(t.exchange().aaa, 5);
    EXPECT_EQ(t.h.store().getInt("MONEY"), 20);
    EXPECT_EQ(t.h.store().getInt("quantity0"), 3);
}

// A damaged, negative balance counts as none, as in the level's exchange: every button shows the
// shortfall, the balance shows 0, and a press only closes the panel and buys nothing.
TEST(HomeExchange, ANegativeBalanceCountsAsNoneAndBuysNothing) {
    Home t(options("EN", {{"MONEY", -50}}));
    t.load();
    const char* buttons[] = {"Text100", "Text200", "Text300", "Text400", "Text4002"};
    t.h.press("exchangebtn");
    ASSERT_TRUE(t.until([&] { return t.exchange().aaa == 4; }));
    for (const char* b : buttons) EXPECT_EQ(text(t.h, std::string(b) + "caption"), "Not enough") << b;
    t.h.press("Text4002");
    EXPECT_EQ(t.exchange().aaa, 5);
    EXPECT_EQ(t.h.store().getInt("MONEY"), -50);
    EXPECT_EQ(text(t.h, "textmoney"), "0");
    for (int b = 0; b < 5; ++b) EXPECT_EQ(t.h.store().getInt("quantity" + std::to_string(b)), 3) << b;
}

TEST(HomeExchange, TheCaptionsInEveryLanguage) {
    struct Case {
        const char* lang;
        const char* exchange;
        const char* video;
    } cases[] = {{"RU", "Обмен", "Смотреть"}, {"DE", "Austausch", "Ansehen"}, {"FR", "Échange", "Regarder"},
                 {"EN", "Exchange", "Watch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Home t(options(c.lang, {{"MONEY", 400}}));
        t.load();
        EXPECT_EQ(text(t.h, "Text4002caption"), c.exchange);
        EXPECT_EQ(text(t.h, "Textads"), c.video);
        EXPECT_FALSE(text(t.h, "obmenglavtext").empty());
    }
}

// The picture holds no words: the lines under it and the how-to-play are labels in the player's
// language, and the version line names the version the program was built as.
TEST(AboutPanel, ShowsItsLinesAndTheHowToPlayInThePlayersLanguage) {
    struct Case {
        const char* lang;
        const char* tagline;
        const char* version;
    } cases[] = {{"RU", "Головоломка с самоцветами", "Версия "}, {"DE", "Ein Puzzle mit Edelsteinen", "Version "},
                 {"FR", "Un puzzle de gemmes", "Version "}, {"EN", "A puzzle of gems", "Version "},
                 {"ru", "A puzzle of gems", "Version "}};
    std::set<std::string> wallsTexts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Home t(options(c.lang));
        t.load();
        EXPECT_EQ(leveltest::sprite(t.h.find("aboutpicture")), "about/about");
        EXPECT_EQ(text(t.h, "abouttagline"), c.tagline);
        EXPECT_EQ(text(t.h, "aboutversion"), std::string(c.version) + QV_VERSION);
        for (const game::HowToPlayLine& line : game::kAboutLines) EXPECT_FALSE(text(t.h, line.label).empty()) << line.label;
        for (const game::HowToPlayLine& line : game::kHowToPlay) EXPECT_FALSE(text(t.h, line.label).empty()) << line.label;
        wallsTexts.insert(text(t.h, "howwalls"));
    }
    EXPECT_EQ(wallsTexts.size(), 4u);
}

TEST(AboutPanel, GrowsStraightToItsSizeAndCloses) {
    Home t;
    t.load();
    game::AboutScript& about = t.about();
    const long long since = t.h.engine().frameCount();
    about.AboutOff();  // closed: only the click
    EXPECT_EQ(about.value, 6);
    EXPECT_EQ(hometest::soundsPlayed(t.h, "clicksound", since), 1);
    t.h.press("aboutbtn");
    ASSERT_TRUE(t.until([&] { return about.value == 3; }));
    EXPECT_FLOAT_EQ(about.scaleX, 1.0000001f);
    EXPECT_NEAR(hometest::opacity(t.h.find("black4")), 0.5f, 1e-5);
    t.h.press("aboutclose");
    ASSERT_TRUE(t.until([&] { return !about.aboutbool; }));
    EXPECT_EQ(about.value, 6);
    EXPECT_FALSE(t.active("black4"));
}

// The about panel's content scrolls by dragging and glides on after the finger lifts.
TEST(AboutPanel, TheContentScrollsByDraggingAndGlides) {
    Home t;
    t.load();
    t.h.press("aboutbtn");
    ASSERT_TRUE(t.until([&] { return t.about().value == 3; }));
    auto& scroll = t.get<game::Scroll>();
    engine::Object* content = t.h.find("aboutcontent");
    engine::Object* thumb = t.h.find("aboutthumb");
    EXPECT_GT(scroll.CaculateDeltaSize(), 600.0f);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);
    const float thumbTop = thumb->localPosition().y;
    t.h.down(0, 0);
    t.h.move(0, 1);
    t.h.move(0, 2);
    EXPECT_NEAR(content->localPosition().y, 200, 1e-3);
    t.h.up(0, 3);
    const float released = content->localPosition().y;
    EXPECT_GT(released, 300.0f);  // the release step and the first glide step
    t.h.frames(30);
    EXPECT_GT(content->localPosition().y, released);
    EXPECT_EQ(scroll.velocity, 0.0f);
    EXPECT_LT(thumb->localPosition().y, thumbTop);
    // Dragging down past the top stops at the top.
    t.h.down(0, 0);
    t.h.move(0, -5);
    t.h.up(0, -6);
    t.h.frames(30);
    EXPECT_EQ(content->localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(thumb->localPosition().y, thumbTop);
}

}  // namespace
