#pragma once
// Shared pieces of the level-play tests: a level opened once per test suite, board helpers and
// the sound events of a run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/area.h"
#include "engine/core/body.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/sound.h"
#include "game/actions/choice_script.h"
#include "game/actions/on_click_mouse.h"
#include "game/actions/rocket2_script.h"
#include "game/actions/rocket_script.h"
#include "game/actions/stena_script.h"
#include "game/board/effect_sound.h"
#include "game/board/game_script.h"
#include "game/board/levels_script.h"
#include "game/board/money_script.h"
#include "game/board/random_script.h"
#include "game/board/score_script.h"
#include "game/board/scoreold_script.h"
#include "game/level_panels/panel_script.h"
#include "game/level_panels/pause_script.h"
#include "game/level_panels/setting_game_script.h"
#include "game/scenes/loading_script.h"
#include "tests/support/level_fixture.h"

namespace playtest {

// A crafted board: names by (x, y), turned into LevelFixture::setBoard rows.
struct Board {
    std::string at[10][10];  // [x][y]
    std::string& operator()(int x, int y) { return at[x][y]; }
    std::vector<std::string> rows() const;
    // Kinds 1 to 4 with no two side-by-side tiles alike: kind 5 and up are free for groups.
    static Board noPairs();
    // The same with one spare pair of kind 3 at the top right ((8, 9) and (9, 9)), away from the
    // groups a test builds, so that the moves check finds moves.
    static Board withSparePair();
};

// Sound events of one clip (any object) from frame `since` on.
int soundsSince(engine::Engine& e, const std::string& clip, long long since);
// Events of a kind whose detail is exactly `detail`, from frame `since` on.
int eventsSince(engine::Engine& e, const std::string& kind, const std::string& detail, long long since);
// Live objects of that name.
int countNamed(engine::Engine& e, const std::string& name);

// Something of the turn cycle or column closing is pending, or the press gate is shut.
bool boardBusy(qvtest::LevelFixture& lv);

// A level opened once for the whole test suite; every test starts from a full, settled board of
// level 1 with the turn cycle idle (restore()).
class PlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override { restore(); }

    static qvtest::LevelFixture& lv() { return *lv_; }
    static qvtest::Harness& h() { return lv_->h; }
    static game::GameScript& gs() { return lv_->gs(); }
    static game::PanelScript& ps() { return lv_->ps(); }
    static game::ScoreScript& ss() { return lv_->ss(); }
    static game::ChoiceScript& cs() { return lv_->cs(); }
    long long frame() { return h().engine().frameCount(); }

    // Every tile back on its own cell, at rest, named like the level's record; the turn cycle,
    // column closing, level end and press gate idle; score 0; leftovers (texts, coins, guides) gone.
    static void restore();
    // setBoard, then a frame so the physics takes the new board.
    static void craft(const Board& b);
    // Frames until nothing of the turn cycle or column closing is pending and the press gate is
    // open; false if that takes more than maxFrames.
    static bool settle(int maxFrames = 600);
    static bool busy();

    static qvtest::LevelFixture* lv_;
};

// ---- inline definitions ----

inline std::vector<std::string> Board::rows() const {
    std::vector<std::string> out;
    for (int y = 9; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 10; ++x) row += (x ? " " : "") + at[x][y];
        out.push_back(row);
    }
    return out;
}

inline Board Board::noPairs() {
    Board b;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) b(x, y) = std::to_string((x + 2 * y) % 4 + 1);
    return b;
}

inline Board Board::withSparePair() {
    Board b = noPairs();
    b(8, 9) = "3";
    b(9, 9) = "3";
    b(7, 9) = "1";
    b(8, 8) = "1";
    b(9, 8) = "2";
    return b;
}

inline int soundsSince(engine::Engine& e, const std::string& clip, long long since) {
    int n = 0;
    for (const auto& ev : e.events())
        if (ev.frame >= since && ev.kind == "sound" && ev.detail.rfind(clip + " (", 0) == 0) ++n;
    return n;
}

