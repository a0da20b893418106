#pragma once
// The parts the synthesiser makes sounds of: the sine table, band-limited steps, saturation,
// noise, the state-variable filter, the partials of a periodic wave. Shared with nothing else:
// inline here so that a note's loops see through them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/audio/synth_local.h"

namespace engine::synth {

constexpr int kTableSize = 4096;

struct SineTable {
    std::array<float, kTableSize + 1> v{};
    SineTable() {
        for (int i = 0; i <= kTableSize; ++i) v[i] = static_cast<float>(std::sin(2.0 * kPi * i / kTableSize));
    }
};

inline const SineTable& sineTable() {
    static const SineTable table;
    return table;
}

// phase in [0, 1)
inline float sine01(const SineTable& t, double phase) {
    const double x = phase * kTableSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return t.v[i] + (t.v[i + 1] - t.v[i]) * f;
}

// Sample counts to reals through a signed type: unsigned 64-bit conversions are slow on x86.
inline double toReal(std::uint64_t x) { return static_cast<double>(static_cast<std::int64_t>(x)); }

// Band-limited step correction for the jumps of square and saw.
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A cheap smooth saturation curve, close to tanh.
inline double softClip(double x) {
    if (x > 3.0) return 1.0;
    if (x < -3.0) return -1.0;
    const double x2 = x * x;
    return x * (27.0 + x2) / (27.0 + 9.0 * x2);
}

struct Rng {
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return toReal(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return uniform() * 2.0 - 1.0; }
};

// Trapezoidal state-variable filter.
struct Svf {
    double k = 1.414, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
    void set(double hz, double q) {
        hz = std::min(hz, kRate * 0.49);
        const double g = std::tan(kPi * hz / kRate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    template <Mode M>
    double run(double v0) {
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        if constexpr (M == Mode::Low) return v2;
        else if constexpr (M == Mode::Band) return v1;
        else return v0 - k * v1 - v2;
    }
    // Filters s[0 .. n) in place, with the state in locals (s may alias it for the compiler).
    template <Mode M>
    void process(double* s, std::size_t n) {
        Svf f = *this;
        for (std::size_t i = 0; i < n; ++i) s[i] = f.run<M>(s[i]);
        ic1 = f.ic1;
        ic2 = f.ic2;
    }
};

constexpr int kFilterStride = 32;  // samples between cut-off updates of a sweep

constexpr std::size_t kBlock = 256;  // samples rendered per pass through a note's stages

// One partial of a periodic wave. A steady sine runs as four interleaved rotation recurrences
// (independent chains keep the CPU busy); everything else steps a phase.
struct Partial {
    double ratio = 1, gain = 1;
    double p = 0;
    double a[4] = {}, b[4] = {};
    double c4 = 0;

    void startSteadySine(double inc) {
        const double w = 2.0 * kPi * std::min(inc * ratio, 0.49);
        c4 = 2.0 * std::cos(4.0 * w);
        for (int j = 0; j < 4; ++j) {
            a[j] = std::sin(j * w);
            b[j] = std::sin((j - 4) * w);
        }
    }

    // count is a multiple of 4 except in the last block, which ends the note.
    void steadySine(double* s, std::size_t count) {
        // Local copies: s may alias the members as far as the compiler knows.
        double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        double b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
        const double c = c4, g = gain;
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            s[i] += g * a0;
            s[i + 1] += g * a1;
            s[i + 2] += g * a2;
            s[i + 3] += g * a3;
            const double n0 = c * a0 - b0, n1 = c * a1 - b1, n2 = c * a2 - b2, n3 = c * a3 - b3;
            b0 = a0; b1 = a1; b2 = a2; b3 = a3;
            a0 = n0; a1 = n1; a2 = n2; a3 = n3;
        }
        const double rest[4] = {a0, a1, a2, a3};
        for (int j = 0; i < count; ++i, ++j) s[i] += g * rest[j];
        a[0] = a0; a[1] = a1; a[2] = a2; a[3] = a3;
        b[0] = b0; b[1] = b1; b[2] = b2; b[3] = b3;
    }

    template <Wave W>
    void run(double* s, std::size_t count, const double* inc, double inc0, double duty, const SineTable& table) {
        const double top = 0.49, r = ratio, g = gain;
        double p = this->p;
        for (std::size_t i = 0; i < count; ++i) {
            const double dt = std::min((inc ? inc[i] : inc0) * r, top);
            p += dt;
            if (p >= 1.0) p -= 1.0;
            double o;
            if constexpr (W == Wave::Sine) {
                o = sine01(table, p);
            } else if constexpr (W == Wave::Triangle) {
                o = 4.0 * std::fabs(p - 0.5) - 1.0;
            } else if constexpr (W == Wave::Saw) {
                o = 2.0 * p - 1.0 - (dt > 0 ? polyBlep(p, dt) : 0.0);
            } else {
                o = p < duty ? 1.0 : -1.0;
                if (dt > 0) {
                    double q = p + 1.0 - duty;
                    if (q >= 1.0) q -= 1.0;
                    o += polyBlep(p, dt) - polyBlep(q, dt);
                }
            }
            s[i] += g * o;
        }
        this->p = p;
    }
};

struct Filter {
    const FilterSpec* chosen = nullptr;
    Mode mode = Mode::Low;
    Svf svf;
    double ratio = 0, durSamples = 1;
    bool sweep = false;

    void start(const FilterSpec& fs, Mode m, double durSeconds) {
        chosen = &fs;
        mode = m;
        svf.set(fs.from, fs.q);
        sweep = fs.to != fs.from;
        ratio = std::log(fs.to / fs.from);
        durSamples = std::max(1.0, durSeconds * kRate);
    }

    template <Mode M>
    void runMode(double* s, std::size_t i0, std::size_t count) {
        if (!sweep) {
            svf.process<M>(s, count);
            return;
        }
        // kBlock is a multiple of the stride, so updates fall on the same samples in every block.
        for (std::size_t k0 = 0; k0 < count; k0 += kFilterStride) {
            const double x = std::min(1.0, toReal(i0 + k0) / durSamples);
            svf.set(chosen->from * std::exp(ratio * x), chosen->q);
            svf.process<M>(s + k0, std::min(count, k0 + kFilterStride) - k0);
        }
    }

    void run(double* s, std::size_t i0, std::size_t count) {
        switch (mode) {
            case Mode::Low: runMode<Mode::Low>(s, i0, count); break;
            case Mode::High: runMode<Mode::High>(s, i0, count); break;
            case Mode::Band: runMode<Mode::Band>(s, i0, count); break;
        }
    }
};

}  // namespace engine::synth
