/*
 * Turns a touched tile of kind "1" to "6" into "7" and has GameScript copy the new name to its
 * cell before checking for moves.
 */
#include "game/actions/rocket_hit.h"

#include "engine/core/image.h"
#include "game/board/game_script.h"

namespace game {

bool rocketHit(engine::Object& other, const std::string& sprite, GameScript* gs) {
    const std::string& n = other.name;
    if (n.size() != 1 || n[0] < '1' || n[0] > '6') return false;
    other.name = "7";
    if (auto* im = other.get<engine::Image>()) im->sprite = sprite;
    if (gs) {
        gs->GemsPro();
        gs->rr = 0;
        gs->proverka = true;
    }
    return true;
}

}  // namespace game
