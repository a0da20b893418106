#pragma once
// Moves the sprites of a Particles burst: thrown out radially when the burst is first shown,
// then falling under its gravity until their lifetime is over. Uses its own random numbers
// (seeded by the burst's seed and its object's id), so bursts never disturb the game's.
#include "engine/core/particles.h"

namespace engine {

class ParticleSimulator {
public:
    // Fills p.live with p.count particles at the origin (local units), once.
    static void emit(Particles& p, int objectId);
    // Ages and moves every particle by dt seconds; those past their lifetime are removed.
    static void step(Particles& p, float dt);
    // 0 at birth, 1 at the end of the lifetime.
    static float progress(const Particles& p, const Particles::P& q);
};

}  // namespace engine
