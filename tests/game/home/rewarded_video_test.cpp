// The rewarded video on the home screen, through the exchange panel's watch-video button: the
// reward of 20 coins, an early close, failed loads and shows, the handlers of the first and the
// later videos, the driver's video commands, and events that the service reports from a thread
// of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "app/script_driver.h"
#include "engine/core/sound.h"
#include "engine/platform/rewarded_video.h"
#include "engine/base/store.h"
#include "engine/render/renderer.h"
#include "game/board/money_script.h"
#include "game/home/ads_script.h"
#include "game/home/video_card_script.h"
#include "tests/game/home/home_scene.h"
#include "tests/game/level_panels/panels.h"

namespace {

using hometest::Home;
using hometest::options;
using hometest::text;

const std::string kLoaded = "HandleRewardedAdLoaded event received";
const std::string kOpening = "HandleRewardedAdOpening event received";
const std::string kFailedToLoad = "HandleRewardedAdFailedToLoad event received with message: ";
const std::string kFailedToShow = "HandleRewardedAdFailedToShow event received with message: ";

// Log lines (and, with kind "ad", the service's events) from frame `since` on. The service's events
// reach the game before a frame runs, so they carry the number of the frame before.
std::vector<std::string> events(qvtest::Harness& h, const std::string& kind, long long since = 0) {
    std::vector<std::string> out;
    for (const auto& ev : h.engine().events())
        if (ev.frame >= since && ev.kind == kind) out.push_back(ev.detail);
    return out;
}

struct Video : Home {
    using Home::Home;
    game::AdsScript& ads() { return get<game::AdsScript>(); }
    engine::RewardedVideoService& service() { return h.device().rewardedVideo(); }
    // Opens the exchange panel and presses its watch-video button, as a player does.
    void watchButton() {
        if (exchange().aaa != 4) {
            h.press("exchangebtn");
            if (!until([&] { return exchange().aaa == 4; })) throw std::runtime_error("the exchange panel did not open");
        }
        h.press("videobtn");
    }
    // Runs frames, a millisecond apart, until cond() holds; false after `seconds` of real time.
    bool untilReal(const std::function<bool()>& cond, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            h.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs the frames of the card's countdown.
    void runOut() {
        if (!until([&] { return !service().showing(); }, 400)) throw std::runtime_error("the card stayed up");
    }
};

TEST(RewardedVideo, WatchedToItsRewardOnTheHomeScreenItPaysTwentyCoinsAndRefreshes) {
    Video t(options("EN", {{"MONEY", 90}}));
    t.load();
    auto& ads = t.ads();
    EXPECT_EQ(ads.rewardedAd, 1);
    EXPECT_EQ(t.service().adUnitId(1), t.h.runtime().settings().rewardedAdUnit);
    EXPECT_FALSE(t.h.runtime().settings().rewardedAdUnit.empty());
    t.h.frames(1);
    EXPECT_EQ(events(t.h, "log"), std::vector<std::string>{kLoaded});
    auto caption = [&] { return text(t.h, "Text100caption"); };
    t.watchButton();
    EXPECT_EQ(caption(), "Not enough");
    EXPECT_TRUE(t.service().showing());
    const long long shown = t.h.engine().frameCount();
    t.h.frames(1);
    EXPECT_EQ(events(t.h, "log", shown), std::vector<std::string>{kOpening});
    t.h.seconds(2.5);
    EXPECT_EQ(t.h.store().getInt("MONEY"), 90);
    t.runOut();
    EXPECT_EQ(t.h.store().getInt("MONEY"), 110);
    EXPECT_EQ(text(t.h, "textmoney"), "110");
    EXPECT_EQ(t.exchange().c, 110);
    EXPECT_EQ(caption(), "Exchange");
    EXPECT_EQ(text(t.h, "Text200caption"), "Not enough");
    // The next video is made and loaded for the same unit; a second one pays again.
    EXPECT_EQ(ads.rewardedAd, 2);
    EXPECT_EQ(t.service().adUnitId(2), t.service().adUnitId(1));
    t.h.frames(1);
    EXPECT_EQ(events(t.h, "log").back(), kLoaded);
    t.watchButton();
    t.runOut();
    EXPECT_EQ(t.h.store().getInt("MONEY"), 130);
    EXPECT_EQ(ads.rewardedAd, 3);
    // No sound of its own.
    EXPECT_EQ(hometest::soundsPlayed(t.h, "coin3sound"), 0);
}

TEST(RewardedVideo, ClosedEarlyItPaysNothingAndTheNextVideoLoads) {
    Video t(options("EN", {{"MONEY", 40}}));
    t.load();
    t.watchButton();
    t.h.seconds(1);
    t.service().closeNow(t.service().showingHandle());
    t.h.frames(2);
    EXPECT_FALSE(t.service().showing());
    EXPECT_EQ(t.h.store().getInt("MONEY"), 40);
    EXPECT_EQ(text(t.h, "textmoney"), "40");
    EXPECT_EQ(t.ads().rewardedAd, 2);
    EXPECT_EQ(events(t.h, "ad"), (std::vector<std::string>{"Loaded 1", "Opening 1", "Closed 1", "Loaded 2"}));
}

TEST(RewardedVideo, AFailedLoadPaysNothingLogsItsLineAndNothingBreaks) {
    Video t(options("EN", {{"MONEY", 5}}));
    t.service().setFailLoad(true);
    t.load();
    t.h.frames(1);
    ASSERT_EQ(events(t.h, "log").size(), 1u);
    EXPECT_EQ(events(t.h, "log")[0].rfind(kFailedToLoad, 0), 0u) << events(t.h, "log")[0];
    EXPECT_GT(events(t.h, "log")[0].size(), kFailedToLoad.size());  // the service's message follows
    // The button then asks to show a video that never loaded: the service says so, once a press.
    t.service().setFailLoad(false);
    t.watchButton();
    t.h.frames(1);
    EXPECT_FALSE(t.service().showing());
    EXPECT_EQ(events(t.h, "log").back(), kFailedToShow + "Ad not ready");
    t.h.press("videobtn");
    t.h.seconds(4);
    EXPECT_EQ(t.h.store().getInt("MONEY"), 5);
    // A video that failed to load stays; no other is asked for, so the reward stays away.
    EXPECT_EQ(t.ads().rewardedAd, 1);
    EXPECT_EQ(t.h.engine().sceneName(), "Houmegame");
}

// The first video has six handlers, each later one only three: a later failure is not logged.
TEST(RewardedVideo, LaterVideosListenOnlyForLoadedRewardAndClose) {
    struct Case {
        const char* name;
        bool failShow;
        const char* adEvent;  // what the service reports for the second video
    } cases[] = {
        {"a failed show", true, "FailedToShow 2: Internal error: the stand-in service was told to fail showing"},
        {"an opening", false, "Opening 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Video t;
        t.load();
        t.watchButton();
        t.runOut();
        t.h.frames(1);
        t.service().setFailShow(c.failShow);
        const long long since = t.h.engine().frameCount();
        t.h.press("videobtn");
        t.h.frames(1);
        const auto ad = events(t.h, "ad", since);
        ASSERT_FALSE(ad.empty());
        EXPECT_EQ(ad[0], c.adEvent);
        EXPECT_TRUE(events(t.h, "log", since).empty());
    }
    // The same for a failed load of a later video: reported, not logged.
    Video t;
    t.load();
    t.watchButton();
    t.h.frames(1);
    t.service().setFailLoad(true);
    const long long since = t.h.engine().frameCount();
    t.runOut();
    t.h.frames(1);
    EXPECT_EQ(events(t.h, "ad", since).back().rfind("FailedToLoad 2", 0), 0u);
    EXPECT_TRUE(events(t.h, "log", since).empty());
}

// In a level the reward goes into the level's running count as well, so the level's end keeps it.
struct LevelVideo {
    explicit LevelVideo(int money) : lv(panelstest::options({{"MONEY", money}})) { lv.untilPlayable(); }
    engine::RewardedVideoService& service() { return lv.h.device().rewardedVideo(); }
    game::AdsScript& ads() { return *lv.h.engine().findOfType<game::AdsScript>(); }
    void watchButton() {
        if (panelstest::exchange(lv).aaa != 4) {
            lv.h.press("moneytext");
            if (!lv.until([&] { return panelstest::exchange(lv).aaa == 4; }, 60))
                throw std::runtime_error("the exchange never opened");
        }
        lv.h.press("adsbtn");
    }
    void runOut() {
        if (!lv.until([&] { return !service().showing(); }, 400)) throw std::runtime_error("the card stayed up");
    }
    qvtest::LevelFixture lv;
};

TEST(RewardedVideo, WatchedInALevelItPaysIntoTheStoreTheRunningCountAndTheCaptions) {
    LevelVideo t(90);
    EXPECT_EQ(t.ads().rewardedAd, 1);
    t.watchButton();
    ASSERT_TRUE(t.service().showing());
    EXPECT_EQ(text(t.lv.h, "Text100caption"), "Not enough");
    t.runOut();
    EXPECT_EQ(t.lv.h.store().getInt("MONEY"), 110);
    EXPECT_EQ(t.lv.gs().money, 110);
    EXPECT_EQ(text(t.lv.h, "moneytext"), "110");
    EXPECT_EQ(panelstest::exchange(t.lv).c, 110);
    EXPECT_EQ(text(t.lv.h, "Text100caption"), "Exchange");
    EXPECT_EQ(t.ads().rewardedAd, 2);
    t.lv.h.frames(2);
    EXPECT_EQ(text(t.lv.h, "moneytext"), "110");
    // Closed early: nothing, and the next video.
    t.lv.h.frames(1);
    t.watchButton();
    t.lv.h.seconds(1);
    t.service().closeNow(t.service().showingHandle());
    t.lv.h.frames(2);
    EXPECT_EQ(t.lv.gs().money, 110);
    EXPECT_EQ(t.ads().rewardedAd, 3);
    // The level's end writes the running count, reward and all.
    t.lv.h.press("obmenclose");
    t.lv.h.seconds(0.5);
    panelstest::passByOnePress(t.lv);
    panelstest::untilPassedPanelRests(t.lv);
    t.lv.h.press("buttonnext");
    EXPECT_EQ(t.lv.h.store().getInt("MONEY"), 110 + 73);
}

// Once the level is passed the coin shower counts coins that only the level's end stores; a reward
// then keeps them.
TEST(RewardedVideo, ARewardDuringTheCoinShowerKeepsTheCoinsCounted) {
    LevelVideo t(500);
    panelstest::passByOnePress(t.lv);
    ASSERT_TRUE(t.lv.until([&] { return t.lv.gs().money >= 510; }, 600)) << "no coins were counted";
    t.watchButton();
    const int counted = t.lv.gs().money - 500;
    t.runOut();
    EXPECT_EQ(t.lv.h.store().getInt("MONEY"), 520);
    EXPECT_GE(t.lv.gs().money, 520 + counted);
    t.lv.h.press("obmenclose");
    panelstest::untilPassedPanelRests(t.lv);
    EXPECT_EQ(t.lv.gs().money, 500 + 73 + 20);
    t.lv.h.press("buttonnext");
    EXPECT_EQ(t.lv.h.store().getInt("MONEY"), 500 + 73 + 20);
}

// The picture of the game as a window of w x h pixels shows it, read back.
class Shot {
public:
    Shot(qvtest::Harness& h, int w, int hgt) : s_(SDL_CreateRGBSurfaceWithFormat(0, w, hgt, 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s_);
        h.runtime().renderer().draw(h.engine(), r, w, hgt);
        SDL_RenderFlush(r);
        h.runtime().renderer().releaseTextures(r);
        SDL_DestroyRenderer(r);
    }
    ~Shot() { SDL_FreeSurface(s_); }
    int sum(int x, int y) const {
        const Uint32 p = static_cast<const Uint32*>(s_->pixels)[y * (s_->pitch / 4) + x];
        return int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255);
    }
    // Pixels in the rectangle brighter than 160 on every channel.
    int brightIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Uint32 p = static_cast<const Uint32*>(s_->pixels)[y * (s_->pitch / 4) + x];
                n += ((p >> 16) & 255) > 160 && ((p >> 8) & 255) > 160 && (p & 255) > 160;
            }
        return n;
    }

private:
    SDL_Surface* s_;
};

