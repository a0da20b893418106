#pragma once
#include <cstdint>

namespace engine {

// One seedable generator for the run. Integer ranges are half-open, real ranges closed.
class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }
    // An integer in [lo, hi); lo when hi <= lo.
    int range(int lo, int hi);
    // A real in [lo, hi], both ends included.
    float range(float lo, float hi);
    uint32_t next();

private:
    uint64_t seed_ = 1;
    uint64_t s_[2] = {1, 2};
};

}  // namespace engine
