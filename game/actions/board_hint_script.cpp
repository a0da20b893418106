#include "game/actions/board_hint_script.h"

#include <cmath>

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/base/store.h"
#include "game/actions/choice_script.h"
#include "game/actions/rocket2_script.h"
#include "game/actions/rocket_script.h"
#include "game/actions/stena_script.h"
#include "game/board/game_script.h"
#include "game/board/levels_script.h"
#include "game/board/score_script.h"
#include "game/level_panels/obmen_script.h"
#include "game/level_panels/panel_script.h"
#include "game/level_panels/pause_script.h"
#include "game/level_panels/setting_game_script.h"
#include "game/state/label_text.h"
#include "game/state/language.h"

namespace game {

QV_BEHAVIOUR(BoardHintScript);

using engine::Object;

namespace {

// The place in this list is the booster's index, the same one ChoiceScript::takeOne() uses, and
// also the index into stocks.
constexpr const char* kStockKeys[5] = {"quantity0", "quantity1", "quantity2", "quantity3", "quantity4"};

// The hand's picture has its fingertip (the ring) this far from its centre, in world units, and
// points along it. The tip comes to rest a little up and right of the wall's centre and bobs
// towards it and back.
constexpr float kTipX = -0.38f, kTipY = -0.52f;
constexpr float kAimX = 0.08f, kAimY = 0.08f;
constexpr float kBob = 0.08f;      // how far, world units
constexpr float kBobHz = 1.2f;     // how often
constexpr float kFadeSeconds = 0.25f;

// A tile kind that forms groups: "1" to "7".
bool isKind(const std::string& n) { return n.size() == 1 && n[0] >= '1' && n[0] <= '7'; }

bool live(const Object* o) { return o && o->alive(); }

}  // namespace

const char* BoardHintScript::noMovesText(const std::string& lang) {
    return pick4(lang, "Ходов нет — используйте бустер или нажмите, чтобы закончить",
                 "Keine Züge mehr – nutze einen Booster oder tippe zum Beenden",
                 "Aucun coup possible – utilisez un booster ou touchez pour terminer",
                 "No moves left — use a booster or tap to finish");
}

void BoardHintScript::describe(engine::Fields& f) {
    f.ref("gs", gs);
    f.ref("ps", ps);
    f.ref("cs", cs);
    f.ref("ss", ss);
    f.ref("ls", ls);
    f.ref("pause", pause);
    f.ref("sgs", sgs);
    f.ref("obms", obms);
    f.object("wallhand", wallhand);
    f.object("nomoves", nomoves);
    f.object("wall", wall);
    f.field("idle", idle);
    f.field("still", still);
    f.field("nomovesshown", nomovesshown);
    f.field("stocks", stocks);
}

void BoardHintScript::start() {
    gs = findOfType<GameScript>();
    ps = findOfType<PanelScript>();
    cs = findOfType<ChoiceScript>();
    ss = findOfType<ScoreScript>();
    ls = findOfType<LevelsScript>();
    pause = findOfType<PauseScript>();
    sgs = findOfType<SettingGameScript>();
    obms = findOfType<ObmenScript>();
    if (nomoves)
        for (Object* child : nomoves->children()) setLabelText(child, noMovesText(store().getString("LANG")));
    showHand(nullptr);
    showText(false);
    for (int i = 0; i < 5; ++i) stocks[size_t(i)] = store().getInt(kStockKeys[i]);
    presses_ = engine().pointerPresses();
}

void BoardHintScript::update() {
    // playOpen() and the board tests use gs and ps without checking them, so nothing below may run
    // without both.
    if (!gs || !ps) return;
    const long long presses = engine().pointerPresses();
    if (presses != presses_) {
        presses_ = presses;
        idle = 0;
    } else {
        idle += deltaTime();
    }
    // Asked every frame, even when play is closed, because the call also notes the new stocks.
    // Skipped, an old drop would be reported late.
    const bool used = boosterUsed();
    const bool open = playOpen();
    const bool atRest = open && boardStill();

    // The hand: only over a quiet board, with nothing else in front of it.
    Object* target = nullptr;
    if (atRest && idle > kIdleSeconds && !panelOpen() && !boosterInHand()) {
        // A scan's answer, even "no wall", is kept for kRescanFrames frames unless the wall found
        // dies first. boardStill() has just found all 100 cells filled, which hiddenPairWall()
        // relies on when it reads their names.
        if (sinceScan_ >= kRescanFrames || (scanned_ && !live(scanned_))) {
            scanned_ = hiddenPairWall();
            sinceScan_ = 0;
        }
        ++sinceScan_;
        target = scanned_;
    } else {
        // A full counter makes the next quiet, idle frame scan at once, and no old wall is carried
        // over a busy board.
        sinceScan_ = kRescanFrames;
        scanned_ = nullptr;
    }
    showHand(target);

    // The text: once up it stays through a tap (which only ends the level); a booster takes it
    // away, and it comes back when the board lies still with no pair again.
    const bool stuck = open && ss && ls && ss->newscore < ls->newscore && !anyPair();
    if (!stuck || used) {
        still = 0;
        showText(false);
    } else if (!nomovesshown) {
        // The stillness must be unbroken: one frame with the board moving starts the count again
        // from 0.
        still = atRest ? still + deltaTime() : 0;
        if (still > kStillSeconds) showText(true);
    }
    // Runs in the same frame as showText(true), with fade_ still 0, so the banner starts nearly
    // transparent. At 0.05 s a frame the opacity grows by 0.2 and is full after about five frames.
    if (nomovesshown && fade_ < 1) {
        fade_ = std::min(1.0f, fade_ + deltaTime() / kFadeSeconds);
        if (auto* im = nomoves ? nomoves->get<engine::Image>() : nullptr) im->color.a = fade_;
        if (nomoves)
            for (Object* child : nomoves->children())
                if (auto* l = child->get<engine::Label>()) l->color.a = fade_;
    }
}

bool BoardHintScript::playOpen() const {
    return gs->zstop && !gs->gameoverbool && !gs->levelpassed && !ps->level_on && !ps->level_off && !ps->startgamebool;
}

// True only if no turn flag is set, every cell of the 10 by 10 board is filled, and no booster is
// acting. A missing cell or a board that is too small counts as not still.
bool BoardHintScript::boardStill() const {
    const GameScript& g = *gs;
    if (g.probool || g.prov || g.startbool || g.state || g.movex || g.movepro || g.movepro2 || g.state2 || g.movepro3 ||
        g.movepro4 || g.movepro5)
        return false;
    if (g.gemstile.width() < 10 || g.gemstile.height() < 10) return false;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const Object* c = g.gemstile(x, y);
            if (!c) return false;
            const std::string& n = c->name;
            if (n == "0" || n == "8") return false;
            // Cells named "9" may only fill the high-y end of a column. "9" at y 3 with "5" at y 4
            // is not still; "5" at y 3 with "9" at y 4 is.
            if (y > 0 && n != "9" && g.gemstile(x, y - 1) && g.gemstile(x, y - 1)->name == "9") return false;
        }
    if (cs) {
        if (cs->a != 0) return false;  // the hammer swings
        if (live(cs->newrocket))
            if (auto* r = cs->newrocket->get<RocketScript>(); r && r->t) return false;
        if (live(cs->newrocket2))
            if (auto* r = cs->newrocket2->get<Rocket2Script>(); r && r->t2) return false;
    }
    return true;
}

