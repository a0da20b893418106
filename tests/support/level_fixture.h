#pragma once
// A level scene under test: loads "Game", waits for play to open, and reads and arranges the board.
//
//   LevelFixture lv;                 // new store, level 1
//   lv.untilPlayable();              // start panel gone, jet passed, tiles at rest
//   lv.setBoard({"1 2 1 2 ...", ...});  // optional: a crafted board, top row first
//   lv.pressCell(3, 2);
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace game {
class GameScript;
class ScoreScript;
class PanelScript;
class LevelsScript;
class NewStenaScript;
class ChoiceScript;
}  // namespace game

namespace qvtest {

class LevelFixture {
public:
    explicit LevelFixture(HarnessOptions options = {}, bool load = true);

    Harness h;

    void load();
    // Runs frames until presses are open (the jet has passed and the press gate is open).
    void untilPlayable(int maxFrames = 1500);
    // Runs frames until cond() holds; false when maxFrames ran out first.
    template <class F>
    bool until(F cond, int maxFrames = 1500) {
        for (int i = 0; i < maxFrames; ++i) {
            if (cond()) return true;
            h.frames(1);
        }
        return cond();
    }

    game::GameScript& gs();
    game::ScoreScript& ss();
    game::PanelScript& ps();
    game::LevelsScript& ls();
    game::NewStenaScript& nss();
    game::ChoiceScript& cs();

    engine::Object* cell(int x, int y);
    engine::Object* tile(int x, int y);
    std::string name(int x, int y);
    // The cell names, top row first, columns separated by blanks (for readable failures).
    std::vector<std::string> board();
    // Names cells (and the tiles resting on them) from rows given top row first; "9" empties a
    // cell: its tile is taken off the board.
    void setBoard(const std::vector<std::string>& rowsTopFirst);
    // Pointer down on the cell's centre, one frame, pointer up, one frame.
    void pressCell(int x, int y);
    void pressDown(int x, int y);  // only the down, then one frame
};

}  // namespace qvtest