// The card covers the game with the seconds left, which count down, and a close button at the top
// right of the 9:16 area, whatever the window's shape; a press there ends the video early, a press
// elsewhere on the card does nothing.
TEST(RewardedVideo, TheCardCoversTheGameWithACountdownAndACloseButton) {
    Video t(options("EN", {{"MONEY", 40}}));
    t.load();
    t.h.frames(1);
    EXPECT_EQ(t.h.find("videocard"), nullptr) << "no card before a video shows";
    t.watchButton();
    ASSERT_TRUE(t.service().showing());
    ASSERT_NE(t.h.find("videocard"), nullptr);
    t.h.frames(1);
    {
        Shot p(t.h, 720, 1280);
        EXPECT_LT(p.sum(20, 300), 60) << "a dark card over the home screen";
        EXPECT_GT(p.brightIn(200, 500, 520, 780), 500) << "the countdown number";
    }
    EXPECT_EQ(text(t.h, "videonumber"), "3");
    auto takes = [&](engine::Vec2 world) { return engine::Engine::pointerTarget(t.h.engine().hitTest(world)); };
    engine::Object* close = t.h.find("videoclose");
    EXPECT_EQ(takes({3.0f, 5.8f}), close);
    EXPECT_NE(takes({0, 0}), close);
    // The same place of the 9:16 area in a wide window.
    using engine::Renderer;
    EXPECT_EQ(takes(Renderer::screenToWorld(Renderer::worldToScreen({3.0f, 5.8f}, 1600, 1280), 1600, 1280)), close);

    t.h.seconds(1.2);
    EXPECT_EQ(text(t.h, "videonumber"), "2") << "the number counts down";
    EXPECT_GT(t.h.find("videobarfill")->localScale().x, 0.35f) << "the bar fills";
    t.h.down(0, 0);
    t.h.up(0, 0);
    EXPECT_TRUE(t.service().showing()) << "a press on the card elsewhere does nothing";
    t.h.down(3.0f, 5.8f);
    t.h.up(3.0f, 5.8f);
    EXPECT_FALSE(t.service().showing()) << "the close button ends the video";
    t.h.frames(2);
    EXPECT_EQ(t.h.find("videocard"), nullptr);
    EXPECT_EQ(t.h.store().getInt("MONEY"), 40) << "closed early, nothing is paid";
    EXPECT_EQ(t.ads().rewardedAd, 2);
}

