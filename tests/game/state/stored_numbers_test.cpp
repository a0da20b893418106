// Stored numbers at and past the int limits, through the scenes that add to them: the exchanges,
// the daily bonus, the coin shower and the rewarded video add up to INT_MAX and stay there; a
// balance, stock or record stored below 0 shows as 0 ("+" on the booster bar), a level below 1
// as level 1; and no text on the screen shows a negative number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <climits>
#include <functional>
#include <map>
#include <regex>
#include <string>

#include "engine/core/label.h"
#include "engine/platform/rewarded_video.h"
#include "game/state/stored_numbers.h"
#include "tests/game/bonus/bonus_scene.h"
#include "tests/game/home/home_scene.h"
#include "tests/game/level/level_scene.h"
#include "tests/game/play/greedy_play.h"

namespace {

using leveltest::text;

// What a run left: the store's counts and the texts of the scene's active labels.
struct Seen {
    std::map<std::string, int> stored;
    std::map<std::string, std::string> shown;
};

Seen seen(qvtest::Harness& h) {
    Seen s;
    for (const char* key : {"MONEY", "RECORD", "LEVEL", "quantity0", "quantity1", "quantity2", "quantity3", "quantity4"})
        if (h.store().has(key)) s.stored[key] = h.store().getInt(key);
    for (engine::Object* o : h.engine().liveObjects())
        if (auto* l = o->get<engine::Label>(); l && o->activeInHierarchy()) s.shown[o->name] = l->text;
    return s;
}

qvtest::HarnessOptions withStore(std::map<std::string, int> ints) {
    return hometest::options("EN", std::move(ints), {{"POLICY", "OFF"}});
}

// The runs, each from a store to what it left.
using SceneRun = std::function<Seen(const qvtest::HarnessOptions&)>;

// The level's exchange: the coin counter opens it, a price button buys.
SceneRun levelPurchase(const std::string& button) {
    return [button](const qvtest::HarnessOptions& o) {
        qvtest::LevelFixture lv(o);
        lv.untilPlayable();
        lv.h.press("moneytext");
        lv.h.seconds(1);
        lv.h.press(button);
        lv.h.frames(2);
        return seen(lv.h);
    };
}

SceneRun homePurchase(const std::string& button) {
    return [button](const qvtest::HarnessOptions& o) {
        hometest::Home t(o);
        t.load();
        t.h.press("exchangebtn");
        if (!t.until([&] { return t.exchange().aaa == 4; })) ADD_FAILURE() << "the exchange did not open";
        t.h.press(button);
        t.h.frames(2);
        return seen(t.h);
    };
}

// The daily bonus, the card's draw landing on `prize` (1: 50 coins, 4: a hammer).
SceneRun bonusPrize(int prize) {
    return [prize](const qvtest::HarnessOptions& o) {
        bonustest::Bonus t(o);
        t.enter();
        if (!t.dealt()) ADD_FAILURE() << "the cards were not dealt";
        for (int j = 0; j < 6; ++j)
            if (j != prize) t.controller().spritename[std::size_t(j)] = "see";
        t.h.press("newbonus2");
        t.h.seconds(3);
        return seen(t.h);
    };
}

// A level played to its target: its remaining tiles fly to the coin counter as coins.
Seen coinShower(const qvtest::HarnessOptions& o) {
    qvtest::LevelFixture lv(o);
    lv.untilPlayable();
    playtest::playToTarget(lv);
    if (!lv.until([&] { return lv.ps().level_on; }, 2500)) ADD_FAILURE() << "the level-passed panel did not open";
    Seen s = seen(lv.h);
    s.stored["running count"] = lv.gs().money;
    if (!lv.until([&] { return lv.ps().stopbool; }, 900)) ADD_FAILURE() << "the fireworks did not end";
    lv.h.press("buttonnext");
    for (auto& [k, v] : seen(lv.h).stored) s.stored[k] = v;
    return s;
}

// The home exchange's watch-video button, the video watched to its reward.
Seen videoReward(const qvtest::HarnessOptions& o) {
    hometest::Home t(o);
    t.load();
    t.h.press("exchangebtn");
    if (!t.until([&] { return t.exchange().aaa == 4; })) ADD_FAILURE() << "the exchange did not open";
    t.h.press("videobtn");
    if (!t.until([&] { return !t.h.device().rewardedVideo().showing(); }, 400)) ADD_FAILURE() << "the video stayed up";
    t.h.frames(1);
    return seen(t.h);
}

Seen homeShown(const qvtest::HarnessOptions& o) {
    hometest::Home t(o);
    t.load();
    t.h.frames(2);
    return seen(t.h);
}

Seen levelShown(const qvtest::HarnessOptions& o) {
    qvtest::LevelFixture lv(o);
    lv.h.frames(30);  // the start panel is in
    return seen(lv.h);
}

TEST(StoredNumbers, SumsHoldAtTheIntLimitsAndDamagedCountsShowAsNone) {
    struct Case {
        const char* what;
        std::map<std::string, int> store;
        SceneRun run;
        std::map<std::string, int> stored;        // what the store holds afterwards
        std::map<std::string, std::string> shown;  // labels by object name
    };
    const Case cases[] = {
        {"the level's exchange adds a hammer to a full stock", {{"LEVEL", 1}, {"MONEY", 1000}, {"quantity4", INT_MAX}},
         levelPurchase("Text100"), {{"quantity4", INT_MAX}, {"MONEY", 900}}, {{"quantitytext4", "2147483647"}, {"moneytext", "900"}}},
        {"the home exchange adds a hammer to a full stock", {{"MONEY", 1000}, {"quantity4", INT_MAX}}, homePurchase("Text100"),
         {{"quantity4", INT_MAX}, {"MONEY", 900}}, {{"textmoney", "900"}}},
        {"the home exchange with a stock below 0 buys the first one", {{"MONEY", 400}, {"quantity0", -7}}, homePurchase("Text400"),
         {{"quantity0", 1}, {"MONEY", 0}}, {{"textmoney", "0"}}},
        {"50 coins of the bonus onto a nearly full balance", {{"MONEY", INT_MAX - 20}}, bonusPrize(1), {{"MONEY", INT_MAX}}, {}},
        {"a hammer of the bonus onto a full stock", {{"quantity4", INT_MAX}}, bonusPrize(4), {{"quantity4", INT_MAX}}, {}},
        {"a bonus onto a balance below 0", {{"MONEY", INT_MIN}}, bonusPrize(1), {{"MONEY", 50}}, {}},
        {"the coin shower onto a full balance", {{"LEVEL", 1}, {"MONEY", INT_MAX}}, coinShower,
         {{"running count", INT_MAX}, {"MONEY", INT_MAX}, {"LEVEL", 2}}, {{"moneytext", "2147483647"}}},
        {"the coin shower onto a balance below 0", {{"LEVEL", 1}, {"MONEY", -1000}}, coinShower, {{"LEVEL", 2}}, {}},
        {"the video's reward onto a nearly full balance", {{"MONEY", INT_MAX - 10}}, videoReward, {{"MONEY", INT_MAX}},
         {{"textmoney", "2147483647"}}},
        {"the home screen of a store below the limits", {{"MONEY", INT_MIN}, {"RECORD", INT_MIN}, {"LEVEL", -5}}, homeShown,
         {{"MONEY", INT_MIN}, {"RECORD", INT_MIN}}, {{"textmoney", "0"}, {"textrecord", "0"}, {"textlevel", "Level: 1"}}},
        {"the level of a store below the limits",
         {{"MONEY", INT_MIN}, {"RECORD", -3}, {"LEVEL", -5}, {"quantity0", -2}, {"quantity1", -5}, {"quantity2", INT_MIN}},
         levelShown, {},
         {{"moneytext", "0"}, {"leveltextstart", "Level 1"}, {"quantitytext0", "+"}, {"quantitytext1", "+"}, {"quantitytext2", "+"}}},
    };
    const std::regex negative(R"((^|[^\w.])-\d)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Seen s = c.run(withStore(c.store));
        for (const auto& [key, value] : c.stored) {
            ASSERT_TRUE(s.stored.count(key)) << key;
            EXPECT_EQ(s.stored.at(key), value) << key;
        }
        for (const auto& [name, t] : c.shown) {
            ASSERT_TRUE(s.shown.count(name)) << name;
            EXPECT_EQ(s.shown.at(name), t) << name;
        }
        for (const auto& [name, t] : s.shown) EXPECT_FALSE(std::regex_search(t, negative)) << name << " shows " << t;
        for (const auto& [key, value] : s.stored) {
            if (!c.store.count(key) || c.store.at(key) != value) { EXPECT_GE(value, 0) << key << " stored below 0"; }
        }
    }
}

TEST(StoredNumbers, TheOneSumHoldsAtBothLimits) {
    struct Case {
        int a, b, sum;
    } cases[] = {{INT_MAX, 1, INT_MAX},     {INT_MAX - 20, 50, INT_MAX}, {INT_MIN, -1, INT_MIN}, {INT_MIN, -400, INT_MIN},
                 {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MAX, -1},    {5, -400, -395},        {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(game::saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

// A damaged player-state file, read key by key: each key that cannot be read falls back alone
// (absent: the scene creates its default), the level shown stays within the table, and the file
// is kept aside as it was.
TEST(DamagedSave, EachKeyIsReadOnItsOwnAndTheLevelStaysWithinTheTable) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* homeLevel;   // the home screen's level button
        const char* levelStart;  // the level's start panel
        const char* homeMoney;
        const char* homeRecord;
        int keptAside;  // copies of the file kept aside
    };
    const Case cases[] = {
        {"a level past the table", R"({"LEVEL": 99999, "MONEY": 40, "RECORD": 1200})", "Level: 375", "Level 375", "40", "1200", 0},
        {"coins past the int range", R"({"LEVEL": 7, "MONEY": 2147483648, "RECORD": 900})", "Level: 7", "Level 7", "0", "900", 1},
        {"a level past the int range", R"({"LEVEL": 2147483648, "MONEY": 12, "RECORD": 5})", "Level: 1", "Level 1", "12", "5", 1},
        {"a fraction, a text and a list", R"({"LEVEL": 3.5, "MONEY": "lots", "RECORD": [1], "quantity0": true})", "Level: 1",
         "Level 1", "0", "0", 1},
        {"not JSON at all", "LEVEL=3", "Level: 1", "Level 1", "0", "0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* scene : {"Houmegame", "Game"}) {
            SCOPED_TRACE(scene);
            hometest::Home t(withStore({}));
            engine::Store& st = t.h.store();
            std::ofstream(st.file(), std::ios::binary) << c.bytes;
            st.open(st.file());
            t.h.loadScene(scene);
            t.h.frames(2);
            if (std::string(scene) == "Houmegame") {
                EXPECT_EQ(text(t.h, "textlevel"), c.homeLevel);
                EXPECT_EQ(text(t.h, "textmoney"), c.homeMoney);
                EXPECT_EQ(text(t.h, "textrecord"), c.homeRecord);
                EXPECT_EQ(st.getInt("quantity0"), 3) << "an unreadable stock takes the default";
            } else {
                EXPECT_EQ(text(t.h, "leveltextstart"), c.levelStart);
            }
            int aside = 0;
            for (const auto& e : std::filesystem::directory_iterator(st.file().parent_path()))
                if (e.path().filename().string().find(".damaged-") != std::string::npos) {
                    ++aside;
                    std::ifstream in(e.path(), std::ios::binary);
                    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), c.bytes) << "kept as it was";
                }
            EXPECT_EQ(aside, c.keptAside);
        }
    }
}

}  // namespace
