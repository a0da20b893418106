#pragma once
// The closeness test of the board: two points, or two objects' world positions, lie strictly
// within d of each other in x and in y. Drops on tiles, the tile under a cell and the presses on
// the booster bar's icons and buttons all use it.
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace game {

inline bool within(engine::Vec3 a, engine::Vec3 b, float d) {
    return std::fabs(a.x - b.x) < d && std::fabs(a.y - b.y) < d;
}

inline bool within(engine::Vec2 a, const engine::Object* b, float d) {
    return b && within(engine::Vec3{a.x, a.y, 0}, b->position(), d);
}

inline bool within(const engine::Object* a, const engine::Object* b, float d) {
    return a && b && within(a->position(), b->position(), d);
}

}  // namespace game
