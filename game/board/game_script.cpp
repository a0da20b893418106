// GameScript: the level scene's controller (see game_script.h). What its inherited names mean,
// the board's cell and tile names and the turn's flags: docs/glossary.md.
//
// Index of this file:
//   set-up                      describe, awake, start, GameSelect; GemsPro, copyTileNames,
//                               isKind, boardTile, tilesOfCells (the tile of each cell),
//                               setMusicVolume
//   ---- per-frame update, in its fixed order ----
//                               update, coinShower, turnStep, markingPass, endOfMarkingScan
//   ---- column closing ----    settlePhase, shiftPhase, checkPhase, guidesPhase, moveTilesPhase,
//                               testPhase, sweepPhase
//   ---- moves check, destruction, cell pass ----
//                               movesCheck, destructionStep, cellPass
//   ---- level-end buttons ---- nextLevel, leaveLevel, onLeaving, keepPass, coinsToCome,
//                               ButtonReset, DaleeLevelOn, HoumeLevelOn, ReplayLevelOff
//
// A tap's path: OnClickMouse::groupPress (game/actions/on_click_mouse.cpp) names the cell "0",
// keeps its kind in `nul` and sets `probool` → update() → turnStep() runs one markingPass() a
// frame for 0.2 s, spreading "0" over the group → endOfMarkingScan() names the group "8" and sets
// `prov` → destructionStep(), in the same frame, clears it (cells "9", tiles "null2", the points)
// → cellPass(), every frame, drops the names above a "9" one row a frame while the tiles fall.
#include "game/board/game_script.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/area.h"
#include "engine/core/behaviour_registry.h"
#include "engine/core/body.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/sound.h"
#include "engine/base/store.h"
#include "engine/platform/device.h"
#include "game/board/levels_script.h"
#include "game/board/money_script.h"
#include "game/board/score_script.h"
#include "game/level_panels/panel_script.h"
#include "game/level_panels/setting_game_script.h"
#include "game/state/within.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(GameScript);

using engine::Object;

namespace {
bool named(const Object* o, const char* n) { return o && o->name == n; }

void setBoxEnabled(Object* o, bool on) {
    for (auto* a : o->getAll<engine::Area>()) {
        if (a->isTrigger) continue;
        a->enabled = on;
    }
}

void setGravityScale(Object* o, float g) {
    if (auto* b = o->get<engine::Body>()) b->gravityScale = g;
}

void push(Object* o, engine::Vec2 f) {
    if (auto* b = o->get<engine::Body>()) b->addForce(f);
}
}  // namespace

void GameScript::describe(engine::Fields& f) {
    f.ref("sgs", sgs);
    f.ref("ls", ls);
    f.ref("ss", ss);
    f.ref("ps", ps);
    f.object("clicksound", clicksound);
    f.object("carilionbsound", carilionbsound);
    f.object("gameoversound", gameoversound);
    f.objects("gemsobj2", gemsobj2);
    f.object("moneyobj", moneyobj);
    f.object("scoretextold", scoretextold);
    f.object("demo", demo);
    f.object("canvas", canvas);
    f.field("Xtile", Xtile);
    f.field("Ytile", Ytile);
    f.field("w", w);
    f.field("h", h);
    f.field("hh", hh);
    f.grid("gemstile", gemstile);
    f.grid("gemstile2", gemstile2);
    f.grid("c", c);
    f.grid("pstena", pstena);
    f.field("index", index);
    f.field("index2", index2);
    f.field("k", k);
    f.object("gem", gem);
    f.field("ww", ww);
    f.field("level", level);
    f.field("money", money);
    f.field("m", m);
    f.field("zstop", zstop);
    f.field("probool", probool);
    f.field("nul", nul);
    f.field("r", r);
    f.field("rr", rr);
    f.field("timer", timer);
    f.field("prov", prov);
    f.field("startbool", startbool);
    f.field("state", state);
    f.field("movex", movex);
    f.field("movepro", movepro);
    f.field("movepro2", movepro2);
    f.field("state2", state2);
    f.field("movepro3", movepro3);
    f.field("movepro4", movepro4);
    f.field("movepro5", movepro5);
    f.field("XXX", XXX);
    f.field("bro", bro);
    f.objects("testdemo", testdemo);
    f.field("proverka", proverka);
    f.field("proverka2", proverka2);
    f.field("bro2", bro2);
    f.field("gameoverbool", gameoverbool);
    f.field("levelpassed", levelpassed);
    f.field("s", s);
    f.field("gh", gh);
    f.object("newmoney", newmoney);
    f.object("newscoretextold", newscoretextold);
    f.method("GameSelect", [this] { GameSelect(); });
    f.method("GemsPro", [this] { GemsPro(); });
    f.method("ButtonReset", [this] { ButtonReset(); });
    f.method("DaleeLevelOn", [this] { DaleeLevelOn(); });
    f.method("HoumeLevelOn", [this] { HoumeLevelOn(); });
    f.method("ReplayLevelOff", [this] { ReplayLevelOff(); });
}

