// The start panel: its texts in the four languages, its drop, hold and rise over the dimmed board,
// and what it opens afterwards: the wall drop, the jet's pass and with it the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/level/level_scene.h"

namespace {

using leveltest::framesToExceed;
using leveltest::levelOptions;
using leveltest::opacity;
using leveltest::text;
using qvtest::LevelFixture;

TEST(StartPanel, LevelAndGoalTexts) {
    struct Case {
        std::string lang;
        int level;
        std::string levelText;
        std::string goalText;
    };
    const Case cases[] = {
        {"RU", 1, "Уровень 1", "Цель:\nНаберите 1152 очка"},
        {"RU", 3, "Уровень 3", "Цель:\nНаберите 1245 очков"},
        {"RU", 2, "Уровень 2", "Цель:\nНаберите 1203 очка"},
        {"DE", 1, "Level 1", "Ziel:\nErreiche 1152 Punkte"},
        {"FR", 1, "Niveau 1", "Objectif\u00A0:\nMarquez 1152 points"},
        {"EN", 3, "Level 3", "Goal:\nScore 1245 points"},
        {"ru", 1, "Level 1", "Goal:\nScore 1152 points"},  // the code is compared exactly
        {"", 1, "Level 1", "Goal:\nScore 1152 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LANG \"" + c.lang + "\", level " + std::to_string(c.level));
        LevelFixture lv(levelOptions(c.level, c.lang));
        EXPECT_EQ(text(lv.h, "leveltextstart"), c.levelText);
        EXPECT_EQ(text(lv.h, "starttext"), c.goalText);
    }
}

TEST(StartPanel, FixedTextsOfThePanels) {
    struct Row {
        const char* label;
        const char* ru;
        const char* de;
        const char* fr;
        const char* en;
    };
    const Row rows[] = {
        {"Pausetext", "ВЫ УВЕРЕНЫ?", "BIST DU SICHER?", "ÊTES-VOUS SÛR\u202F?", "ARE YOU SURE?"},
        {"recordtext", "Ваш рекорд", "Dein Rekord", "Votre record", "Best score"},
        {"domoytextbtn", "Домой", "Menü", "Accueil", "Home"},
        {"replaytextbtn", "Повторить", "Wiederholen", "Rejouer", "Retry"},
        {"domoytext", "Домой", "Menü", "Accueil", "Home"},
        {"daleetext", "Далее", "Weiter", "Suivant", "Next"},
        {"levelpassedtext", "УРОВЕНЬ ПРОЙДЕН", "LEVEL GESCHAFFT", "NIVEAU RÉUSSI", "LEVEL PASSED"},
        {"levelgameovertext", "УРОВЕНЬ ПРОВАЛЕН", "LEVEL GESCHEITERT", "NIVEAU ÉCHOUÉ", "LEVEL FAILED"},
    };
    for (const char* lang : {"RU", "DE", "FR", "EN", "De"}) {
        SCOPED_TRACE(std::string("LANG ") + lang);
        LevelFixture lv(levelOptions(1, lang));
        const std::string l = lang;
        for (const Row& r : rows) {
            const char* want = l == "RU" ? r.ru : l == "DE" ? r.de : l == "FR" ? r.fr : r.en;
            EXPECT_EQ(text(lv.h, r.label), want) << r.label;
        }
    }
}

// The rule works on the digits as text. "1112" counts as few because its fourth character is 2,
// whatever stands before it; "1125" has its 2 in third place and does not. "12" and the empty
// string have no fourth character and give false.
TEST(StartPanel, RussianFewEndingLooksAtTheFourthCharacterOnly) {
    LevelFixture lv;
    struct Case {
        const char* digits;
        bool few;
    };
    const Case cases[] = {{"1112", true}, {"1113", true}, {"1114", true}, {"1111", false}, {"1150", false},
                          {"1245", false}, {"1152", true}, {"1125", false}, {"12", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(lv.ps().IsRussian(c.digits), c.few) << c.digits;
}

// One frame of the start of a level, as seen after the frame has run.
struct Frame {
    // Phase of the panel: 0 while it drops, 1 while it holds, 2 while it rises, and 0 again once
    // it has finished.
    int value;
    float panelY;
    // Opacity kept by the panel script. The image's own opacity, in `dim`, follows it one frame
    // later.
    float color;
    float dim;
    bool dimShown;
    bool startgamebool;
    bool startnewstena;
    size_t walls;
    int wallsLanded;
    float jetX;
    bool zstop;
};

// From the load until the jet has brought the board into play, frame by frame. With `landAtOnce`
// every wall is put on its cell in the frame after its claim.
std::vector<Frame> startOfLevel(LevelFixture& lv, bool landAtOnce = false) {
    engine::Object* panel = lv.h.find("gamestartimg");
    // Searched among inactive objects as well, since this image is switched off when the panel has
    // gone.
    engine::Object* dim = lv.h.engine().findIncludingInactive("blackimg");
    engine::Object* jet = lv.h.find("zImage");
    std::vector<Frame> out;
    auto snap = [&] {
        int landed = 0;
        // Fetched anew for each snapshot, because walls join the scene while the level is
        // starting.
        auto ws = leveltest::walls(lv.h);
        for (auto* w : ws) landed += w->prbool;
        out.push_back({lv.ps().value, panel->position().y, lv.ps().color, opacity(dim), dim->activeSelf(),
                       lv.ps().startgamebool, lv.nss().startnewstena, ws.size(), landed, jet->position().x,
                       lv.gs().zstop});
    };
    // The state before the first frame becomes entry 0, so entry i is the state after i frames and
    // neighbouring entries differ by exactly one frame.
    snap();
    // The limit ends the run if the board never opens; callers must check `zstop` in the last
    // entry before relying on the rest.
    for (int i = 0; i < 1500 && !lv.gs().zstop; ++i) {
        if (landAtOnce)
            for (auto* w : leveltest::walls(lv.h))
                if (w->stopb) w->startTime = -1000;  // the flight fraction is past 1: it stands on its cell
        lv.h.frames(1);
        snap();
    }
    return out;
}

TEST(StartPanel, DropsHoldsTwoSecondsRisesAndThenStartsTheWallDrop) {
    LevelFixture lv;
    const float dt = leveltest::frameTime(lv.h);
    const float step = 10.0f * lv.h.engine().fixedDeltaTime();  // the start panel's speed per frame
    ASSERT_TRUE(lv.h.engine().findIncludingInactive("blackimg")->activeSelf()) << "the board starts dimmed";
    std::vector<Frame> f = startOfLevel(lv);
    ASSERT_TRUE(f.back().zstop) << "the level never opened";

    int hold = 0, drop = 0, rise = 0;
    float topDim = 0;
    for (size_t i = 1; i < f.size(); ++i) {
        const Frame &a = f[i - 1], &b = f[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        topDim = std::max(topDim, b.dim);
        // Tests the earlier entry, so the frame that switches `startgamebool` off is still checked
        // as the last step of the rise.
        if (!a.startgamebool) continue;
        const float dy = b.panelY - a.panelY;
        // Counts the frame in which the drop ends too, since `value` is already 1 after it.
        if (b.value == 1) ++hold;
        // The phase before the frame decides the movement: the frame that turns 0 into 1 still
        // moves the panel down a full step.
        if (a.value == 0) {
            ++drop;
            EXPECT_NEAR(dy, -step, 1e-4f);
            EXPECT_EQ(b.dim, a.color) << "the dimming image takes the opacity of the frame before";
        } else if (a.value == 1 && b.value == 1) {
            EXPECT_EQ(dy, 0.0f);
            EXPECT_EQ(b.dim, a.dim);
        } else if (b.value == 2 || (a.value == 2 && !b.startgamebool)) {
            ++rise;
            EXPECT_NEAR(dy, step, 1e-4f);
            EXPECT_EQ(b.dim, a.color);
            // The tiny margin lets an unchanged opacity pass; only an increase fails.
            EXPECT_LT(b.color, a.color + 1e-7f) << "the dimming fades out while the panel rises";
        }
        if (a.value == 0 && b.value == 1) {
            EXPECT_LT(b.panelY, 0.25f);
        }
        if (b.startnewstena || b.walls > 0) {
            EXPECT_GT(b.panelY, 10.0f) << "walls before the panel has gone";
        }
        if (b.startgamebool) {
            EXPECT_FALSE(b.startnewstena);
        }
    }
    EXPECT_GT(drop, 25) << "the panel drops for longer than the dimming takes to fade in";
    // With frames of 0.5 s, for example, the timer reads 2.0 after four and passes 2 in the fifth,
    // giving a hold of four.
    EXPECT_EQ(hold, framesToExceed(2.0f, dt) - 1) << "the hold lasts while its timer is at most 2 s";
    EXPECT_GT(rise, 0);
    EXPECT_LE(topDim, 0.5f + 1e-6f);
    EXPECT_GE(topDim, 0.5f - 1e-6f);

    // At the end the dimming image is hidden and the wall drop was started in the same frame.
    auto end = std::find_if(f.begin(), f.end(), [](const Frame& x) { return !x.startgamebool; });
    ASSERT_NE(end, f.end());
    EXPECT_FALSE(end->dimShown);
    EXPECT_EQ(end->value, 0);
    EXPECT_TRUE(end->startnewstena);
    EXPECT_GT(end->panelY, 10.0f);
    EXPECT_FALSE(f.back().dimShown);
}

TEST(StartPanel, TheBoardOpensOnlyWhenTheJetPassesXFive) {
    LevelFixture lv;  // level 1: two walls, both put down long before the jet is through
    std::vector<Frame> f = startOfLevel(lv, true);
    ASSERT_TRUE(f.back().zstop);
    // Recording stops at the first frame with `zstop` set, so the last entry is the opening frame.
    const size_t open = f.size() - 1;
    const Frame& before = f[open - 1];
    const float jetStep = lv.nss().speed * lv.h.engine().fixedDeltaTime();
    EXPECT_LE(before.jetX, 5.0f);
    // The crossing cannot be read from the recording, because the opening frame also puts the jet
    // back. It is worked out from the last position before it plus one step.
    EXPECT_GT(before.jetX + jetStep, 5.0f - 1e-4f) << "the jet's next step takes it past x 5";
    EXPECT_EQ(f[open].jetX, lv.nss().jetposition.x) << "the jet is back at its start";
    EXPECT_FALSE(lv.nss().startjetbool);
    for (size_t i = 0; i < open; ++i) ASSERT_FALSE(f[i].zstop) << "frame " << i;
    auto landed = std::find_if(f.begin(), f.end(), [](const Frame& x) { return x.walls == 2 && x.wallsLanded == 2; });
    ASSERT_NE(landed, f.end()) << "both walls land before the jet is through";
    EXPECT_LT(size_t(landed - f.begin()), open);
    EXPECT_EQ(lv.ls().newstenaint, 0);
}

// Pressing a cell in every frame from the load on: no press starts a group before the board is open.
TEST(StartPanel, NoGroupPressBeforeTheBoardOpens) {
    LevelFixture lv;
    engine::Object* target = lv.cell(0, 0);  // kind 1 with no kind-1 neighbour on level 1
    ASSERT_EQ(lv.name(0, 0), "1");
    const engine::Vec3 at = target->position();
    int frames = 0;
    while (!lv.gs().zstop && frames < 1500) {
        lv.h.down(at.x, at.y);
        lv.h.up(at.x, at.y);
        // Press and release are counted as one frame each.
        frames += 2;
        ASSERT_FALSE(lv.gs().probool) << "a group press started " << frames << " frames after the load";
        ASSERT_NE(lv.name(0, 0), "0");
        ASSERT_TRUE(lv.ps().clickbool);
    }
    ASSERT_TRUE(lv.gs().zstop);
    EXPECT_EQ(leveltest::soundsPlayed(lv.h, "clickgemssound"), 0);
    // A new press without a release: the group must start on the press itself.
    lv.h.down(at.x, at.y);
    EXPECT_TRUE(lv.gs().probool) << "the first press after the jet's pass is taken";
    EXPECT_FALSE(lv.ps().clickbool);
    // Counted from the load on, so this one sound also confirms that the earlier presses made
    // none.
    EXPECT_EQ(leveltest::soundsPlayed(lv.h, "clickgemssound"), 1);
}

}  // namespace
