#pragma once
// What the bot reads of the level scene: the board as the model sees it (cell names), the score
// and target, and whether the board has settled, play is open or the level has ended. The bot and
// the test of the model against the game read the game through it.
#include <string>

#include "app/behaviour_fields.h"
#include "app/bot/board_model.h"
#include "engine/core/engine.h"
#include "engine/core/grid.h"

namespace app {

class LevelView {
public:
    explicit LevelView(engine::Engine& e);
    // The scene has the board, its panels and its score.
    bool complete() const;

    int target() const { return ls.number("newscore"); }
    int score() const { return ss.number("newscore"); }
    bool playOpen() const { return gs.flag("zstop") && ps.flag("clickbool") && !ps.flag("startgamebool"); }
    bool passedPanel() const { return ps.flag("level_on"); }
    bool failed() const { return ps.flag("level_off") || gs.flag("gameoverbool"); }

    std::string name(int x, int y) const;
    bot::Board board() const;

    // Nothing of a turn, a fall or a column closing is pending, the press gate is open, and every
    // tile lies still over its cell (a tile still moving would miss the destruction of its group).
    bool settled() const;
    // No booster is armed, flying, carried, swinging or open.
    bool boostersIdle(engine::Engine& e) const;

    FieldProbe gs, ps, ss, ls, cs, rocket, rocket2, hammer;
    engine::Grid<engine::Object*>* cells = nullptr;
    engine::Grid<engine::Object*>* tiles = nullptr;

private:
    bool tileAtRestOn(engine::Object* cell) const;
};

}  // namespace app