bool BoardHintScript::panelOpen() const {
    return (pause && pause->bb) || (sgs && sgs->bb) || (obms && obms->aaa != 0);
}

// cs->b is not 0 from the moment the gem choice panel starts to open until it has fully closed.
bool BoardHintScript::boosterInHand() const {
    return cs && (cs->abool || cs->b != 0 || cs->roketbool || cs->roketbool2 || live(cs->newgbj) || live(cs->newsixgobj));
}

bool BoardHintScript::boosterUsed() {
    bool used = false;
    // No early exit on the first drop: every stock must be noted again. A fall from 3 to 2 is
    // reported once, as the next frame compares 2 with 2; a rise is only noted.
    for (int i = 0; i < 5; ++i) {
        const int n = store().getInt(kStockKeys[i]);
        if (n < stocks[size_t(i)]) used = true;
        stocks[size_t(i)] = n;
    }
    return used;
}

bool BoardHintScript::anyPair() const {
    const GameScript& g = *gs;
    if (g.gemstile.width() < 10 || g.gemstile.height() < 10) return false;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const std::string& n = g.gemstile(x, y)->name;
            if (!isKind(n)) continue;
            // Looking only at the next x and next y still meets each neighbouring pair once, from
            // its lower cell.
            if (x < 9 && g.gemstile(x + 1, y)->name == n) return true;
            if (y < 9 && g.gemstile(x, y + 1)->name == n) return true;
        }
    return false;
}