TEST(RewardedVideo, TheCardSpeaksTheFourLanguages) {
    struct Case {
        const char* lang;
        const char* title;
        const char* hint;
    } cases[] = {
        {"RU", "Видео", "Досмотрите до конца: +20 монет"},
        {"DE", "Video", "Bis zum Ende ansehen: +20 Münzen"},
        {"FR", "Vidéo", "Regardez jusqu'au bout\u00A0: +20\u00A0pièces"},
        {"EN", "Video", "Watch to the end: +20 coins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Video t(options(c.lang));
        t.load();
        t.watchButton();
        t.h.frames(1);
        EXPECT_EQ(text(t.h, "videotitle"), c.title);
        EXPECT_EQ(text(t.h, "videohint"), c.hint);
    }
}

// While the card is up the game holds still, as a phone holds a game under an advert: its time
// stands, the coins of a coin shower hang where they are, the music pauses; the back key and
// presses on the game are dropped. When the card closes, all of it runs on from there.
TEST(RewardedVideo, UnderTheCardTheGameHoldsStillWithItsMusicPausedAndRunsOnAfter) {
    Video home(options("EN"));
    home.load();
    engine::Sound* music = home.h.find("fonmusichoume")->get<engine::Sound>();
    ASSERT_TRUE(music->isPlaying());
    home.watchButton();
    home.h.frames(1);
    EXPECT_FALSE(music->isPlaying()) << "the home music pauses under the card";
    home.h.back();
    home.runOut();
    home.h.frames(1);
    EXPECT_TRUE(music->isPlaying()) << "and plays on when the card goes";
    home.h.frames(60);
    EXPECT_LT(home.h.find("gameendimg")->position().x, -6) << "the back key under the card was not the game's";

    LevelVideo t(500);
    engine::Sound* levelMusic = t.lv.h.find("fongamemusic")->get<engine::Sound>();
    panelstest::passByOnePress(t.lv);
    ASSERT_TRUE(t.lv.until([&] { return t.lv.gs().money >= 505; }, 600)) << "no coins were counted";
    const bool musicBefore = levelMusic->isPlaying();
    t.watchButton();
    t.lv.h.frames(1);
    auto coins = [&] {
        std::vector<engine::Vec3> at;
        for (engine::Object* o : t.lv.h.engine().liveObjects())
            if (o->activeInHierarchy() && o->get<game::MoneyScript>()) at.push_back(o->position());
        return at;
    };
    const double time = t.lv.h.engine().time();
    const int money = t.lv.gs().money;
    const auto flying = coins();
    ASSERT_FALSE(flying.empty());
    t.lv.h.seconds(2);
    EXPECT_EQ(t.lv.h.engine().time(), time);
    EXPECT_EQ(t.lv.gs().money, money);
    EXPECT_EQ(coins(), flying) << "the coins hang where they were";
    EXPECT_FALSE(levelMusic->isPlaying());
    t.runOut();
    t.lv.h.frames(30);
    EXPECT_GT(t.lv.h.engine().time(), time);
    EXPECT_GT(t.lv.gs().money, money + 20) << "the reward, and the coins counting on";
    EXPECT_NE(coins(), flying);
    EXPECT_EQ(levelMusic->isPlaying(), musicBefore);
}

// The driver's video commands: make loads or shows fail, close the card early, watch it out.
TEST(RewardedVideo, TheDriverFailsClosesAndWatches) {
    Video t(options("EN", {{"MONEY", 0}}));
    app::ScriptDriver driver(t.h.runtime());
    driver.run("scene Houmegame\n"
               "press exchangebtn\n"
               "seconds 0.5\n"
               "press videobtn\n"
               "video-close\n");
    EXPECT_EQ(t.h.store().getInt("MONEY"), 0);
    EXPECT_EQ(t.ads().rewardedAd, 2);
    driver.run("frames 1\npress videobtn\nvideo-watch\n");
    EXPECT_FALSE(t.service().showing());
    EXPECT_EQ(t.h.store().getInt("MONEY"), 20);
    driver.run("frames 1\nvideo-fail-show on\npress videobtn\nframes 1\n");
    EXPECT_FALSE(t.service().showing());
    EXPECT_EQ(events(t.h, "ad").back(), "FailedToShow 3: Internal error: the stand-in service was told to fail showing");
    driver.run("video-fail-show off\nvideo-fail-load on\npress videobtn\nvideo-watch\nframes 1\n");
    EXPECT_EQ(t.h.store().getInt("MONEY"), 40);
    EXPECT_EQ(events(t.h, "ad").back().rfind("FailedToLoad 4", 0), 0u);
    // Commands that make no sense now say so.
    struct Bad {
        const char* line;
        const char* message;
    } bad[] = {
        {"video-close", "video-close: no video card is up"},
        {"video-watch", "video-watch: no video card is up"},
        {"video-fail-load maybe", "usage: video-fail-load on|off"},
        {"video-fail-show", "usage: video-fail-show on|off"},
    };
    for (const Bad& b : bad) {
        try {
            driver.runLine(b.line, 7);
            ADD_FAILURE() << b.line << " ran";
        } catch (const app::ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), b.message);
            EXPECT_EQ(e.line, 7);
        }
    }
    // While the card is up it takes the pointer, as in a window.
    driver.run("video-fail-load off\nframes 1\n");
    Video u;
    app::ScriptDriver d2(u.h.runtime());
    d2.run("scene Houmegame\npress exchangebtn\nseconds 0.5\npress videobtn\n");
    ASSERT_TRUE(u.service().showing());
    for (const char* line : {"press obmenclose", "down 0 0", "up 0 0"}) {
        try {
            d2.runLine(line, 3);
            ADD_FAILURE() << line << " ran";
        } catch (const app::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("the video card is up"), std::string::npos) << e.what();
        }
    }
}

