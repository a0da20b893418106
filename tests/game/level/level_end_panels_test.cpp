// The level-passed panel with its fireworks, the level-failed panel, the menu button and the press
// gate that spaces out group presses. The level-end flags are set directly here.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/pointer_actions.h"
#include "tests/game/level/level_scene.h"

namespace {

using leveltest::framesToExceed;
using leveltest::levelOptions;
using leveltest::musicVolume;
using leveltest::soundsPlayed;
using qvtest::LevelFixture;

// The first two entries match kinds 0 and 1; kinds 2, 3 and 4 share the last name. That is why a
// copy's kind has to be read from its picture and not from its name.
const char* const kFireworkNames[] = {"newsalutblue", "newsalutgreen", "newsalut"};

// The template index of a firework copy, from the picture of its burst.
int fireworkKind(engine::Object* o) {
    static const std::map<std::string, int> bySprite = {{"fx/firework_blue", 0}, {"fx/firework_green", 1},
                                                        {"fx/firework_red", 2},  {"fx/firework_gold", 3},
                                                        {"fx/firework_pink", 4}};
    // The picture sits on a child of the copy, so the children are searched and the first known
    // picture decides. The result is -1 for an object that is no firework, which lets callers pass
    // in any object of the scene.
    for (engine::Object* c : o->children()) {
        auto it = bySprite.find(leveltest::sprite(c));
        if (it != bySprite.end()) return it->second;
    }
    return -1;
}

// One firework as the test saw it. Times are engine seconds read after the frame, and goneAt stays
// -1 until the copy is found removed. The object is still asked for alive() and its name after
// that, so the test relies on its storage outlasting the removal.
struct Firework {
    engine::Object* obj;
    int kind;
    long long frame;
    double madeAt;
    double goneAt = -1;
    int sounds;  // firework sound copies played in its frame
    std::string soundClip;
};

// A level that is open for play, its music lowered as the level end lowers it.
struct EndOfLevel {
    // The level must be playable before a test sets an end flag. The volume is lowered last, so
    // that a later change from 0.1 can only come from the panel sequence under test.
    explicit EndOfLevel(qvtest::HarnessOptions o = {}) : lv(std::move(o)) {
        lv.untilPlayable();
        leveltest::setMusicVolume(lv.h, 0.1f);
    }
    LevelFixture lv;
};

// Runs frames while the panel sequence is in its drop (value 0), checking the fixed step per
// frame and anything else the caller checks each frame; returns the frames it took.
template <class F>
int dropPanel(LevelFixture& lv, game::PanelScript& ps, engine::Object* panel, float step, F eachFrame) {
    // The cap of 200 frames ends the loop for a panel that never arrives; callers then find value
    // still 0. The frame in which value leaves 0 is run inside the loop too, so that last step
    // must also be a full one.
    int dropFrames = 0;
    while (ps.value == 0 && dropFrames < 200) {
        const float y = panel->position().y;
        lv.h.frames(1);
        ++dropFrames;
        EXPECT_NEAR(panel->position().y - y, -step, 1e-4f);
        eachFrame();
    }
    return dropFrames;
}

// Follows the whole sequence frame by frame: the drop, fifteen fireworks at even gaps, the return
// of the music and the state left behind. It runs with both settings on, empty and off; an empty
// setting counts as on.
TEST(PassedPanel, DropsThenFifteenFireworksFollow) {
    struct Case {
        const char* sound;
        const char* music;
    };
    const Case cases[] = {{"ON", "ON"}, {"", ""}, {"OFF", "OFF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("SOUND \"") + c.sound + "\", MUSIC \"" + c.music + "\"");
        EndOfLevel end(levelOptions(1, "EN", {{"SOUND", c.sound}, {"MUSIC", c.music}}));
        LevelFixture& lv = end.lv;
        const bool soundOn = std::string(c.sound) != "OFF";
        const bool musicOn = std::string(c.music) != "OFF";
        const float dt = leveltest::frameTime(lv.h);
        // The panel moves by the fixed time step in every frame, whatever the frame time is, so
        // the expected step comes from fixedDeltaTime and not from dt.
        const float step = 20.0f * lv.h.engine().fixedDeltaTime();
        engine::Object* panel = lv.h.find("completegameimg");
        game::PanelScript& ps = lv.ps();
        ps.level_on = true;

        // The drop.
        dropPanel(lv, ps, panel, step, [&] { EXPECT_FALSE(ps.salutbool); });
        ASSERT_EQ(ps.value, 1);
        EXPECT_LT(panel->position().y, 0.25f);
        const float restY = panel->position().y;
        const long long arrived = lv.h.engine().frameCount();

        // The fireworks.
        std::vector<Firework> made;
        std::set<engine::Object*> seen;
        long long fifteenth = -1, musicBack = -1;
        // After the fifteenth firework the loop goes on for 120 frames. That gives the last copies
        // time to be removed and would let a sixteenth show itself. The limit of 600 ends the loop
        // if the fireworks stop early.
        for (int i = 0; i < 600 && (made.size() < 15 || lv.h.engine().frameCount() < fifteenth + 120); ++i) {
            const float volBefore = musicVolume(lv.h);
            lv.h.frames(1);
            const long long frame = lv.h.engine().frameCount();
            // Keeps the last frame in which the volume changed, or -1 if it never did.
            if (volBefore != musicVolume(lv.h)) musicBack = frame;
            for (engine::Object* o : lv.h.engine().liveObjects()) {
                // Fireworks are made without a parent, so children are passed over. The set lets
                // each remaining object through once, which records a copy in the frame it first
                // appears; the scene's other top-level objects are then dropped by their kind of
                // -1.
                if (o->parent() || !seen.insert(o).second) continue;
                const int k = fireworkKind(o);
                if (k < 0) continue;
                int sounds = 0;
                std::string clip;
                // The event list covers the whole run, so it is narrowed to this frame and to
                // details that begin with "salutsound". The clip name is the part before the first
                // space.
                for (const auto& ev : lv.h.engine().events())
                    if (ev.frame == frame && ev.kind == "sound" && ev.detail.rfind("salutsound", 0) == 0) {
                        ++sounds;
                        clip = ev.detail.substr(0, ev.detail.find(' '));
                    }
                made.push_back({o, k, frame, lv.h.engine().time(), -1, sounds, clip});
                if (made.size() == 15) fifteenth = frame;
            }
            // Runs after the search, in every frame, so a removal is dated to the frame in which
            // it is first seen.
            for (Firework& f : made)
                if (f.goneAt < 0 && !f.obj->alive()) f.goneAt = lv.h.engine().time();
        }
        ASSERT_EQ(made.size(), 15u);
        // The wait has to be exceeded, not just reached, so it is counted in whole frames. With
        // frames of 0.04 s, seven give 0.28 s and the eighth gives 0.32 s, which makes the gap
        // eight.
        const int gap = framesToExceed(0.3f, dt);
        // The first gap is as long as the others, so the frame that arms the fireworks already
        // counts towards the 0.3 s.
        EXPECT_EQ(made.front().frame - arrived, gap) << "the fireworks are armed in the frame after the arrival";
        for (size_t i = 0; i < made.size(); ++i) {
            const Firework& f = made[i];
            SCOPED_TRACE("firework " + std::to_string(i + 1));
            if (i > 0) {
                EXPECT_EQ(f.frame - made[i - 1].frame, gap) << "more than 0.3 s after the one before";
            }
            EXPECT_EQ(f.obj->name, kFireworkNames[f.kind < 2 ? f.kind : 2]);
            ASSERT_GE(f.goneAt, 0) << "never removed";
            // A copy is removed in the first frame in which its 0.7 s are over, so it may live up
            // to one frame longer. The small margin absorbs rounding in the added-up time.
            EXPECT_GE(f.goneAt - f.madeAt, 0.7 - 1e-6);
            EXPECT_LT(f.goneAt - f.madeAt, 0.7 + dt);
            EXPECT_EQ(f.sounds, soundOn ? 1 : 0);
            if (soundOn) {
                EXPECT_EQ(f.soundClip, "salutsound" + std::to_string(f.kind)) << "the sound of its template";
            }
        }
        int copies = 0;
        for (int k = 0; k < 5; ++k) copies += leveltest::countNamed(lv.h, "salutsound" + std::to_string(k));
        EXPECT_EQ(copies, soundOn ? 15 : 0) << "one sound copy a firework, kept until the scene is left";

        if (musicOn) {
            EXPECT_EQ(musicBack, fifteenth) << "the music comes back in the frame of the fifteenth";
            EXPECT_FLOAT_EQ(musicVolume(lv.h), 0.5f);
        } else {
            EXPECT_EQ(musicBack, -1);
            EXPECT_FLOAT_EQ(musicVolume(lv.h), 0.1f);
        }
        EXPECT_TRUE(ps.stopbool);
        EXPECT_FALSE(ps.level_on);
        EXPECT_FALSE(ps.salutbool);
        EXPECT_EQ(ps.value, 2);
        EXPECT_EQ(ps.salutint, 0);
        EXPECT_EQ(panel->position().y, restY) << "the panel stays where it stopped";

        // Once the fireworks are over no panel sequence runs again in this scene.
        ps.level_on = true;
        // Both end flags are raised again, and neither panel may move: stopbool has ended the
        // sequence for the passed and the failed panel alike.
        ps.level_off = true;
        engine::Object* failed = lv.h.find("gameoverimg");
        const float failedY = failed->position().y;
        lv.h.seconds(1);
        EXPECT_EQ(failed->position().y, failedY);
        EXPECT_EQ(panel->position().y, restY);
        EXPECT_EQ(ps.value, 2);
    }
}