// Runs before start, which hands level to LevelsGame. On a first run the defaults, level 1 and no
// money, are written and flushed at once, so storedLevel in start finds a value.
void GameScript::awake() {
    engine::Store& st = store();
    if (st.has("LEVEL")) {
        // The stored level only grows from 1; a damaged value below that plays level 1.
        level = storedLevel(st);
    } else {
        level = 1;
        st.setInt("LEVEL", 1);
        st.flush();
    }
    if (!st.has("MONEY")) {
        money = 0;
        st.setInt("MONEY", 0);
        st.flush();
    } else {
        money = storedCount(st, "MONEY");
    }
}

void GameScript::start() {
    sgs = findOfType<SettingGameScript>();
    ls = findOfType<LevelsScript>();
    if (ls) ls->LevelsGame(level);
    ss = findOfType<ScoreScript>();
    ps = findOfType<PanelScript>();

    // The level number modulo 7 picks the level's alternative tile picture.
    int mod = storedLevel(store()) % 7;
    m = std::nearbyint(float(mod));
    debugLog(std::to_string(int(m)));

    gemstile = engine::Grid<Object*>(Xtile, Ytile, nullptr);
    gemstile2 = engine::Grid<Object*>(Xtile, Ytile, nullptr);
    c = engine::Grid<float>(Xtile, Ytile, 1.0f);
    pstena = engine::Grid<int>(Xtile, Ytile, 0);

    // Row by row from the bottom, the order in which GameSelect walks ls->b through k. Tiles start
    // above their cells and drop: in row 0 at y 500 against 260, in row 9 at 75 * 9 + 500 = 1175
    // against 67 * 9 + 260 = 863.
    for (int y = 0; y < Ytile; ++y) {
        for (int x = 0; x < Xtile; ++x) {
            c(x, y) = 1;
            pstena(x, y) = 0;
            GameSelect();
            gemstile2(x, y) = gem;
            if (gem) {
                gem->setParent(canvas);
                gem->setLocalPosition({65.0f * float(x) + 70.0f, 75.0f * float(y) + 500.0f, 100.0f});
                gem->setSiblingIndex(index);
            }
            Object* cell = gemsobj2.size() > 5 && gemsobj2[5] ? instantiate(gemsobj2[5], canvas) : nullptr;
            gemstile(x, y) = cell;
            if (cell) {
                cell->setLocalPosition({65.0f * float(x) + 70.0f, 67.0f * float(y) + 260.0f, -1.0f});
                cell->name = gem ? gem->name : "null";
                cell->setSiblingIndex(index2);
            }
            if (gem && gem->position().x > -4.0f) setGravityScale(gem, 0.5f);
        }
    }
    // The world distance between neighbouring columns, by which moveTilesPhase and sweepPhase
    // shift later.
    if (gemstile2(1, 0) && gemstile2(0, 0)) ww = gemstile2(1, 0)->position().x - gemstile2(0, 0)->position().x;

    clicksound = find("clicksound");
    carilionbsound = find("carilionbsound");
    gameoversound = find("gameoversound");
}

