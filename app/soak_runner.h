#pragma once
// The random-input soak:
//
//   quellivox --headless --soak EVENTS [--seed N] [--repro FILE]
//
// From the first scene on, with a random purse of 0 to 3000 coins stored, it sends EVENTS random
// events: presses on the visible buttons (any
// active picture under which a Button or a pointer-taking behaviour waits, where a press there
// reaches it), presses on the board cells when the scene has a board (mostly on groups), taps
// anywhere, drags, presses with two fingers down, the back key, jumps of the device clock and
// waits, and in the level scene group presses followed, while the tiles fall, by a booster used
// on the board (a rocket launched, the six-gem piece or a kind token dropped, the hammer swung).
// It follows whatever scene the game goes to, and starts again at the first scene when a
// scene holds it too long, offers nothing to press, or the game asks to quit.
//
// After every frame it checks the invariants of SoakChecks. Every event is first written, as
// driver commands, to the reproduction script; on a failure the soak prints the seed, the event
// and what failed, and the script (with its command line in its first lines) replays the run up
// to that point. A run that ends well removes the script.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "app/behaviour_fields.h"
#include "engine/runtime/runtime.h"

namespace app {

// What must hold after every frame, whatever the input:
// - when a board (a GameScript) exists, every cell and tile name is one of the board's names (a
//   tile the hammer's blow touched may be "8" until the blow's name repair has run, or in the
//   coin shower until it turns into a coin);
// - after every fall settles (nothing of the turn or of column closing pending, no cell name
//   still to fall, every tile still, the same names and places for a few frames in a row, and
//   the game not held still under a video card), every cell named with a kind has exactly one live tile
//   lying on it, of its name (but while the hammer's name repair is pending), and an empty or
//   dead cell has none;
// - the stored stocks "quantity0".."quantity4" and "MONEY", and the level's coin balance, are
//   never negative;
// - there is at most one home music "fonmusichoume" and at most one kept "clicksound";
// - every save of the store reads back as a store.
class SoakChecks {
public:
    explicit SoakChecks(engine::Runtime& rt);
    ~SoakChecks();
    SoakChecks(const SoakChecks&) = delete;
    SoakChecks& operator=(const SoakChecks&) = delete;

    // "" when everything holds, else what failed.
    std::string afterFrame();

private:
    engine::Runtime& rt_;
    std::string saveFailure_;
    FieldProbe boardProbe_;  // the board's controller, probed once a scene
    FieldProbe hammerProbe_;
    static constexpr int kQuietFrames = 5;
    int quietFrames_ = 0;  // frames in a row in which the board was at rest and looked the same
    std::size_t lastLook_ = 0;
    long long probedScene_ = -1;
};

struct SoakOptions {
    long long events = 0;
    std::uint64_t seed = 1;
    std::string repro;  // "" = soak-<seed>.txt in the current folder
    engine::RuntimeOptions runtime;
};

// 0 when every event ran and every check held; 1 on a failure (reported on err).
int runSoak(const SoakOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
