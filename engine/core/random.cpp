// The run's one seedable generator: integer ranges half-open, real ranges closed.
#include "engine/core/random.h"

namespace engine {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::setSeed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    s_[0] = splitmix(x);
    s_[1] = splitmix(x);
    if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
}

uint32_t Random::next() {
    // xoroshiro128+
    uint64_t s0 = s_[0], s1 = s_[1];
    uint64_t r = s0 + s1;
    s1 ^= s0;
    s_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    s_[1] = (s1 << 37) | (s1 >> 27);
    return uint32_t(r >> 32);
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t v;
    do v = next();
    while (v >= limit);
    return int(int64_t(lo) + int64_t(v % span));
}

float Random::range(float lo, float hi) {
    // 24 bits over [0, 2^24 - 1] divided by 2^24 - 1 reaches both ends.
    float t = float(next() >> 8) / float((1u << 24) - 1);
    return lo + (hi - lo) * t;
}

}  // namespace engine