// Makes the tile for entry k and leaves it in gem, or leaves gem null. k moves on even when the
// entry is no kind from 1 to 5, so an entry of 0 makes a gap and the following entries keep their
// places.
void GameScript::GameSelect() {
    gem = nullptr;
    if (!ls || k < 0 || k >= int(ls->b.size())) return;
    int kind = ls->b[size_t(k)];
    k = k + 1;
    if (kind < 1 || kind > 5 || gemsobj2.size() < 5 || !gemsobj2[size_t(kind - 1)]) return;
    gem = instantiate(gemsobj2[size_t(kind - 1)]);
    ls->LevelGems(gem, m, kind);
    gem->name = std::to_string(kind);
}

// Requests made while startbool is up collapse into namesAsked_, which update answers with one
// call after the closing. With the level-end panel up a request is dropped.
void GameScript::GemsPro() {
    if (ps && ps->level_on) return;
    // While columns close the names wait for the board to stand still again.
    if (startbool) {
        namesAsked_ = true;
        return;
    }
    copyTileNames();
}

void GameScript::copyTileNames() {
    const engine::Grid<Object*> of = tilesOfCells();
    for (int x = 0; x < Xtile; ++x)
        for (int y = 0; y < Ytile; ++y) {
            Object* cell = gemstile(x, y);
            Object* tile = of(x, y);
            // A press's marks ("0", "8") and the cells out of play keep their names; only a tile
            // kind is copied (a tile the hammer struck gets its name back from its cell).
            if (!cell || !tile || !isKind(tile->name) || tile->name == cell->name) continue;
            if (cell->name != "0" && cell->name != "8" && cell->name != "null") cell->name = tile->name;
        }
}

bool GameScript::isKind(const std::string& name) { return name.size() == 1 && name[0] >= '1' && name[0] <= '7'; }

bool GameScript::boardTile(const Object* tile) {
    // A destroyed tile on its way off the board is no cell's tile.
    return tile && tile->alive() && tile->activeInHierarchy() && tile->name != "null2";
}

// Pairs cells with tiles by their order in the column. Cells named "9" or "null" hold no tile, so
// with rows 0, 1 and 3 in use and three tiles, the lowest goes to row 0, the next to row 1 and the
// highest to row 3, even while still falling. A cell without a tile stays null, which callers must
// check.
engine::Grid<Object*> GameScript::tilesOfCells() const {
    engine::Grid<Object*> of(Xtile, Ytile, nullptr);
    std::vector<Object*> column;
    std::vector<int> rows;
    for (int x = 0; x < Xtile; ++x) {
        Object* bottom = gemstile(x, 0);
        if (!bottom) continue;
        const float cx = bottom->position().x;
        column.clear();
        // All tiles are searched, since moveTilesPhase shifts their positions but not their places
        // in gemstile2: after a closing, a tile's index no longer tells its column.
        for (Object* tile : gemstile2.raw())
            if (boardTile(tile) && std::fabs(tile->position().x - cx) < 0.3f) column.push_back(tile);
        std::sort(column.begin(), column.end(), [](Object* a, Object* b) { return a->position().y < b->position().y; });
        rows.clear();
        for (int y = 0; y < Ytile; ++y)
            if (gemstile(x, y) && gemstile(x, y)->name != "9" && gemstile(x, y)->name != "null") rows.push_back(y);
        // Pairing by order needs equal counts, as one missing tile would shift the pairs above it.
        // Otherwise the column falls back to tiles within 0.1 of a cell.
        if (rows.size() == column.size()) {
            for (size_t i = 0; i < rows.size(); ++i) of(x, rows[i]) = column[i];
            continue;
        }
        // The column's tiles and names do not pair up: a cell's tile is the one lying on it.
        for (int y = 0; y < Ytile; ++y)
            for (Object* tile : gemstile2.raw())
                if (!of(x, y) && boardTile(tile) && within(tile, gemstile(x, y), 0.1f)) of(x, y) = tile;
    }
    return of;
}