// A service that reports from a thread of its own: its events, however late they come, change the
// game only on the main thread, at the start of the next frame.
TEST(RewardedVideo, EventsFromTheServicesThreadChangeTheGameOnlyInTheNextFrame) {
    qvtest::HarnessOptions o = options("EN", {{"MONEY", 10}});
    o.videoOnThread = true;
    Video t(o);
    auto& service = t.service();
    ASSERT_EQ(service.mode(), engine::RewardedVideoService::Countdown::Thread);
    service.setCountdownSeconds(0.05);
    t.load();
    // The load completes on the service's thread; it is handled once a frame has run after it.
    ASSERT_TRUE(t.untilReal([&] { return !events(t.h, "ad").empty(); }));
    t.watchButton();
    t.h.frames(1);
    ASSERT_EQ(events(t.h, "log").back(), kOpening);
    // The reward and the close come from the service's thread while no frame runs.
    for (int i = 0; i < 2000 && service.showing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(service.showing());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto before = events(t.h, "ad");
    EXPECT_EQ(t.h.store().getInt("MONEY"), 10);
    EXPECT_EQ(text(t.h, "textmoney"), "10");
    EXPECT_EQ(t.ads().rewardedAd, 1);
    const long long next = t.h.engine().frameCount();
    t.h.frames(1);
    EXPECT_EQ(t.h.store().getInt("MONEY"), 30);
    EXPECT_EQ(text(t.h, "textmoney"), "30");
    EXPECT_EQ(t.ads().rewardedAd, 2);
    const auto during = events(t.h, "ad", next);
    EXPECT_EQ(during, (std::vector<std::string>{"EarnedReward 1", "Closed 1"}));
    // The next video loads on the thread too; the scene can go on while it does.
    ASSERT_TRUE(t.untilReal([&] { return events(t.h, "ad").back() == "Loaded 2"; }));
}

}  // namespace
