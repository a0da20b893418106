// The score counter: points handed in, the score line, the target and coin labels, the pass one
// second after the target is reached, and the best score.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/game/level/level_scene.h"

namespace {

using leveltest::framesToExceed;
using leveltest::levelOptions;
using leveltest::text;
using qvtest::LevelFixture;

TEST(Score, PointsHandedInAreAddedOnceInTheNextFrame) {
    LevelFixture lv;
    game::ScoreScript& ss = lv.ss();
    EXPECT_EQ(text(lv.h, "scoretext"), "SCORE: 0");
    const int handIns[] = {45, 0, 80, 7};
    int total = 0;
    for (int n : handIns) {
        ss.score = n;
        lv.h.frames(1);
        total += n;
        EXPECT_EQ(ss.score, 0) << "cleared after it was counted";
        EXPECT_EQ(ss.newscore, total);
        EXPECT_EQ(text(lv.h, "scoretext"), "SCORE: " + std::to_string(total));
        lv.h.frames(3);
        EXPECT_EQ(ss.newscore, total) << "counted once only";
    }
}

TEST(Score, ScoreLinePrefixHasOnlyARussianAndAnEnglishForm) {
    struct Case {
        std::string lang;
        std::string prefix;
    };
    const Case cases[] = {{"RU", "ОЧКИ: "}, {"DE", "SCORE: "}, {"FR", "SCORE: "}, {"EN", "SCORE: "},
                          {"ru", "SCORE: "}, {"RU ", "SCORE: "}, {"", "SCORE: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE("LANG \"" + c.lang + "\"");
        LevelFixture lv(levelOptions(1, c.lang));
        EXPECT_EQ(lv.ss().scorestr, c.prefix);
        lv.ss().score = 25;
        lv.h.frames(1);
        EXPECT_EQ(text(lv.h, "scoretext"), c.prefix + "25");
    }
}

TEST(Score, TargetAndCoinLabels) {
    for (int level : {1, 3, 375, 500}) {
        LevelFixture lv({.ints = {{"LEVEL", level}, {"MONEY", 12}}});
        EXPECT_EQ(text(lv.h, "newscoretext"), std::to_string(lv.ls().newscore)) << "level " << level;
        EXPECT_EQ(text(lv.h, "moneytext"), "12");
        lv.gs().money = 37;
        lv.h.frames(1);
        EXPECT_EQ(text(lv.h, "moneytext"), "37") << "the coin counter follows the purse every frame";
    }
}

// Reaching the target: the pass comes one second (strictly more) of frame time later, once.
TEST(Score, PassIsReportedOneSecondAfterTheTargetAndUpdatesTheRecord) {
    struct Case {
        const char* what;
        std::optional<int> stored;  // "RECORD" before the level; none: a fresh install
        int points;                 // handed in at once
        int late;                   // handed in half a second later
        const char* sound;
        int record;                 // "RECORD" afterwards
        bool fanfare;
    };
    const Case cases[] = {
        {"fresh install, exactly the target", std::nullopt, 1152, 0, "ON", 1152, true},
        {"points of the waiting second count", 0, 1200, 30, "", 1230, true},
        {"a better score", 1180, 1200, 0, "ON", 1200, true},
        {"a worse score leaves the record", 5000, 1300, 0, "OFF", 5000, false},
        {"an equal score is not better", 1152, 1152, 0, "ON", 1152, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::HarnessOptions o = levelOptions(1, "EN", {{"SOUND", c.sound}});
        if (c.stored) o.ints["RECORD"] = *c.stored;
        LevelFixture lv(o);
        game::ScoreScript& ss = lv.ss();
        const float dt = leveltest::frameTime(lv.h);
        const int wait = framesToExceed(1.0f, dt);
        lv.h.frames(2);

        const int target = lv.ls().newscore;
        ss.score = target - 1;  // one point short: the timer must not run
        lv.h.seconds(2);
        EXPECT_FALSE(lv.gs().levelpassed);
        EXPECT_EQ(ss.timer, 0.0f);
        ss.score = c.points - (target - 1);  // the target is reached in the next frame, whose time counts
        const int half = wait / 2;
        lv.h.frames(half);
        ss.score = c.late;
        lv.h.frames(wait - 1 - half);
        EXPECT_FALSE(lv.gs().levelpassed) << "reported before a full second";
        EXPECT_FALSE(ss.stopb);
        EXPECT_EQ(leveltest::soundsPlayed(lv.h, "oceanicsound"), 0);
        lv.h.frames(1);
        EXPECT_TRUE(lv.gs().levelpassed);
        EXPECT_TRUE(ss.stopb);
        EXPECT_EQ(ss.timer, 0.0f);
        EXPECT_EQ(lv.h.store().getInt("RECORD"), c.record);
        EXPECT_EQ(ss.recordint, c.record);
        EXPECT_EQ(text(lv.h, "recordtext2"), std::to_string(c.record));
        EXPECT_EQ(leveltest::soundsPlayed(lv.h, "oceanicsound"), c.fanfare ? 1 : 0);

        ss.score = 500;  // more points after the pass do not report it again
        lv.h.seconds(3);
        EXPECT_EQ(leveltest::soundsPlayed(lv.h, "oceanicsound"), c.fanfare ? 1 : 0);
        EXPECT_EQ(lv.h.store().getInt("RECORD"), c.record);
    }
}

// A floating score text stays opaque yellow for its first 0.05 s, then loses 0.01 opacity a frame.
TEST(FloatingScoreText, FadesByAHundredthAFrame) {
    LevelFixture lv;
    engine::Object* t = lv.h.engine().instantiate(lv.gs().scoretextold, lv.gs().canvas);
    auto* label = t->get<engine::Label>();
    ASSERT_NE(label, nullptr);
    auto* fade = t->get<game::ScoreoldScript>();
    ASSERT_NE(fade, nullptr);
    const int still = framesToExceed(0.05f, leveltest::frameTime(lv.h)) - 1;
    lv.h.frames(still);  // its timer counts from its first frame on
    EXPECT_EQ(fade->color, 1.0f);
    float want = 1;
    for (int i = 0; i < 30; ++i) {
        lv.h.frames(1);
        want -= 0.01f;
        EXPECT_EQ(fade->color, want) << "frame " << i;
        EXPECT_EQ(label->color, (engine::Color{1, 1, 0, want}));
    }
}

}  // namespace