void GameScript::setMusicVolume(float v) {
    if (!sgs || !sgs->fongamemusic) return;
    if (auto* snd = sgs->fongamemusic->get<engine::Sound>()) snd->setVolume(v);
}

// ---- per-frame update, in its fixed order ----

void GameScript::update() {
    if (levelpassed && !(ps && ps->level_on)) coinShower();
    if (!startbool && !(ps && ps->level_on) && zstop) turnStep();
    if (!pressed_.empty()) keepPressLook();
    if (state) settlePhase();
    if (movex && XXX >= 0) shiftPhase();
    if (movepro) {
        movepro = false;
        movepro2 = true;
    }
    if (movepro2) checkPhase();
    if (state2) guidesPhase();
    if (movepro3) moveTilesPhase();
    if (movepro4) testPhase();
    if (movepro5) sweepPhase();
    if (proverka) movesCheck();
    if (prov) destructionStep();
    cellPass();
    if (namesAsked_ && !startbool) {
        namesAsked_ = false;
        GemsPro();
    }
}

void GameScript::coinShower() {
    if (s > 99) {
        if (ps) ps->level_on = true;
        storePassNow();
        if (musicOn()) setMusicVolume(0.1f);
        playSound(carilionbsound);
        s = 0;
    }
    for (int x = 0; x < Xtile; ++x)
        for (int y = 0; y < Ytile; ++y) {
            Object* tile = gemstile2(x, y);
            if (!tile || tile->name == "null2" || gh) continue;
            tile->name = "null2";
            setBoxEnabled(tile, false);
            setGravityScale(tile, 0.5f);
            float fx = random().range(-2.0f, 2.0f);
            float fy = random().range(3.0f, 10.0f);
            push(tile, {fx, fy});
            if (moneyobj) {
                newmoney = instantiate(moneyobj, canvas);
                newmoney->name = "newmoney";
                engine::Vec3 tp = tile->position();
                newmoney->setPosition({tp.x, tp.y + 0.2f, -0.3f});
                setGravityScale(newmoney, 0.3f);
                float cx = random().range(-3.0f, 3.0f);
                float cy = random().range(5.0f, 15.0f);
                push(newmoney, {cx, cy});
            }
            for (int cx = 0; cx < Xtile; ++cx)
                for (int cy = 0; cy < Ytile; ++cy)
                    if (gemstile(cx, cy)) gemstile(cx, cy)->name = "null";
            gh = true;
        }
    if (gh) {
        timer += deltaTime();
        if (timer > 0.05f) {
            timer = 0;
            gh = false;
        }
    }
}

// Marking spreads for 0.2 s; the first frame past that dooms the marked cells. r must survive that
// scan, so it is cleared only on the next frame, where the scan merely looks for empty columns.
void GameScript::turnStep() {
    if (!probool) {
        if (r > 0) r = 0;
        endOfMarkingScan();
        return;
    }
    timer += deltaTime();
    if (timer <= 0.2f) {
        markingPass();
        return;
    }
    timer = 0;
    probool = false;
    endOfMarkingScan();
}

namespace {
// One marking pass over the cells' names (`at(x, y)` the name of cell (x, y), null where there is
// no cell): rows upwards, columns rightwards, a "0" spreads to its neighbours named `nul`, and a
// "0" with nothing marked yet goes back to `nul`. The board runs it on its cells; a press's look
// runs it on a copy of their names to foresee what the marking will clear.
template <class NameAt>
void markNames(int columns, int rows, const std::string& nul, int& r, NameAt&& at) {
    auto spread = [&](std::string* to) {
        if (to && *to == nul) {
            to->assign(1, '0');
            r += 1;
        }
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            std::string* cell = at(x, y);
            if (!cell) continue;
            if (x < 9 && *cell == "0") spread(at(x + 1, y));
            if (x >= 1 && *cell == "0") spread(at(x - 1, y));
            if (y < 9 && *cell == "0") spread(at(x, y + 1));
            if (y >= 1 && *cell == "0") spread(at(x, y - 1));
            if (*cell == "0" && r == 0) *cell = nul;
        }
}
}  // namespace