TEST(PassedPanel, FireworksLandInsideTheirBox) {
    EndOfLevel end;
    game::PanelScript& ps = end.lv.ps();
    ps.level_on = true;
    std::set<engine::Object*> seen;
    while (!ps.stopbool && end.lv.h.engine().frameCount() < 3000) {
        end.lv.h.frames(1);
        // newsalut points at the latest copy, so the set lets each copy be checked once, in the
        // frame it appears. The final count of 15 needs fifteen different addresses.
        if (ps.newsalut && seen.insert(ps.newsalut).second) {
            const engine::Vec3 p = ps.newsalut->position();
            EXPECT_GE(p.x, -2.0f);
            EXPECT_LE(p.x, 2.0f);
            EXPECT_GE(p.y, -2.5f);
            EXPECT_LE(p.y, 4.0f);
            EXPECT_EQ(p.z, -0.25f);
        }
    }
    EXPECT_EQ(seen.size(), 15u);
}

// The failed panel shares the drop and its value steps with the passed one, but a one-second wait
// takes the place of the fireworks. With the music off the steps are the same and the volume stays
// at 0.1.
TEST(FailedPanel, DropsAndTheMusicComesBackASecondAfterItArrives) {
    for (const char* music : {"ON", "OFF"}) {
        SCOPED_TRACE(std::string("MUSIC ") + music);
        EndOfLevel end(levelOptions(1, "EN", {{"MUSIC", music}}));
        LevelFixture& lv = end.lv;
        const bool musicOn = std::string(music) != "OFF";
        const float step = 20.0f * lv.h.engine().fixedDeltaTime();
        engine::Object* panel = lv.h.find("gameoverimg");
        game::PanelScript& ps = lv.ps();
        ps.level_off = true;
        dropPanel(lv, ps, panel, step, [] {});
        ASSERT_EQ(ps.value, 1);
        EXPECT_LT(panel->position().y, 0.25f);
        const float restY = panel->position().y;
        const int wait = framesToExceed(1.0f, leveltest::frameTime(lv.h));
        // Stopping one frame short and then running a single frame pins the change to exactly the
        // frame in which the wait passes one second.
        lv.h.frames(wait - 1);
        EXPECT_EQ(ps.value, 1);
        EXPECT_FLOAT_EQ(musicVolume(lv.h), 0.1f) << "too early";
        lv.h.frames(1);
        EXPECT_EQ(ps.value, 2);
        EXPECT_FLOAT_EQ(musicVolume(lv.h), musicOn ? 0.5f : 0.1f);
        lv.h.seconds(1);
        EXPECT_EQ(panel->position().y, restY);
        EXPECT_FALSE(ps.salutbool);
        EXPECT_EQ(leveltest::countNamed(lv.h, "newsalut") + leveltest::countNamed(lv.h, "newsalutblue") +
                      leveltest::countNamed(lv.h, "newsalutgreen"),
                  0);
    }
}

