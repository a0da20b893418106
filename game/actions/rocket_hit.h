#pragma once
// What both rockets do to a board object they touch: a tile kind ("1" to "6") becomes "7" with
// the rocket's picture, and the cells take their tiles' names again, so the "7" tiles along the
// path form one group. Anything else ("0", "7", "8", "9", "null", "null2", other objects) is left
// alone. Returns whether the object was turned.
#include <string>

#include "engine/core/object.h"

namespace game {

class GameScript;

bool rocketHit(engine::Object& other, const std::string& sprite, GameScript* gs);

}  // namespace game