void GameScript::markingPass() {
    markNames(Xtile, Ytile, nul, r, [this](int x, int y) -> std::string* {
        Object* cell = x < gemstile.width() && y < gemstile.height() ? gemstile(x, y) : nullptr;
        return cell ? &cell->name : nullptr;
    });
}

void GameScript::showPress() {
    for (const PressedTile& p : pressed_) endPressLook(p);
    pressed_.clear();
    // The marking's passes on a copy of the names: as many as fit into its 0.2 s at this frame
    // time, stopping early once a pass changes nothing.
    engine::Grid<std::string> names(Xtile, Ytile);
    for (int x = 0; x < Xtile; ++x)
        for (int y = 0; y < Ytile; ++y)
            if (gemstile(x, y)) names(x, y) = gemstile(x, y)->name;
    int marked = r;
    const float dt = deltaTime();
    float t = timer;
    for (int pass = 0; pass < Xtile * Ytile; ++pass) {
        t += dt;
        if (t > 0.2f) break;
        const engine::Grid<std::string> last = names;
        markNames(Xtile, Ytile, nul, marked, [&](int x, int y) -> std::string* {
            return x < Xtile && y < Ytile && gemstile(x, y) ? &names(x, y) : nullptr;
        });
        if (names.raw() == last.raw()) break;
    }
    if (marked == 0) return;  // a lone tile: nothing is cleared
    const engine::Grid<Object*> of = tilesOfCells();
    for (int x = 0; x < Xtile; ++x)
        for (int y = 0; y < Ytile; ++y) {
            Object* tile = of(x, y);
            auto* im = tile ? tile->get<engine::Image>() : nullptr;
            if (!im || names(x, y) != "0" || !gemstile(x, y)) continue;
            PressedTile p{tile, im->size, im->size * kPressedSize, im->color, im->color};
            p.shownColor.r *= kPressedShade;
            p.shownColor.g *= kPressedShade;
            p.shownColor.b *= kPressedShade;
            im->size = p.shownSize;
            im->color = p.shownColor;
            pressed_.push_back(p);
        }
}

void GameScript::keepPressLook() {
    // Over once the marking ends; a tile knocked off before (the level passed meanwhile) at once.
    std::erase_if(pressed_, [this](const PressedTile& p) {
        if (probool && boardTile(p.tile)) return false;
        endPressLook(p);
        return true;
    });
}

void GameScript::endPressLook(const PressedTile& p) {
    auto* im = p.tile->alive() ? p.tile->get<engine::Image>() : nullptr;
    if (!im) return;
    // What changed the picture meanwhile (a booster's new kind) stays.
    if (im->size == p.shownSize) im->size = p.size;
    if (im->color == p.shownColor) im->color = p.color;
}

void GameScript::endOfMarkingScan() {
    for (int y = 0; y < Ytile; ++y)
        for (int x = 0; x < Xtile; ++x) {
            Object* cell = gemstile(x, y);
            if (cell && cell->name == "0" && r > 0) {
                rr = r + 1;
                cell->name = "8";
                prov = true;
            }
            bool empty = true;
            for (int yy = 0; yy < Ytile && empty; ++yy)
                if (!named(gemstile(x, yy), "9")) empty = false;
            // Of several empty columns the rightmost ends up in XXX, as later assignments replace
            // earlier ones.
            if (empty) {
                XXX = x;
                startbool = true;
                state = true;
            }
        }
}

// ---- column closing ----

void GameScript::settlePhase() {
    // cellPass drops no names while startbool is up, so remaining holes rise here. Swapping two
    // empty cells counts too: one empty column of ten adds 9 to bro a frame and, with no other
    // holes, passes 99 in the twelfth.
    for (int y = 1; y < Ytile; ++y)
        for (int x = 0; x < Xtile; ++x) {
            Object* lower = gemstile(x, y - 1);
            Object* upper = gemstile(x, y);
            if (lower->name == "9") {
                lower->name = upper->name;
                upper->name = "9";
                bro += 1;
            }
        }
    if (bro > 99) {
        bro = 0;
        state = false;
        movex = true;
    }
}