// The failed panel says how close the player came: the score reached against the target, in the
// language's own number form, from its first frame on the way in.
TEST(FailedPanel, ShowsTheScoreAgainstTheTargetAsTheLanguageWritesNumbers) {
    struct Case {
        const char* lang;
        const char* shown;
    };
    const Case cases[] = {{"RU", "1\u202F070 / 1\u202F245"},
                          {"DE", "1.070 / 1.245"},
                          {"FR", "1\u202F070 / 1\u202F245"},
                          {"EN", "1,070 / 1,245"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        EndOfLevel end(levelOptions(3, c.lang));  // level 3: target 1245
        LevelFixture& lv = end.lv;
        lv.ss().newscore = 1070;
        lv.ps().level_off = true;
        lv.h.frames(1);
        EXPECT_EQ(leveltest::text(lv.h, "gameoverscoretext"), c.shown);
        lv.h.seconds(2);
        EXPECT_EQ(leveltest::text(lv.h, "gameoverscoretext"), c.shown);
    }
}

// A tap on the level-passed panel while it drops in never leaves it on its way: it comes to rest
// where the drop would have put it, and its fifteen fireworks follow. Tapped in its first frames,
// when only its lower edge shows under the screen's top edge; half-way down; and in the frame it
// arrives, before the fireworks are armed.
TEST(MenuButton, ATapOnTheDroppingPassedPanelHurriesItToItsRest) {
    // Where the drop puts the panel, run untouched.
    float restY = 0;
    {
        // This level lives in its own block, so it is gone before the cases below build theirs.
        // They compare against the height measured here, which keeps the test free of a fixed
        // number.
        EndOfLevel end;
        engine::Object* panel = end.lv.h.find("completegameimg");
        end.lv.ps().level_on = true;
        ASSERT_TRUE(end.lv.until([&] { return end.lv.ps().value != 0; }));
        restY = panel->position().y;
    }
    // The predicate tells when to tap. The heights are world units of the panel's centre, and the
    // drop moves in steps, so the tap comes at the first position below the limit.
    struct Case {
        const char* when;
        std::function<bool(game::PanelScript&, engine::Object*)> ready;
    };
    const Case cases[] = {
        {"its lower edge just showing", [](game::PanelScript&, engine::Object* p) { return p->position().y < 9.5f; }},
        {"half-way down", [](game::PanelScript&, engine::Object* p) { return p->position().y < 5.0f; }},
        {"just arrived, no fireworks armed yet", [](game::PanelScript& ps, engine::Object*) { return ps.value == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        EndOfLevel end;
        LevelFixture& lv = end.lv;
        game::PanelScript& ps = lv.ps();
        engine::Object* panel = lv.h.find("completegameimg");
        ps.level_on = true;
        ASSERT_TRUE(lv.until([&] { return c.ready(ps, panel); }));
        ASSERT_FALSE(ps.salutbool);
        // A tap on the panel's picture (the scene binds it to MenuButton) where it shows: its
        // lower edge, inside the screen.
        const engine::Vec2 at{0, std::min(6.3f, panel->position().y - 3.5f)};
        // The tap point is 3.5 below the panel's centre: with the panel at 9.4 it is 5.9. This
        // check makes sure the press really lands on the panel, since a miss would leave it
        // dropping and fail further down for the wrong reason.
        ASSERT_EQ(lv.h.engine().pointerTarget(lv.h.engine().hitTest(at)), panel);
        const int clicks = soundsPlayed(lv.h, "clicksound");
        lv.h.down(at.x, at.y);
        lv.h.up(at.x, at.y);
        EXPECT_EQ(soundsPlayed(lv.h, "clicksound"), clicks + 1);
        // Checked before any further frames are asked for, so the jump has to come from the tap
        // and not from the rest of the drop.
        EXPECT_NEAR(panel->position().y, restY, 1e-4f) << "at rest at once";
        ASSERT_TRUE(lv.until([&] { return ps.stopbool; }, 600)) << "the fireworks run";
        EXPECT_NEAR(panel->position().y, restY, 1e-4f);
        EXPECT_FLOAT_EQ(musicVolume(lv.h), 0.5f);
        EXPECT_FALSE(ps.level_on);
    }
}

// Once fireworks are armed, the menu button must neither stop them nor start the count afresh. The
// button is called directly after the third one, and the total has to stay fifteen.
TEST(MenuButton, ArmedFireworksRunToTheirFifteenth) {
    EndOfLevel end;
    LevelFixture& lv = end.lv;
    game::PanelScript& ps = lv.ps();
    ps.level_on = true;
    ASSERT_TRUE(lv.until([&] { return ps.salutint >= 3; }));
    ps.MenuButton();
    EXPECT_TRUE(ps.salutbool);
    // The third firework is already part of the starting count of 3. Putting it in the set keeps
    // it from being counted again, so twelve new ones must follow.
    std::set<engine::Object*> seen = {ps.newsalut};
    int made = 3;
    while (!ps.stopbool && lv.h.engine().frameCount() < 3000) {
        lv.h.frames(1);
        if (ps.newsalut && ps.newsalut->alive() && seen.insert(ps.newsalut).second) ++made;
    }
    EXPECT_TRUE(ps.stopbool);
    EXPECT_EQ(made, 15);
}

// Covers the states in which there is no dropping passed panel to hurry: the start panel at rest,
// open play and the failed panel at rest. The state is noted before the press and must be the same
// after it, with one more click sound unless SOUND is "OFF".
TEST(MenuButton, OtherwiseOnlyPlaysTheClick) {
    struct Case {
        const char* when;
        const char* sound;
    };
    const Case cases[] = {{"start panel", "ON"}, {"play", "ON"}, {"play", "OFF"}, {"failed panel", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + ", SOUND \"" + c.sound + "\"");
        LevelFixture lv(levelOptions(1, "EN", {{"SOUND", c.sound}}));
        game::PanelScript& ps = lv.ps();
        const std::string when = c.when;
        if (when == "start panel") lv.until([&] { return ps.value == 1; });
        if (when != "start panel") lv.untilPlayable();
        if (when == "failed panel") {
            ps.level_off = true;
            lv.until([&] { return ps.value == 1; });
        }
        const int value = ps.value;
        const bool startgame = ps.startgamebool, stop = ps.stopbool, on = ps.level_on, salut = ps.salutbool;
        const int clicks = soundsPlayed(lv.h, "clicksound");
        ps.MenuButton();
        EXPECT_EQ(ps.value, value);
        EXPECT_EQ(ps.startgamebool, startgame);
        EXPECT_EQ(ps.stopbool, stop);
        EXPECT_EQ(ps.level_on, on);
        EXPECT_EQ(ps.salutbool, salut);
        EXPECT_EQ(soundsPlayed(lv.h, "clicksound"), clicks + (std::string(c.sound) != "OFF" ? 1 : 0));
    }
}

// The press gate: press an isolated tile in every frame and see which presses are taken.
TEST(PressGate, NextGroupPressIsTakenOnceMoreThanHalfASecondHasAddedUp) {
    LevelFixture lv;
    lv.untilPlayable();
    // A board without a same-kind pair but for one in the top right corner, so that pressing
    // (0, 0) starts a group press that destroys nothing and the level goes on.
    std::vector<std::string> rows;
    for (int y = 9; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 10; ++x) {
            // A step to the right changes the kind by 1 and a step up by 2, both modulo 5, so no
            // two neighbours match. Cell (0, 0) gets kind 1.
            int kind = (x + 2 * y) % 5 + 1;
            // The pattern would give (9, 9) kind 3. It takes the kind of (8, 9) instead, (8 + 18)
            // % 5 + 1 = 2, which makes the one pair; the tile below it is of kind 1. The pair is
            // there to keep the level from ending for lack of moves.
            if (x == 9 && y == 9) kind = (8 + 2 * 9) % 5 + 1;
            row += (x ? " " : "") + std::to_string(kind);
        }
        rows.push_back(row);
    }
    lv.setBoard(rows);
    lv.h.frames(1);
    const engine::Vec3 at = lv.cell(0, 0)->position();
    std::vector<long long> taken;
    for (int i = 0; i < 100; ++i) {
        // A press counts as taken when the gate was open before the frame and is shut after it.
        // Press and release are both queued ahead of the frame, so each frame offers one whole
        // tap.
        const bool openBefore = lv.ps().clickbool;
        app::queuePointer(lv.h.engine(), engine::PointerInput::Type::Down, {at.x, at.y});
        app::queuePointer(lv.h.engine(), engine::PointerInput::Type::Up, {at.x, at.y});
        lv.h.frames(1);
        if (openBefore && !lv.ps().clickbool) taken.push_back(lv.h.engine().frameCount());
        ASSERT_FALSE(lv.gs().gameoverbool) << "the crafted board still has a pair";
    }
    ASSERT_GE(taken.size(), 3u);
    // The loop ran 100 frames, so the first of them is the present count less 99.
    EXPECT_EQ(taken.front(), lv.h.engine().frameCount() - 99) << "an open gate takes the first press";
    const int gap = framesToExceed(0.5f, leveltest::frameTime(lv.h));
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_EQ(taken[i] - taken[i - 1], gap) << "press " << i;
    // Presses that meet a shut gate must stay silent: the sound count equals the presses taken,
    // not the 100 offered.
    EXPECT_EQ(soundsPlayed(lv.h, "clickgemssound"), int(taken.size()));
    EXPECT_EQ(lv.name(0, 0), "1") << "the isolated tile stays";
}

}  // namespace
