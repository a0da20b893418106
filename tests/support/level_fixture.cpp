/*
 * Drives the "Game" scene through the harness and gives tests typed access to its scripts and its
 * 10 by 10 board. The script accessors search the engine on every call, and the cell and tile
 * helpers go through gs(), so the scene must be loaded before any of them is used. Row y = 9 is
 * the top one, which is why text rows and y run in opposite directions.
 */
#include "tests/support/level_fixture.h"

#include <sstream>
#include <stdexcept>

#include "engine/core/area.h"
#include "game/actions/choice_script.h"
#include "game/actions/new_stena_script.h"
#include "game/board/game_script.h"
#include "game/board/levels_script.h"
#include "game/board/score_script.h"
#include "game/level_panels/panel_script.h"

namespace qvtest {

namespace {
// Turns a failed lookup into an exception that names the script, so callers can use the reference
// without a null check.
template <class T>
T& need(engine::Engine& e, const char* what) {
    T* t = e.findOfType<T>();
    if (!t) throw std::runtime_error(std::string("the level scene has no ") + what);
    return *t;
}
}  // namespace

// With doLoad false no scene is loaded yet, so a test can still change the store through h and
// then call load() itself.
LevelFixture::LevelFixture(HarnessOptions options, bool doLoad) : h(std::move(options)) {
    if (doLoad) load();
}

void LevelFixture::load() { h.loadScene("Game"); }

void LevelFixture::untilPlayable(int maxFrames) {
    // All three flags must hold in the same frame. At the default 60 frames a second, the default
    // limit of 1500 frames is 25 seconds of game time.
    bool ok = until([&] { return gs().zstop && ps().clickbool && !ps().startgamebool; }, maxFrames);
    if (!ok) throw std::runtime_error("the level never opened for play");
}

game::GameScript& LevelFixture::gs() { return need<game::GameScript>(h.engine(), "GameScript"); }
game::ScoreScript& LevelFixture::ss() { return need<game::ScoreScript>(h.engine(), "ScoreScript"); }
game::PanelScript& LevelFixture::ps() { return need<game::PanelScript>(h.engine(), "PanelScript"); }
game::LevelsScript& LevelFixture::ls() { return need<game::LevelsScript>(h.engine(), "LevelsScript"); }
game::NewStenaScript& LevelFixture::nss() { return need<game::NewStenaScript>(h.engine(), "NewStenaScript"); }
game::ChoiceScript& LevelFixture::cs() { return need<game::ChoiceScript>(h.engine(), "ChoiceScript"); }

engine::Object* LevelFixture::cell(int x, int y) { return gs().gemstile(x, y); }
engine::Object* LevelFixture::tile(int x, int y) { return gs().gemstile2(x, y); }
std::string LevelFixture::name(int x, int y) { return cell(x, y)->name; }

std::vector<std::string> LevelFixture::board() {
    std::vector<std::string> rows;
    for (int y = 9; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 10; ++x) row += (x ? " " : "") + name(x, y);
        rows.push_back(row);
    }
    return rows;
}

void LevelFixture::setBoard(const std::vector<std::string>& rowsTopFirst) {
    if (rowsTopFirst.size() != 10) throw std::invalid_argument("setBoard needs 10 rows");
    for (int r = 0; r < 10; ++r) {
        std::istringstream in(rowsTopFirst[size_t(r)]);
        // Row 0 fills y = 9 and row 9 fills y = 0. Names are applied as they are read, so a short
        // row throws after earlier cells have already changed; names past the tenth are ignored.
        int y = 9 - r;
        for (int x = 0; x < 10; ++x) {
            std::string n;
            if (!(in >> n)) throw std::invalid_argument("setBoard: row " + std::to_string(r) + " is short");
            cell(x, y)->name = n;
            engine::Object* t = tile(x, y);
            // The cell keeps the name "9" while its tile becomes "null2", loses its areas and is
            // deactivated.
            if (n == "9") {
                t->name = "null2";
                for (auto* a : t->getAll<engine::Area>()) a->enabled = false;
                engine::Vec3 p = t->position();
                t->setPosition({p.x, -20.0f, p.z});  // far below the board, as a fallen tile
                t->setActive(false);
            } else {
                t->name = n;
            }
        }
    }
}

// The pointer stays down afterwards; the test ends the gesture with h.up(), for instance after an
// h.move().
void LevelFixture::pressDown(int x, int y) {
    engine::Vec3 p = cell(x, y)->position();
    h.down(p.x, p.y);
}

void LevelFixture::pressCell(int x, int y) {
    engine::Vec3 p = cell(x, y)->position();
    h.down(p.x, p.y);
    h.up(p.x, p.y);
}

}  // namespace qvtest