// Moves the names, not the tiles, one column to the right. Working leftwards from XXX matters:
// with XXX at 4, column 3 moves into 4 and leaves 3 empty for column 2, and so on. Column 0's "9"
// cells leave play as "null", here or in checkPhase.
void GameScript::shiftPhase() {
    for (int col = XXX; col >= 0; --col)
        for (int y = 0; y < Ytile; ++y) {
            if (col < 9 && gemstile(col, y)->name != "9" && gemstile(col + 1, y)->name == "9") {
                gemstile(col + 1, y)->name = gemstile(col, y)->name;
                gemstile(col, y)->name = "9";
                movex = false;
                movepro = true;
            } else {
                if (gemstile(0, y)->name == "9") gemstile(0, y)->name = "null";
                startbool = false;
                movex = false;
            }
        }
}

// Looks for filled cells with an empty column to their right. A pair without that frees the board
// and raises state2, so that the tiles follow the names. Every pair rewrites movex, so the last
// one visited settles it.
void GameScript::checkPhase() {
    for (int y = 0; y < Ytile; ++y)
        for (int x = 0; x < 9; ++x) {
            if (gemstile(x, y)->name != "9" && gemstile(x + 1, 0)->name == "9") {
                movex = true;
                movepro2 = false;
            } else {
                if (gemstile(0, y)->name == "9") gemstile(0, y)->name = "null";
                movex = false;
                movepro2 = false;
                startbool = false;
                state2 = true;
            }
        }
}

// Sets one guide per row at the x of the closed column. They are the border for moveTilesPhase,
// which compares only their x.
void GameScript::guidesPhase() {
    for (int i = 0; i < 10; ++i) {
        Object* guide = demo ? instantiate(demo) : engine().createObject("testdemo");
        guide->name = "testdemo";
        testdemo[size_t(i)] = guide;
        engine::Vec3 cp = gemstile(XXX, i)->position();
        guide->setPosition({cp.x, 67.0f * float(i) - 4.5f, cp.z});
    }
    state2 = false;
    movepro3 = true;
}

// Lets the tiles follow the names: with XXX at 4, the tiles over columns 0 to 3 come to lie over 1
// to 4, and those to the right stay. The phase ends after one pass, since a second would shift
// tiles again.
void GameScript::moveTilesPhase() {
    for (int y = 0; y < Ytile; ++y)
        for (int x = 0; x < Xtile; ++x) {
            Object* tile = gemstile2(x, y);
            Object* guide = testdemo[size_t(y)];
            if (tile && guide && guide->alive() && guide->position().x > tile->position().x) {
                engine::Vec3 p = tile->position();
                tile->setPosition({p.x + ww, p.y, p.z});
                movepro3 = false;
                movepro4 = true;
            } else {
                movepro3 = false;
            }
        }
}

void GameScript::testPhase() {
    for (int y = 0; y < Ytile; ++y)
        for (int x = 0; x < Xtile; ++x) {
            Object* guide = testdemo[size_t(y)];
            Object* tile = gemstile2(x, y);
            if (guide && guide->alive() && tile && guide->position().x == tile->position().x) movepro5 = true;
            movepro4 = false;
        }
}

// Steps the guides left by one column width a frame until guide 0 reaches the x of the tile at (0,
// 0), where their removal begins.
void GameScript::sweepPhase() {
    for (int i = 0; i < Ytile; ++i) {
        Object* guide = testdemo[size_t(i)];
        if (guide && guide->alive()) {
            engine::Vec3 p = guide->position();
            guide->setPosition({p.x - ww, p.y, p.z});
        }
        Object* g0 = testdemo[0];
        if (g0 && g0->alive() && gemstile2(0, 0) && g0->position().x <= gemstile2(0, 0)->position().x) {
            movepro4 = true;
            movepro5 = false;
            destroy(guide);
        }
    }
}

// ---- moves check, destruction, cell pass ----

