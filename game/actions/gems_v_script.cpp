// gems_v: the six-gem piece (an inherited name; see docs/glossary.md).
#include "game/actions/gems_v_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "game/board/game_script.h"

namespace game {

QV_BEHAVIOUR(GemsVScript);

void GemsVScript::describe(engine::Fields& f) { f.ref("gs", gs); }

void GemsVScript::start() { gs = findOfType<GameScript>(); }

void GemsVScript::onTriggerEnter(engine::Object& other) {
    const std::string& n = other.name;
    // Worked out before the rename, because n refers to other.name itself. "6" is left out, so a
    // tile already turned is not handled again.
    bool kind = n.size() == 1 && ((n[0] >= '1' && n[0] <= '5') || n[0] == '7');
    if (!kind) return;
    other.name = "6";
    auto* own = object()->get<engine::Image>();
    if (auto* im = other.get<engine::Image>(); im && own) im->sprite = own->sprite;
    if (!gs) gs = findOfType<GameScript>();
    if (gs) {
        // The cells take the new name from their tiles first; the moves check asked for next reads
        // cell names only.
        gs->GemsPro();
        gs->proverka = true;
        gs->rr = 0;
    }
    destroy(object(), 0.05f);
}

}  // namespace game
