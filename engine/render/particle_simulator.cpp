// The sprites of a particle burst: thrown out when first shown, then falling until their lifetime ends.
#include "engine/render/particle_simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// splitmix64: small, fast and good enough for sparks.
struct SparkRandom {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return float(next() >> 40) / float(1u << 24); }  // [0, 1)
    float range(float a, float b) { return a + (b - a) * unit(); }
};

}  // namespace

void ParticleSimulator::emit(Particles& p, int objectId) {
    if (p.emitted) return;
    p.emitted = true;
    p.live.clear();
    SparkRandom rng{(std::uint64_t(p.seed) << 32) ^ std::uint64_t(std::uint32_t(objectId)) ^ 0x5157A11Cull};
    int n = std::max(0, p.count);
    p.live.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        Particles::P q;
        // Evenly spread directions with a little jitter look fuller than purely random ones.
        float a = (float(i) + rng.range(-0.4f, 0.4f)) / float(n) * 6.2831853f;
        float speed = rng.range(std::min(p.speedMin, p.speedMax), std::max(p.speedMin, p.speedMax));
        q.vel = Vec2{std::cos(a), std::sin(a)} * speed;
        q.angle = rng.range(0, 360);
        q.spin = rng.range(-360, 360);
        p.live.push_back(q);
    }
}

void ParticleSimulator::step(Particles& p, float dt) {
    if (dt <= 0) return;
    for (auto& q : p.live) {
        q.age += dt;
        q.vel.y += p.gravity * dt;
        q.pos = q.pos + q.vel * dt;
        q.angle += q.spin * dt;
    }
    p.live.erase(std::remove_if(p.live.begin(), p.live.end(), [&](const Particles::P& q) { return q.age >= p.lifetime; }),
                 p.live.end());
}

float ParticleSimulator::progress(const Particles& p, const Particles::P& q) {
    if (p.lifetime <= 0) return 1;
    return std::clamp(q.age / p.lifetime, 0.0f, 1.0f);
}

}  // namespace engine