void GameScript::movesCheck() {
    // Pairs are counted from both sides, so two adjacent "3" cells give bro2 = 2; only zero or not
    // matters below.
    bro2 = 0;
    for (int y = 0; y < Ytile; ++y)
        for (int x = 0; x < Xtile; ++x)
            for (int kind = 1; kind <= 7; ++kind) {
                const std::string kn = std::to_string(kind);
                if (gemstile(x, y)->name != kn) continue;
                if (x < 9 && gemstile(x + 1, y)->name == kn) bro2 += 1;
                if (x >= 1 && gemstile(x - 1, y)->name == kn) bro2 += 1;
                if (y < 9 && gemstile(x, y + 1)->name == kn) bro2 += 1;
                if (y >= 1 && gemstile(x, y - 1)->name == kn) bro2 += 1;
            }
    if (bro2 >= 1 && !gameoverbool) {
        proverka2 = false;
        proverka = false;
    }
    int reached = ss ? ss->newscore : 0;
    int target = ls ? ls->newscore : 0;
    // A board without a pair loses only while the score is short of the target, and only after
    // more than a second of such checks has added up.
    if (bro2 == 0 && !gameoverbool && reached < target) {
        timer += deltaTime();
        if (timer > 1) {
            for (int x = 0; x < Xtile; ++x)
                for (int y = 0; y < Ytile; ++y)
                    if (Object* tile = gemstile2(x, y))
                        if (auto* b = tile->get<engine::Body>(); b && b->gravityScale > 0) b->gravityScale = 0;
            gameoverbool = true;
            if (musicOn()) setMusicVolume(0.1f);
            playSound(gameoversound);
            if (ps) ps->level_off = true;
            timer = 0;
            proverka2 = false;
        }
    }
    // One request lasts one call, but while proverka2, raised by a group press, stays up, cellPass
    // asks again. That is how the second above adds up; a found pair lowers proverka2.
    proverka = false;
}

void GameScript::destructionStep() {
    // While columns close the cells doomed by the hammer wait: dropped, they would stay doomed
    // with their tiles on the board, smashed and paid for.
    if (startbool) return;
    {
        // Each doomed cell's own tile, also one still falling to it; never another tile that is
        // passing the cell on its way down.
        const engine::Grid<Object*> of = tilesOfCells();
        for (int x = 0; x < Xtile; ++x)
            for (int y = 0; y < Ytile; ++y) {
                Object* cell = gemstile(x, y);
                Object* tile = of(x, y);
                if (!cell || cell->name != "8" || !tile) continue;
                s = s + 1;
                cell->name = "9";
                tile->name = "null2";
                setBoxEnabled(tile, false);
                push(tile, {0.0f, random().range(4.0f, 10.0f)});
                if (!scoretextold) continue;
                newscoretextold = instantiate(scoretextold, canvas);
                newscoretextold->name = "newscoretextold";
                engine::Vec3 tp = tile->position();
                newscoretextold->setPosition({tp.x, tp.y + 0.2f, -0.3f});
                float fx = random().range(-1.0f, 1.0f);
                float fy = random().range(3.0f, 10.0f);
                push(newscoretextold, {fx, fy});
                // After a hammer blow rr is 0, so no group points arise here. The score is set,
                // not added, because this runs once per tile: each of four tiles writes 4 * per,
                // where adding would give 16 * per.
                if (rr >= 2) {
                    int per = pointsPerTile(rr);
                    if (auto* label = newscoretextold->get<engine::Label>()) label->text = "+" + std::to_string(per);
                    if (ss) ss->score = rr * per;
                }
                destroy(newscoretextold, 3.0f);
            }
    }
    prov = false;
}

