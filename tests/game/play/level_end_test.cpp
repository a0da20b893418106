// The end of a level: passed (coin shower, coins, level-passed panel, fireworks, the buttons that
// store the coins and the next level) or failed (no pair left below the target); and the copy of
// tile names onto cells that the boosters use.
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "tests/game/play/greedy_play.h"

namespace playtest {
namespace {

using engine::Object;

float musicVolume(qvtest::Harness& h) { return h.find("fongamemusic")->get<engine::Sound>()->volume(); }

struct Settings {
    const char* what;
    const char* sound;  // stored "SOUND"
    const char* music;  // stored "MUSIC"
};

class LevelPassed : public ::testing::TestWithParam<Settings> {};

TEST_P(LevelPassed, PlayedToTheTargetTheRestTurnsIntoCoinsAndThePanelOpens) {
    const Settings& st = GetParam();
    qvtest::LevelFixture lv({.ints = {{"MONEY", 5}}, .strings = {{"SOUND", st.sound}, {"MUSIC", st.music}}});
    lv.untilPlayable();
    auto& e = lv.h.engine();
    auto& gs = lv.gs();
    auto& ps = lv.ps();
    const bool soundOn = std::string(st.sound) != "OFF";
    const bool musicOn = std::string(st.music) != "OFF";
    const long long start = e.frameCount();

    std::vector<Press> presses = playToTarget(lv);
    ASSERT_GE(lv.ss().newscore, lv.ls().newscore) << "greedy play stopped after " << presses.size() << " presses";
    EXPECT_EQ(soundsSince(e, "clickgemssound", start), soundOn ? int(presses.size()) : 0);
    ASSERT_TRUE(lv.until([&] { return gs.levelpassed; }, 200));
    const int destroyed = gs.s;
    const int coins = 100 - destroyed;
    const int score = lv.ss().newscore;
    EXPECT_EQ(lv.h.store().getInt("RECORD"), score);
    std::vector<std::pair<int, int>> remaining;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (lv.tile(x, y)->name != "null2") remaining.push_back({x, y});
    ASSERT_EQ(int(remaining.size()), coins);
    const float volumeBefore = musicVolume(lv.h);

    // The shower: one tile every third frame, in tile order (columns from the left, each from
    // the bottom), each with a coin over it; every cell goes dead with the first.
    std::vector<long long> madeAt;
    size_t next = 0;
    Object* firstCoin = nullptr;
    long long showerStart = e.frameCount();
    for (int n = 0; n < 600 && next < remaining.size(); ++n) {
        lv.h.frames(1);
        for (size_t i = next; i < remaining.size(); ++i) {
            Object* t = lv.tile(remaining[i].first, remaining[i].second);
            if (t->name != "null2") continue;
            ASSERT_EQ(i, next) << "tile (" << remaining[i].first << ", " << remaining[i].second << ") out of turn";
            madeAt.push_back(e.frameCount());
            EXPECT_FALSE(t->get<engine::Area>()->enabled);
            EXPECT_FLOAT_EQ(t->get<engine::Body>()->gravityScale, 0.5f);
            Object* coin = gs.newmoney;
            ASSERT_NE(coin, nullptr);
            EXPECT_EQ(coin->name, "newmoney");
            EXPECT_NEAR(coin->position().x, t->position().x, 1e-4);
            EXPECT_NEAR(coin->position().y, t->position().y + 0.2f, 1e-4);
            EXPECT_FLOAT_EQ(coin->get<engine::Body>()->gravityScale, 0.3f);
            if (!firstCoin) {
                firstCoin = coin;
                for (int x = 0; x < 10; ++x)
                    for (int y = 0; y < 10; ++y) EXPECT_EQ(lv.name(x, y), "null");
            }
            ++next;
        }
        if (firstCoin && madeAt.size() == 1 && e.frameCount() - madeAt[0] == 59) {
            EXPECT_FLOAT_EQ(firstCoin->get<engine::Body>()->gravityScale, 0.3f);  // still falling freely
        }
        if (firstCoin && madeAt.size() >= 1 && e.frameCount() - madeAt[0] == 62 && firstCoin->alive()) {
            EXPECT_FLOAT_EQ(firstCoin->get<engine::Body>()->gravityScale, 0.0f);  // flying to the counter
        }
    }
    ASSERT_EQ(madeAt.size(), remaining.size());
    EXPECT_EQ(madeAt[0], showerStart + 1);
    for (size_t i = 1; i < madeAt.size(); ++i) EXPECT_EQ(madeAt[i] - madeAt[i - 1], 3) << "coin " << i;

    // The coins arrive one by one; the panel opens in the frame the last one is counted.
    int lastS = gs.s;
    ASSERT_TRUE(lv.until([&] {
        if (!ps.level_on) lastS = gs.s;
        return ps.level_on;
    }, 1500)) << "coins counted " << gs.money - 5 << " of " << coins;
    EXPECT_LE(lastS, 99);  // s passes 99 only with the last coin; the panel then sets it back to 0
    EXPECT_EQ(gs.s, 0);
    EXPECT_EQ(gs.money, 5 + coins);
    EXPECT_EQ(countNamed(e, "newmoney"), 0);
    EXPECT_EQ(soundsSince(e, "gemsound", start), soundOn ? coins : 0);
    EXPECT_EQ(soundsSince(e, "carilionbsound", start), soundOn ? 1 : 0);
    EXPECT_FLOAT_EQ(musicVolume(lv.h), musicOn ? 0.1f : volumeBefore);

    // Fifteen fireworks, then the music comes back.
    const long long panelAt = e.frameCount();
    ASSERT_TRUE(lv.until([&] { return ps.stopbool; }, 900));
    int bangs = 0;
    for (int k = 0; k < 5; ++k) bangs += soundsSince(e, "salutsound" + std::to_string(k), panelAt);
    EXPECT_EQ(bangs, soundOn ? 15 : 0);
    EXPECT_FLOAT_EQ(musicVolume(lv.h), musicOn ? 0.5f : volumeBefore);

    // "Next" stores the coins and the next level, saves, and goes to the loading scene.
    long long before = e.frameCount() + 1;
    lv.h.press("buttonnext");
    EXPECT_EQ(eventsSince(e, "scene-request", "Loading", before), 1);
    EXPECT_EQ(lv.h.store().getInt("MONEY"), 5 + coins);
    EXPECT_EQ(lv.h.store().getInt("LEVEL"), 2);
    std::ifstream saved(std::filesystem::path(lv.h.dataDir()) / "player-state.json");
    ASSERT_TRUE(saved.good());
    nlohmann::json onDisk = nlohmann::json::parse(saved);
    EXPECT_EQ(onDisk["MONEY"], 5 + coins);
    EXPECT_EQ(onDisk["LEVEL"], 2);
    EXPECT_EQ(soundsSince(e, "clicksound", before), soundOn ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, LevelPassed,
                         ::testing::Values(Settings{"SoundAndMusicOn", "", ""}, Settings{"SoundAndMusicOff", "OFF", "OFF"}),
                         [](const auto& info) { return std::string(info.param.what); });

struct Button {
    const char* op;
    bool stores;
    const char* scene;
};

TEST(LevelButtons, OnlyNextAndHomeStoreTheCoinsAndTheNextLevel) {
    for (const Button& b : {Button{"DaleeLevelOn", true, "Loading"}, Button{"HoumeLevelOn", true, "Houmegame"},
                            Button{"ReplayLevelOff", false, "Loading"}, Button{"ButtonReset", false, "Game"}}) {
        for (const char* sound : {"", "OFF"}) {
            SCOPED_TRACE(std::string(b.op) + " sound " + sound);
            qvtest::LevelFixture lv({.ints = {{"LEVEL", 375}, {"MONEY", 7}}, .strings = {{"SOUND", sound}}});
            lv.gs().money = 19;
            auto& e = lv.h.engine();
            long long f = e.frameCount();
            std::string op = b.op;
            if (op == "DaleeLevelOn") lv.gs().DaleeLevelOn();
            if (op == "HoumeLevelOn") lv.gs().HoumeLevelOn();
            if (op == "ReplayLevelOff") lv.gs().ReplayLevelOff();
            if (op == "ButtonReset") lv.gs().ButtonReset();
            EXPECT_EQ(eventsSince(e, "scene-request", b.scene, f), 1);
            EXPECT_EQ(soundsSince(e, "clicksound", f), std::string(sound) == "OFF" ? 0 : 1);
            EXPECT_EQ(lv.h.store().getInt("MONEY"), b.stores ? 19 : 7);
            EXPECT_EQ(lv.h.store().getInt("LEVEL"), b.stores ? 376 : 375);
        }
    }
}

// The pass is stored (and flushed) the moment the level-passed panel comes up; each button then
// leaves the store as it did when only the buttons stored: "next" and "home" the next level (not one
// past it) and the coins, "repeat" and the restart the level just passed with the coins it started
// with.
TEST(LevelButtons, AfterThePanelStoredThePassEveryButtonLeavesTheStoreAsBefore) {
    for (const Button& b : {Button{"DaleeLevelOn", true, "Loading"}, Button{"HoumeLevelOn", true, "Houmegame"},
                            Button{"ReplayLevelOff", false, "Loading"}, Button{"ButtonReset", false, "Game"}}) {
        SCOPED_TRACE(b.op);
        qvtest::LevelFixture lv({.ints = {{"MONEY", 5}}});
        lv.untilPlayable();
        playToTarget(lv);
        ASSERT_TRUE(lv.until([&] { return lv.ps().level_on; }, 2000)) << "the panel never came up";
        const int coins = lv.gs().money, record = lv.ss().newscore;
        ASSERT_GT(coins, 5);
        auto& st = lv.h.store();
        EXPECT_EQ(st.getInt("LEVEL"), 2);
        EXPECT_EQ(st.getInt("MONEY"), coins);
        EXPECT_EQ(st.getInt("RECORD"), record);
        EXPECT_FALSE(st.dirty()) << "flushed at once";
        EXPECT_EQ(lv.h.device().keepProgressAsks(), 1) << "the system is asked to keep the progress";

        lv.h.frames(30);  // the fireworks meanwhile
        std::string op = b.op;
        if (op == "DaleeLevelOn") lv.gs().DaleeLevelOn();
        if (op == "HoumeLevelOn") lv.gs().HoumeLevelOn();
        if (op == "ReplayLevelOff") lv.gs().ReplayLevelOff();
        if (op == "ButtonReset") lv.gs().ButtonReset();
        EXPECT_EQ(st.getInt("LEVEL"), b.stores ? 2 : 1);
        EXPECT_EQ(st.getInt("MONEY"), b.stores ? coins : 5);
        EXPECT_EQ(st.getInt("RECORD"), record);
        EXPECT_FALSE(st.dirty());
        EXPECT_EQ(lv.h.device().keepProgressAsks(), 1) << "asked once a pass";
    }
}

// A damaged store may hold the largest level number there is: it plays the last level, and leaving
// it stores the one after the last instead of overflowing.
TEST(LevelButtons, TheLargestLevelNumberPlaysTheLastLevel) {
    constexpr int kLargest = std::numeric_limits<int>::max();
    qvtest::LevelFixture lv({.ints = {{"LEVEL", kLargest}}});
    EXPECT_EQ(lv.gs().level, 375);
    lv.gs().DaleeLevelOn();
    EXPECT_EQ(lv.h.store().getInt("LEVEL"), 376);
}

class LevelFailed : public ::testing::Test {
protected:
    void open(const char* sound = "", const char* music = "") {
        lv_.reset();
        lv_ = std::make_unique<qvtest::LevelFixture>(qvtest::HarnessOptions{.strings = {{"SOUND", sound}, {"MUSIC", music}}});
        lv_->untilPlayable();
    }
    qvtest::LevelFixture& lv() { return *lv_; }
    bool failed() { return lv_->gs().gameoverbool; }
    std::unique_ptr<qvtest::LevelFixture> lv_;
};

TEST_F(LevelFailed, ABoardWithoutPairsFailsOneSecondAfterTheNextPress) {
    for (const Settings& st : {Settings{"on", "", ""}, Settings{"off", "OFF", "OFF"}}) {
        SCOPED_TRACE(st.what);
        open(st.sound, st.music);
        auto& e = lv().h.engine();
        lv().setBoard(Board::noPairs().rows());
        lv().h.seconds(3);  // no press yet: nothing happens
        EXPECT_FALSE(failed());
        const float volume = musicVolume(lv().h);
        long long pressed = e.frameCount() + 1;
        lv().pressCell(4, 4);
        int frames = 2;
        while (!failed() && frames < 200) {
            lv().h.frames(1);
            ++frames;
        }
        ASSERT_TRUE(failed());
        // The marking of the lone tile shares the timer, then the countdown runs a full second.
        EXPECT_GT(frames, 60);
        EXPECT_LT(frames, 75);
        EXPECT_TRUE(lv().ps().level_off);
        EXPECT_FALSE(lv().gs().proverka2);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) EXPECT_EQ(lv().tile(x, y)->get<engine::Body>()->gravityScale, 0.0f);
        // The frozen board stays as it lay: resting stacks do not drift apart.
        std::vector<engine::Vec3> before;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) before.push_back(lv().tile(x, y)->position());
        lv().h.seconds(1);
        for (int x = 0, i = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y, ++i)
                if (lv().tile(x, y)->name != "null2") {
                    EXPECT_LT((lv().tile(x, y)->position() - before[size_t(i)]).length(), 0.005f) << x << "," << y;
                }
        bool soundOn = std::string(st.sound) != "OFF";
        EXPECT_EQ(soundsSince(e, "gameoversound", pressed), soundOn ? 1 : 0);
        EXPECT_FLOAT_EQ(musicVolume(lv().h), std::string(st.music) != "OFF" ? 0.1f : volume);
    }
}

TEST_F(LevelFailed, ABoardThatReachedItsTargetWithItsLastGroupNeverFails) {
    open();
    Board b = Board::noPairs();
    b(4, 4) = b(5, 4) = "5";
    lv().setBoard(b.rows());
    lv().ss().newscore = lv().ls().newscore - 20;
    lv().pressCell(4, 4);
    ASSERT_TRUE(lv().until([&] { return lv().gs().levelpassed; }, 200));
    EXPECT_EQ(lv().ss().newscore, lv().ls().newscore);
    lv().h.seconds(3);
    EXPECT_FALSE(failed());
    EXPECT_FALSE(lv().ps().level_off);
}

// The copy of tile names onto their cells, used by the boosters. A cell's tile is its own tile
// (the column's tiles, bottom up, belong to its cells that hold one), also one lying a little off
// its place; a destroyed tile passing a cell is no cell's.
class NameCopy : public PlayTest {};

TEST_F(NameCopy, CellsTakeTheNamesOfTheirOwnTiles) {
    lv().tile(3, 2)->name = "6";
    Object* off = lv().tile(6, 5);
    engine::Vec3 p = off->position();
    off->setPosition({p.x + 0.12f, p.y, p.z});
    off->name = "7";
    gs().GemsPro();
    EXPECT_EQ(lv().name(3, 2), "6");
    EXPECT_EQ(lv().name(6, 5), "7");
    // A destroyed tile passing over a cell is not its tile.
    lv().tile(1, 1)->name = "null2";
    std::string under = lv().name(1, 1);
    gs().GemsPro();
    EXPECT_EQ(lv().name(1, 1), under);
}

// While columns close the copy waits for the board to stand still again; once the level-passed
// panel is up it does nothing.
TEST_F(NameCopy, WaitsWhileColumnsCloseAndDoesNothingOnceThePassedPanelIsUp) {
    for (int blocker = 0; blocker < 2; ++blocker) {
        SCOPED_TRACE(blocker ? "passed panel" : "column closing");
        restore();
        std::string before = lv().name(3, 2);
        lv().tile(3, 2)->name = "6";
        (blocker ? ps().level_on : gs().startbool) = true;
        gs().GemsPro();
        EXPECT_EQ(lv().name(3, 2), before);
        (blocker ? ps().level_on : gs().startbool) = false;
        if (!blocker) {
            h().frames(1);
            EXPECT_EQ(lv().name(3, 2), "6") << "once the columns are closed";
        }
    }
}

}  // namespace
}  // namespace playtest