Object* BoardHintScript::hiddenPairWall() const {
    // The walls that sit on (or are flying onto) their cells, by cell.
    Object* over[10][10] = {};
    for (Object* o : engine().liveObjects()) {
        auto* w = o->get<StenaScript>();
        if (!w || !o->activeInHierarchy() || w->startb || !(w->stopb || w->prbool)) continue;
        // The range test guards the array. If two walls claim one cell, the later one in the list
        // is kept.
        if (w->a >= 0 && w->a < 10 && w->b >= 0 && w->b < 10) over[w->a][w->b] = o;
    }
    const GameScript& g = *gs;
    if (g.gemstile.width() < 10 || g.gemstile.height() < 10) return nullptr;
    Object* first = nullptr;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const std::string& n = g.gemstile(x, y)->name;
            if (!isKind(n)) continue;
            const int nx[2] = {x + 1, x}, ny[2] = {y, y + 1};
            for (int k = 0; k < 2; ++k) {
                if (nx[k] > 9 || ny[k] > 9 || g.gemstile(nx[k], ny[k])->name != n) continue;
                Object* a = over[x][y];
                Object* b = over[nx[k]][ny[k]];
                if (!a && !b) return nullptr;  // a pair in the open: nothing to point at
                // The search goes on after the first wall, since one open pair further along still
                // makes the answer nullptr.
                if (!first) first = a ? a : b;
            }
        }
    return first;
}

void BoardHintScript::showHand(Object* target) {
    wall = target;
    if (!wallhand) return;
    if (!target) {
        if (wallhand->activeSelf()) wallhand->setActive(false);
        bob_ = 0;
        return;
    }
    if (!wallhand->activeSelf()) wallhand->setActive(true);
    // Back and forth along the finger, starting at rest on the wall.
    const float len = std::sqrt(kTipX * kTipX + kTipY * kTipY);
    // Runs smoothly from 0 to kBob and back: 0 at the start, 0.08 after about 0.42 s, 0 again
    // after about 0.83 s.
    const float back = kBob * 0.5f * (1 - std::cos(bob_ * 2 * 3.14159265f * kBobHz));
    bob_ += deltaTime();
    const engine::Vec3 w = target->position();
    // Subtracting the tip's offset places the picture by its fingertip. At rest the centre is 0.46
    // right of and 0.60 above the wall's centre, which puts the tip at 0.08, 0.08; the bob draws
    // it back, away from the wall.
    const float x = w.x + kAimX - kTipX - kTipX / len * back;
    const float y = w.y + kAimY - kTipY - kTipY / len * back;
    wallhand->setPosition({x, y, wallhand->position().z});
}

void BoardHintScript::showText(bool on) {
    nomovesshown = on;
    // Hiding resets the fade, so the next showing starts from transparent again.
    if (!on) fade_ = 0;
    if (nomoves && nomoves->activeSelf() != on) nomoves->setActive(on);
}

}  // namespace game