void GameScript::cellPass() {
    bool panelUp = ps && ps->level_on;
    for (int y = 0; y < Ytile; ++y)
        for (int x = 0; x < Xtile; ++x) {
            Object* cell = gemstile(x, y);
            if (!cell) continue;
            cell->setSiblingIndex(500);
            if (!startbool && !gameoverbool && !panelUp) {
                // Rows are visited upwards, so a hole climbs the whole column in one pass: with
                // row 2 empty, rows 3 to 9 each sink by one. Two holes on top of each other take
                // two passes.
                if (y > 0 && gemstile(x, y - 1)->name == "9") {
                    gemstile(x, y - 1)->name = cell->name;
                    cell->name = "9";
                } else if (!proverka && !gameoverbool && proverka2) {
                    proverka = true;
                }
            }
            Object* tile = gemstile2(x, y);
            if (tile && tile->alive() && tile->name == "null2") {
                // The opacity falls from 1 by 0.02 a frame, about 50 frames in all. It is kept per
                // place in gemstile2, so it stays with the tile after a column shift.
                if (auto* im = tile->get<engine::Image>()) im->color = {1, 1, 1, c(x, y)};
                if (c(x, y) > 0) c(x, y) -= 0.02f;
            }
            // Hidden rather than destroyed, so the pointer in gemstile2 stays valid; boardTile
            // then rejects the tile as inactive.
            if (tile && tile->alive() && tile->position().y < -7.0f) tile->setActive(false);
        }
}

// ---- level-end buttons ----

// The level after `level`. A damaged store can hold the largest level there is; it stays there
// rather than overflowing.
int GameScript::nextLevel(int level) { return saturatingAdd(level, 1); }

void GameScript::leaveLevel(const std::string& scene, bool storeProgress) {
    leftLevel_ = true;
    playSound(clicksound);
    if (!storeProgress && passStored_) {
        // Played again: the level just passed, with the coins the store held before the pass
        // (less what the exchange took meanwhile).
        const int exchanged = saturatingAdd(moneyStoredForPass_, -store().getInt("MONEY"));
        store().setInt("LEVEL", levelBeforePass_);
        store().setInt("MONEY", saturatingAdd(moneyBeforePass_, -exchanged));
        store().flush();
    }
    if (storeProgress) {
        store().setInt("MONEY", money);
        level = nextLevel(level);
        store().setInt("LEVEL", level);
        store().flush();
    }
    loadScene(scene);
}

void GameScript::onLeaving() { keepPass(); }

void GameScript::storePassNow() {
    if (!levelpassed || leftLevel_ || passStored_) return;
    levelBeforePass_ = store().getInt("LEVEL");
    moneyBeforePass_ = store().getInt("MONEY");
    keepPass();
    passStored_ = true;
    moneyStoredForPass_ = store().getInt("MONEY");
    device().keepProgress();  // a passed level is progress the system should not clear
}

// Saves a passed level when the scene is left without a button, crediting coins still to come: 120
// in money with 15 to come stores 135. The sum is made in a wider type and capped at the largest
// int. money and level stay unchanged, so a repeated call does not add on top.
void GameScript::keepPass() {
    if (!levelpassed || leftLevel_) return;
    const long long coins = (long long)money + coinsToCome();
    store().setInt("MONEY", int(std::min<long long>(coins, std::numeric_limits<int>::max())));
    store().setInt("LEVEL", nextLevel(level));
    store().flush();
}

// Counts a coin once, as a tile or as a coin on its way: 12 tiles left and 3 uncounted coins give
// 15.
int GameScript::coinsToCome() const {
    if (!levelpassed) return 0;
    int n = 0;
    // The shower turns every tile not yet destroyed into a coin...
    for (Object* tile : gemstile2.raw())
        if (tile && tile->name != "null2") ++n;
    // ...and each coin counts once it reaches the counter.
    for (Object* o : engine().liveObjects())
        if (auto* coin = o->get<MoneyScript>(); coin && !coin->counted()) ++n;
    return n;
}

// Resetting and replaying store nothing, not even through keepPass, so the level and money stored
// before remain.
void GameScript::ButtonReset() { leaveLevel("Game", false); }
void GameScript::DaleeLevelOn() { leaveLevel("Loading", true); }
void GameScript::HoumeLevelOn() { leaveLevel("Houmegame", true); }
void GameScript::ReplayLevelOff() { leaveLevel("Loading", false); }

}  // namespace game
