// The home screen: first-visit defaults and texts, the daily chest and its clock, the exit question
// on the back key, sharing, and the kept home music and click sound across real scene loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/image.h"
#include "engine/runtime/runtime.h"
#include "engine/base/store.h"
#include "game/level_panels/pause_script.h"
#include "game/state/bonus_clock.h"
#include "tests/game/home/home_scene.h"

namespace {

using hometest::Home;
using hometest::kNow;
using hometest::options;
using hometest::text;

TEST(HomeScreen, AFirstVisitStoresTheDefaultsAndShowsThem) {
    struct Case {
        const char* lang;
        const char* level;
        const char* open;
        const char* exit;
        const char* question;
    } cases[] = {
        {"EN", "Level: 1", "OPEN", "EXIT", "Are you sure you want to leave the game?"},
        {"RU", "Уровень: 1", "ОТКРЫТЬ", "ВЫХОД", "Вы действительно хотите покинуть игру?"},
        {"DE", "Level: 1", "ÖFFNEN", "BEENDEN", "Bist du sicher, dass du das Spiel verlassen willst?"},
        {"FR", "Niveau\u00A0: 1", "OUVRIR", "QUITTER", "Voulez-vous vraiment quitter le jeu\u202F?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Home t(options(c.lang));
        t.load();
        engine::Store& s = t.h.store();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(s.getInt("quantity" + std::to_string(i)), 3);
        EXPECT_EQ(s.getInt("LEVEL"), 1);
        EXPECT_TRUE(s.has("MONEY"));
        EXPECT_EQ(s.getInt("MONEY"), 0);
        EXPECT_TRUE(s.has("RECORD"));
        EXPECT_EQ(s.getInt("RECORD"), 0);
        EXPECT_EQ(text(t.h, "textmoney"), "0");
        EXPECT_EQ(text(t.h, "textrecord"), "0");
        EXPECT_EQ(text(t.h, "textlevel"), c.level);
        EXPECT_EQ(text(t.h, "opentext"), c.open);
        EXPECT_EQ(text(t.h, "exittext"), c.exit);
        EXPECT_EQ(text(t.h, "voprostext"), c.question);
    }
}

// One key of the five quantities is stored and four are missing, which shows that defaults are
// filled in key by key, not all or nothing.
TEST(HomeScreen, StoredValuesAreReadNotReplaced) {
    Home t(options("EN", {{"quantity2", 0}, {"LEVEL", 57}, {"MONEY", 1234}, {"RECORD", 1480}}));
    t.load();
    // A stored zero is a real value: a player who has used up a help must not be given 3 again at
    // the next visit. The exchange panel's list therefore reads 3, 3, 0, 3, 3.
    EXPECT_EQ(t.h.store().getInt("quantity2"), 0);
    EXPECT_EQ(t.exchange().quantity_help, (std::vector<int>{3, 3, 0, 3, 3}));
    EXPECT_EQ(text(t.h, "textlevel"), "Level: 57");
    EXPECT_EQ(text(t.h, "textmoney"), "1234");
    EXPECT_EQ(text(t.h, "textrecord"), "1480");
}

// The clock counts down to the next bonus from 23:59:59 less the time since the last one.
TEST(BonusClock, ABonusTakenTwoAndAHalfHoursAgoStartsTheClockThere) {
    Home t;
    // The bonus must be stored before load(), because the scene reads it while loading. Taken
    // 2:30:10 ago, it leaves 23:59:59 - 2:30:10 = 21:29:49 on the clock.
    game::storeBonusTaken(t.h.store(), kNow.addSeconds(-(2 * 3600 + 30 * 60 + 10)));
    t.load();
    EXPECT_EQ(text(t.h, "clocktext"), "21 : 29 : 49");
    EXPECT_FALSE(t.home().bl);
    EXPECT_FALSE(t.active("openbonusimg"));
    EXPECT_TRUE(t.active("clocktext"));
    // Slightly more than one second, so the text has surely ticked once and cannot yet have ticked
    // twice.
    t.h.seconds(1.05);
    EXPECT_EQ(text(t.h, "clocktext"), "21 : 29 : 48");
    // The locked chest only clicks.
    const long long since = t.h.engine().frameCount();
    // The frame number is taken before the press, so whatever the press causes in its own frame is
    // counted by the checks below.
    t.h.press("Bonushoumebtn");
    EXPECT_EQ(hometest::soundsPlayed(t.h, "clicksound", since), 1);
    for (const auto& ev : t.h.engine().events()) EXPECT_FALSE(ev.frame >= since && ev.kind == "scene-request");
}

TEST(BonusClock, TheChestUnlocksOnTheFrameAfterTheClockReadsZero) {
    Home t;
    // Taken a day less two seconds ago: the next bonus is two seconds away, the clock at 00:00:01.
    game::storeBonusTaken(t.h.store(), kNow.addSeconds(-(86400 - 2)));
    t.load();
    // 86400 - 2 seconds is 23:59:58, and 23:59:59 less that leaves one second.
    EXPECT_EQ(text(t.h, "clocktext"), "00 : 00 : 01");
    // until() tests the text before each frame and stops at the first one reading zero, so the
    // next lines look at precisely that frame: still locked, and open one frame later.
    ASSERT_TRUE(t.until([&] { return text(t.h, "clocktext") == "00 : 00 : 00"; }, 120));
    EXPECT_FALSE(t.home().bl);
    EXPECT_FALSE(t.active("openbonusimg"));
    t.h.frames(1);
    EXPECT_TRUE(t.home().bl);
    EXPECT_FALSE(t.home().clocbool);
    EXPECT_TRUE(t.active("openbonusimg"));
    EXPECT_FALSE(t.active("clocktext"));
}

// The device clock stands at 12:00 on 17 May 2024. The chest is open when there is no next-bonus
// moment, when that moment has passed (11:00 the same day) or when it is no date (month 13). With
// the moment still ahead, a last session that is missing, unreadable or later than now gives the
// full 23:59:59.
TEST(BonusClock, StoredMomentsThatDoNotHelpLeaveTheClockOrTheChestAsTheyCan) {
    struct Case {
        const char* name;
        std::map<std::string, int> ints;
        std::map<std::string, std::string> strings;
        bool open;
        const char* clock;  // the first frame's clock text while locked
    } cases[] = {
        {"no bonus taken yet", {}, {}, true, nullptr},
        {"a last session that does not parse", {{"RewardedYear", 2024}, {"RewardedMonth", 5}, {"RewardedDay", 18}},
         {{"LastSession", "17.05.2024 11:00"}}, false, "23 : 59 : 59"},
        {"no last session", {{"RewardedYear", 2024}, {"RewardedMonth", 6}}, {}, false, "23 : 59 : 59"},
        {"the next bonus reached", {{"RewardedYear", 2024}, {"RewardedMonth", 5}, {"RewardedDay", 17},
                                    {"RewardedHour", 11}}, {{"LastSession", "2024-05-16 11:00:00"}}, true, nullptr},
        // A clock set back an hour after the bonus: it counts as taken now.
        {"the clock set back", {{"RewardedYear", 2024}, {"RewardedMonth", 5}, {"RewardedDay", 18},
                                {"RewardedHour", 13}}, {{"LastSession", "2024-05-17 13:00:00"}}, false, "23 : 59 : 59"},
        {"a damaged next-bonus moment", {{"RewardedYear", 2024}, {"RewardedMonth", 13}}, {}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home t(options("EN", c.ints, c.strings));
        t.load();
        EXPECT_EQ(t.home().bl, c.open);
        EXPECT_EQ(t.active("openbonusimg"), c.open);
        EXPECT_EQ(t.active("clocktext"), !c.open);
        // Open cases carry a null clock text, since their clock is hidden. For the locked ones,
        // three more seconds show that the lock lasts beyond the first frame.
        if (c.clock) {
            EXPECT_EQ(text(t.h, "clocktext"), c.clock);
            t.h.seconds(3);
            EXPECT_FALSE(t.home().bl);
        }
    }
}

// Whether a clock text is a time of day: "HH : MM : SS", at most 23, 59 and 59.
bool aTimeOfDay(const std::string& clock) {
    // The %c after the seconds matches only if something follows them, which makes the result 4
    // instead of 3. The size test demands two digits everywhere: 2 + 3 + 2 + 3 + 2 = 12
    // characters.
    int hh = -1, mm = -1, ss = -1;
    char tail = 0;
    if (std::sscanf(clock.c_str(), "%2d : %2d : %2d%c", &hh, &mm, &ss, &tail) != 3 || clock.size() != 12) return false;
    // The lower bounds matter because %2d accepts a sign: "-1 : 59 : 59" has three numbers and 12
    // characters, and only this line rejects it.
    return hh >= 0 && hh <= 23 && mm >= 0 && mm <= 59 && ss >= 0 && ss <= 59;
}

// A bonus taken while the device clock ran ahead, the clock then put right: the countdown never
// shows more than a day nor a minute or second above 59, and the chest opens at most a day after
// the first visit home by the clock put right.
TEST(BonusClock, AClockSetBackSinceTheBonusCountsItAsTakenNow) {
    // Each lead would overflow a plain subtraction in its own way. With 61 seconds, 23:59:59 minus
    // -61 seconds would come to 24:01:00; two days would show far more hours than a day has.
    for (long long ahead : {1LL, 61LL, 3 * 3600LL, 23 * 3600LL + 5, 2 * 86400LL}) {
        SCOPED_TRACE(ahead);
        Home t;
        game::storeBonusTaken(t.h.store(), kNow.addSeconds(ahead));
        t.load();
        EXPECT_FALSE(t.home().bl);
        EXPECT_EQ(text(t.h, "clocktext"), "23 : 59 : 59");
        std::string odd;  // the first clock text that is no time of day
        // The loop stops at the first bad text and keeps it, so a failure prints the text itself
        // and not just that one occurred.
        for (int i = 0; i < 130 && odd.empty(); ++i) {
            t.h.frames(1);
            if (!aTimeOfDay(text(t.h, "clocktext"))) odd = text(t.h, "clocktext");
        }
        EXPECT_EQ(odd, "");
        // Home again a day and a second later: the bonus waits.
        t.h.device().setClock(kNow.addSeconds(86400 + 1));
        // The same harness loads home again, so the store carries over from the first visit. In
        // the two-day case the moment first stored is still ahead of this new clock, so the chest
        // can open only through what the first visit made of it.
        t.load();
        EXPECT_TRUE(t.home().bl);
        EXPECT_TRUE(t.active("openbonusimg"));
    }
}

TEST(BonusClock, AnOpenChestWobblesAndItsPressAsksForTheBonusScene) {
    Home t;
    t.load();
    engine::Object* chest = t.h.find("Bonushoumebtn");
    bool moved = false;
    // The wobble does not start at once, so up to 400 frames are watched for any departure from
    // the resting scale of 1 or the resting angle of 0.
    for (int i = 0; i < 400 && !moved; ++i) {
        t.h.frames(1);
        moved = chest->localScale().x != 1 || chest->localRotation().zDegrees() != 0;
    }
    EXPECT_TRUE(moved);
    const long long since = t.h.engine().frameCount();
    t.h.press("Bonushoumebtn");
    bool asked = false;
    for (const auto& ev : t.h.engine().events())
        asked |= ev.frame >= since && ev.detail.find("Bonus") != std::string::npos;
    EXPECT_TRUE(asked);
    // The scene has already changed when press() returns; no further frames are run here.
    EXPECT_EQ(t.h.engine().sceneName(), "Bonus");
}

// The back key closes an open panel and slides the exit question in; again slides it out.
TEST(ExitPanel, TheBackKeyClosesAnOpenPanelAndSlidesTheQuestionInAndOut) {
    struct Case {
        const char* name;
        const char* opener;
        std::function<bool(Home&)> open;
        std::function<bool(Home&)> closing;
    } cases[] = {
        {"about", "aboutbtn", [](Home& t) { return t.about().value == 3; }, [](Home& t) { return t.about().value == 4; }},
        {"settings", "settingbtn", [](Home& t) { return t.settings().value == 3; },
         [](Home& t) { return t.settings().value == 4; }},
        {"exchange", "exchangebtn", [](Home& t) { return t.exchange().aaa == 4; },
         [](Home& t) { return t.exchange().aaa == 5; }},
        {"nothing open", nullptr, nullptr, nullptr},
    };
    // In the about and settings panels value 3 means open and 4 closing; in the exchange panel aaa
    // runs one higher, 4 and 5. The last case has a null opener and empty functions, which must
    // not be called, hence the two guards below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home t;
        t.load();
        engine::Object* panel = t.h.find("gameendimg");
        if (c.opener) {
            t.h.press(c.opener);
            ASSERT_TRUE(t.until([&] { return c.open(t); }));
        }
        // One press does both jobs: the open panel is closing and the exit question is on its way
        // as soon as back() returns.
        t.h.back();
        if (c.closing) {
            EXPECT_TRUE(c.closing(t));
        }
        auto& home = t.home();
        EXPECT_TRUE(home.endbool);
        // endvalue follows the slide: 1 moving in, 2 at rest in the middle, 3 moving out, 5 gone.
        ASSERT_TRUE(t.until([&] { return home.endvalue == 2; }));
        // Compared exactly, so the slide has to end on 0 itself and not merely near it.
        EXPECT_EQ(panel->position().x, 0.0f);
        EXPECT_TRUE(t.active("black5"));
        EXPECT_GT(hometest::opacity(t.h.find("black5")), 0.2f);
        t.h.back();
        EXPECT_EQ(home.endvalue, 3);
        ASSERT_TRUE(t.until([&] { return home.endvalue == 5; }));
        EXPECT_FALSE(home.endbool);
        EXPECT_LT(panel->position().x, -6.0f);
        EXPECT_FALSE(t.active("black5"));
        // The dark layer is inactive by now, so it is looked up among inactive objects too. Its
        // opacity must be back at zero as well.
        EXPECT_EQ(hometest::opacity(t.h.engine().findIncludingInactive("black5")), 0.0f);
    }
}

TEST(ExitPanel, BackDuringTheSlideInSendsItBackAndTheButtonsAct) {
    Home t;
    t.load();
    auto& home = t.home();
    engine::Object* panel = t.h.find("gameendimg");
    // The resting place is to the left of the screen, so moving in raises x and moving out lowers
    // it.
    const float rest = panel->position().x;
    t.h.back();
    t.h.frames(5);
    ASSERT_EQ(home.endvalue, 1);
    const float midway = panel->position().x;
    EXPECT_GT(midway, rest);
    t.h.back();
    EXPECT_EQ(home.endvalue, 3);
    // The panel is already moving back when back() returns; it does not finish its way in first.
    EXPECT_LT(panel->position().x, midway);
    // Once the state is 5 the next back press starts a new slide in, so each round below waits for
    // it.
    ASSERT_TRUE(t.until([&] { return home.endvalue == 5; }));
    // The dismiss button slides it out too; the exit button quits.
    t.h.back();
    ASSERT_TRUE(t.until([&] { return home.endvalue == 2; }));
    t.h.press("houmebtn");
    EXPECT_EQ(home.endvalue, 3);
    ASSERT_TRUE(t.until([&] { return home.endvalue == 5; }));
    // Sliding the question in and out, by key or by button, never asks the device to quit; only
    // the exit button below raises the count.
    EXPECT_EQ(t.h.device().quitRequests(), 0);
    t.h.back();
    ASSERT_TRUE(t.until([&] { return home.endvalue == 2; }));
    t.h.press("exitbtn");
    EXPECT_EQ(t.h.device().quitRequests(), 1);
}

// Where the platform cannot close the game (a browser's tab), the card it shows after the exit
// speaks the game's language.
TEST(ExitPanel, TheQuitCardSpeaksTheLanguage) {
    struct Case {
        const char* lang;
        const char* title;
        const char* text;
    } cases[] = {
        {"RU", "До скорой встречи!", "Коснитесь, чтобы играть снова"},
        {"DE", "Bis bald!", "Tippe, um weiterzuspielen"},
        {"FR", "À bientôt\u202F!", "Touchez pour rejouer"},
        {"EN", "See you soon!", "Tap to play again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Home t(options(c.lang));
        t.load();
        t.h.back();
        ASSERT_TRUE(t.until([&] { return t.home().endvalue == 2; }));
        t.h.press("exitbtn");
        ASSERT_EQ(t.h.device().quitRequests(), 1);
        EXPECT_EQ(t.h.device().quitCard().title, c.title);
        EXPECT_EQ(t.h.device().quitCard().text, c.text);
    }
}

// Where the platform copies the text to the clipboard (the desktop), its notice speaks the game's
// language.
TEST(Sharing, TheNoticeOfTheCopiedTextSpeaksTheLanguage) {
    struct Case {
        const char* lang;
        const char* copied;
        const char* failed;
    } cases[] = {
        {"RU", "Скопировано в буфер обмена", "Не удалось скопировать в буфер обмена"},
        {"DE", "In die Zwischenablage kopiert", "Kopieren in die Zwischenablage fehlgeschlagen"},
        {"FR", "Copié dans le presse-papiers", "Impossible de copier dans le presse-papiers"},
        {"EN", "Copied to the clipboard", "Could not copy to the clipboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Home t(options(c.lang));
        t.load();
        t.h.press("sharebtn");
        // ASSERT rather than EXPECT, because the next lines index the first share and must not run
        // on an empty list.
        ASSERT_EQ(t.h.device().shares().size(), 1u);
        EXPECT_EQ(t.h.device().shares()[0].notices.copied, c.copied);
        EXPECT_EQ(t.h.device().shares()[0].notices.failed, c.failed);
    }
}

TEST(Sharing, TheTextAndSubjectFollowTheLanguageAndGoAtTheEndOfTheFrame) {
    struct Case {
        const char* lang;
        const char* subject;
        const char* text;
    } cases[] = {
        {"FR", "Quellivox game", "Regarde. Jeu très intéressant et passionnant Quellivox. Disponible sur Google Play."},
        {"RU", "Игра Quellivox", "Посмотри. Очень интересная и увлекательная игра Quellivox. Доступна в Google Play."},
        {"DE", "Quellivox game", "Schau mal. Sehr interessantes und aufregendes Spiel Quellivox. Verfügbar bei Google Play."},
        {"EN", "Quellivox game", "Take a look. Very interesting and exciting game Quellivox. Available on Google Play."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Home t(options(c.lang));
        t.load();
        t.h.press("sharebtn");
        ASSERT_EQ(t.h.device().shares().size(), 1u);
        EXPECT_EQ(t.h.device().shares()[0].subject, c.subject);
        EXPECT_EQ(t.h.device().shares()[0].text, c.text);
        // The two start values differ on purpose: if neither event were found, equal ones would
        // let the comparison below pass.
        long long shareFrame = -1, clickFrame = -2;
        for (const auto& ev : t.h.engine().events()) {
            if (ev.kind == "share") shareFrame = ev.frame;
            if (ev.kind == "sound") clickFrame = ev.frame;
        }
        EXPECT_EQ(shareFrame, clickFrame);  // the same frame as the press, after its updates
    }
}

// Ten visits home through levels and back: one home music and one click sound all along, the same
// objects; the music starts once a visit (the loading scene stops it) and never while it plays.
TEST(KeptSounds, TenVisitsThroughLevelsLeaveOneHomeMusicAndOneClickSound) {
    Home t;
    t.load();
    // These pointers are kept through all the scene loads. Comparing them later shows that the
    // very same objects live on, which a count of one alone would not, since an object could be
    // destroyed and made again.
    engine::Object* music = t.h.find("fonmusichoume");
    engine::Object* click = t.h.find("clicksound");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(click, nullptr);
    for (int visit = 1; visit <= 10; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_EQ(t.h.engine().sceneName(), "Houmegame");
        t.h.frames(2);
        EXPECT_EQ(hometest::countNamed(t.h, "fonmusichoume"), 1);
        EXPECT_EQ(hometest::countNamed(t.h, "clicksound"), 1);
        EXPECT_EQ(t.h.find("fonmusichoume"), music);
        EXPECT_EQ(t.h.find("clicksound"), click);
        // The scripts are looked up anew in each loaded home scene, and their fields must point at
        // the kept objects, not at copies that came with the scene.
        EXPECT_EQ(t.settings().fonmusichoume, music);
        EXPECT_EQ(t.exchange().clicksound, click);
        EXPECT_TRUE(music->get<engine::Sound>()->isPlaying());
        // No starting frame is given, so the count covers the whole run: visit 1 has one start,
        // visit 10 has ten.
        EXPECT_EQ(hometest::soundsPlayed(t.h, "fonmusichoume"), visit);
        t.h.press("levelbtn");
        ASSERT_TRUE(t.until([&] { return t.h.engine().sceneName() == "Game"; }, 400));
        t.h.frames(1);
        EXPECT_FALSE(music->get<engine::Sound>()->isPlaying());
        // The way home is taken by calling the pause script directly, without going through a
        // button. The tenth round returns home as well, but that last arrival is not counted.
        t.get<game::PauseScript>().PauseOn();
        ASSERT_TRUE(t.until([&] { return t.h.engine().sceneName() == "Houmegame"; }, 100));
    }
}

TEST(KeptSounds, EnteringHomeWhileTheMusicPlaysDoesNotStartItAgain) {
    Home t;
    t.load();
    t.h.seconds(2);
    for (int i = 0; i < 3; ++i) {
        // Home is loaded straight from home, with no loading scene between to stop the music. Four
        // loads in all must therefore leave a single start.
        t.load();
        EXPECT_EQ(hometest::countNamed(t.h, "fonmusichoume"), 1);
        EXPECT_TRUE(t.h.find("fonmusichoume")->get<engine::Sound>()->isPlaying());
    }
    EXPECT_EQ(hometest::soundsPlayed(t.h, "fonmusichoume"), 1);
}

TEST(LevelButton, PulsesSidewaysThenUpwardsAndRests) {
    Home t;
    t.load();
    auto& pulse = t.get<game::LevelBtnScript>();
    engine::Object* btn = t.h.find("levelbtn");
    ASSERT_TRUE(t.until([&] { return pulse.scalebool; }, 600));
    float widest = 1, tallest = 1;
    // The condition doubles as a sampler: until() calls it before every frame, so both peaks are
    // caught while waiting for scalebool to fall.
    ASSERT_TRUE(t.until([&] {
        widest = std::max(widest, btn->localScale().x);
        tallest = std::max(tallest, btn->localScale().y);
        return !pulse.scalebool;
    }, 100));
    EXPECT_NEAR(widest, 1.06f, 1e-4);
    EXPECT_NEAR(tallest, 1.06f, 1e-4);
    EXPECT_NEAR(btn->localScale().x, 1, 1e-4);
    EXPECT_NEAR(btn->localScale().y, 1, 1e-4);
    // The step counter is back at 0 along with the scale, ready for the next pulse.
    EXPECT_EQ(pulse.scaleint, 0);
    t.h.press("levelbtn");
    // The button leads to the loading scene first, not directly to the level.
    EXPECT_EQ(t.h.engine().sceneName(), "Loading");
}

}  // namespace
