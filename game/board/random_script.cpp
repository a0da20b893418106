#include "game/board/random_script.h"

#include "engine/core/behaviour_registry.h"
#include "game/board/level_table.h"

namespace game {

QV_BEHAVIOUR(RandomScript);

void RandomScript::describe(engine::Fields& f) {
    f.field("randomlevel", randomlevel);
    f.field("c", c);
    f.field("text", text);
}

void RandomScript::start() {
    int drawn = 0;
    std::string line = randomLevelLine([&](int lo, int hi) {
        int v = random().range(lo, hi);
        // The first two draws are the walls and the target; the rest are the cells.
        if (drawn >= 2 && drawn - 2 < 100) {
            size_t i = size_t(drawn - 2);
            randomlevel[i] = v;
            c[i] = std::to_string(v);
            text = "," + c[i] + text;
        }
        ++drawn;
        return v;
    });
    log(line);
}

}  // namespace game
