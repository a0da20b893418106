#pragma once
// One step of a flight towards a marker, shared by every mover of the game (coins, walls, bonus
// cards, prize objects): the mover goes to the point that lies at fraction
// (now − startTime) × speed / journeyLength, at most 1, of the way from where it is to the marker.
// Because each step starts from where the mover already is, the flight eases in towards its end.
#include <algorithm>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace game {

// Marks the start of a journey: the time it began and the distance to cover.
inline void beginJourney(const engine::Object& mover, const engine::Object& marker, float now, float& startTime,
                         float& journeyLength) {
    startTime = now;
    journeyLength = engine::Vec3::distance(mover.position(), marker.position());
}

// Moves `mover` one step towards `marker`. A journey of no length goes straight to its end.
// Returns true when the mover then stands on the marker (within 0.00001 units).
inline bool moveTowardsMarker(engine::Object& mover, const engine::Object& marker, float now, float startTime,
                              float speed, float journeyLength) {
    float f = journeyLength > 0 ? (now - startTime) * speed / journeyLength : 1.0f;
    f = std::min(f, 1.0f);
    const engine::Vec3 target = marker.position();
    mover.setPosition(engine::Vec3::lerp(mover.position(), target, f));
    return (mover.position() - target).sqrMagnitude() < 1e-10f;
}

}  // namespace game