inline int eventsSince(engine::Engine& e, const std::string& kind, const std::string& detail, long long since) {
    int n = 0;
    for (const auto& ev : e.events())
        if (ev.frame >= since && ev.kind == kind && ev.detail == detail) ++n;
    return n;
}

inline int countNamed(engine::Engine& e, const std::string& name) {
    int n = 0;
    for (engine::Object* o : e.liveObjects())
        if (o->name == name) ++n;
    return n;
}

namespace detail {
struct Rest {
    engine::Vec3 position;
    float gravityScale = 1;
};
inline std::vector<Rest>& rests() {
    static std::vector<Rest> r;
    return r;
}
}  // namespace detail

inline qvtest::LevelFixture* PlayTest::lv_ = nullptr;

inline void PlayTest::SetUpTestSuite() {
    lv_ = new qvtest::LevelFixture();
    lv_->untilPlayable();
    lv_->h.frames(60);  // the walls settle on their cells
    auto& r = detail::rests();
    r.clear();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            engine::Object* t = lv_->tile(x, y);
            auto* b = t->get<engine::Body>();
            r.push_back({t->position(), b ? b->gravityScale : 1.0f});
        }
}

inline void PlayTest::TearDownTestSuite() {
    delete lv_;
    lv_ = nullptr;
}

inline void PlayTest::restore() {
    auto& e = h().engine();
    auto& g = gs();
    for (engine::Object* o : e.liveObjects())
        if (o->name == "newscoretextold" || o->name == "newmoney" || o->name == "testdemo") e.destroy(o);
    e.clearTouchCount();
    const auto& r = detail::rests();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            engine::Object* t = g.gemstile2(x, y);
            engine::Object* c = g.gemstile(x, y);
            std::string kind = std::to_string(lv_->ls().b[size_t(y * 10 + x)]);
            t->setActive(true);
            t->name = kind;
            c->name = kind;
            for (auto* a : t->getAll<engine::Area>()) a->enabled = true;
            t->setPosition(r[size_t(y * 10 + x)].position);
            if (auto* b = t->get<engine::Body>()) {
                b->setVelocity({0, 0});
                b->pendingForce = {0, 0};
                b->gravityScale = r[size_t(y * 10 + x)].gravityScale;
            }
            if (auto* im = t->get<engine::Image>()) im->color = {1, 1, 1, 1};
            g.c(x, y) = 1;
        }
    g.probool = g.prov = g.startbool = g.state = g.movex = g.movepro = g.movepro2 = false;
    g.state2 = g.movepro3 = g.movepro4 = g.movepro5 = false;
    g.proverka = g.proverka2 = g.gameoverbool = g.levelpassed = g.gh = false;
    g.nul = "null";
    g.r = g.rr = g.bro = g.bro2 = g.s = g.XXX = 0;
    g.timer = 0;
    ps().clickbool = true;
    ps().timer2 = 0;
    ps().level_on = ps().level_off = false;
    ss().score = ss().newscore = 0;
    ss().timer = 0;
    ss().stopb = false;
    cs().roketbool = cs().roketbool2 = false;
    cs().b = 0;
    if (auto* rk = h().find("newrocket")) rk->get<game::RocketScript>()->t = false;
    if (auto* rk = h().find("newrocket2")) rk->get<game::Rocket2Script>()->t2 = false;
    h().frames(2);
}

inline void PlayTest::craft(const Board& b) {
    lv_->setBoard(b.rows());
    h().frames(1);
}

inline bool boardBusy(qvtest::LevelFixture& lv) {
    auto& g = lv.gs();
    if (g.probool || g.prov || g.startbool || g.state || g.movex || g.movepro || g.movepro2 || g.state2 || g.movepro3 ||
        g.movepro4 || g.movepro5 || !lv.ps().clickbool)
        return true;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const std::string& n = g.gemstile(x, y)->name;
            if (n == "0" || n == "8") return true;
            if (y > 0 && n != "9" && g.gemstile(x, y - 1)->name == "9") return true;
        }
    return false;
}

inline bool PlayTest::busy() { return boardBusy(*lv_); }

inline bool PlayTest::settle(int maxFrames) { return lv_->until([] { return !busy(); }, maxFrames); }

}  // namespace playtest
