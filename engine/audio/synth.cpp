#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

double Clip::seconds() const {
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
}

namespace {

using nlohmann::json;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 30.0;
constexpr double kMaxHz = kRate * 0.45;
constexpr std::size_t kMaxPartials = 16;

// ---------------------------------------------------------------------------------------------
// Errors

struct Ctx {
    const std::string& name;
};

[[noreturn]] void fail(const Ctx& c, const std::string& field, const std::string& what) {
    throw std::runtime_error("sound recipe '" + c.name + "': " + (field.empty() ? "recipe" : field) +
                             ": " + what);
}

std::string join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string fmt(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void requireObject(const Ctx& c, const json& v, const std::string& path) {
    if (!v.is_object()) fail(c, path, "must be an object");
}

void checkKeys(const Ctx& c, const json& obj, const std::string& path,
               std::initializer_list<const char*> allowed) {
    requireObject(c, obj, path);
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* k : allowed) known = known || it.key() == k;
        if (!known) fail(c, join(path, it.key()), "unknown field");
    }
}

double toNumber(const Ctx& c, const json& v, const std::string& path, double lo, double hi) {
    if (!v.is_number()) fail(c, path, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
        fail(c, path, "must be between " + fmt(lo) + " and " + fmt(hi) + " (is " + fmt(d) + ")");
    return d;
}

double number(const Ctx& c, const json& obj, const char* key, const std::string& path, double def,
              double lo, double hi) {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    return toNumber(c, *it, join(path, key), lo, hi);
}

// "A4" = 440 Hz; letters C..B, an optional '#' or 'b', then the octave.
double noteHz(const std::string& s, bool& ok) {
    ok = false;
    if (s.size() < 2) return 0;
    static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = s[0];
    if (letter < 'A' || letter > 'G') return 0;
    int semis = kSemis[letter - 'A'];
    std::size_t i = 1;
    if (s[i] == '#') { ++semis; ++i; }
    else if (s[i] == 'b') { --semis; ++i; }
    if (i >= s.size()) return 0;
    bool negative = false;
    if (s[i] == '-') { negative = true; ++i; }
    if (i >= s.size() || i + 1 < s.size()) return 0;  // one digit of octave
    if (s[i] < '0' || s[i] > '9') return 0;
    const int octave = (negative ? -1 : 1) * (s[i] - '0');
    const int midi = 12 * (octave + 1) + semis;
    ok = true;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void pitches(const Ctx& c, const json& v, const std::string& path, std::vector<double>& out,
             bool allowChord) {
    if (v.is_number()) {
        out.push_back(toNumber(c, v, path, 0.0, kMaxHz));
    } else if (v.is_string()) {
        bool ok = false;
        const double hz = noteHz(v.get<std::string>(), ok);
        if (!ok || hz > kMaxHz) fail(c, path, "'" + v.get<std::string>() + "' is not a note name");
        out.push_back(hz);
    } else if (v.is_array() && allowChord && !v.empty()) {
        for (std::size_t i = 0; i < v.size(); ++i)
            pitches(c, v[i], path + "[" + std::to_string(i) + "]", out, false);
    } else {
        fail(c, path, "must be a frequency in Hz, a note name or a list of them");
    }
}

// ---------------------------------------------------------------------------------------------
// Parsed recipe

enum class Wave { Sine, Square, Triangle, Saw, Noise, Crackle };
enum class Mode { Low, High, Band };

struct Env {
    double a = 0.002, d = 0.0, s = 1.0, r = 0.02;
};

struct FilterSpec {
    bool on = false;
    double from = 1000, to = 1000, q = 0.7071;
};

struct Note {
    double hz, start, dur, gain;
};

struct Layer {
    Wave wave = Wave::Sine;
    std::vector<Note> notes;
    double slide = 0, vibRate = 0, vibDepth = 0, vibDelay = 0;
    double duty = 0.5, gain = 1, drive = 0, density = 100;
    Env env;
    FilterSpec filters[3];  // low, high, band
    std::vector<std::pair<double, double>> partials{{1.0, 1.0}};
    std::uint64_t seed = 1;
};

struct Recipe {
    double seconds = 0;
    bool loop = false;
    bool hasPeak = false;
    double gain = 1, peak = 0;
    bool echo = false;
    double echoDelay = 0, echoFeedback = 0, echoMix = 0;
    std::vector<Layer> layers;
};

FilterSpec parseFilter(const Ctx& c, const json& v, const std::string& path) {
    FilterSpec f;
    f.on = true;
    if (v.is_number()) {
        f.from = f.to = toNumber(c, v, path, 10, 20000);
        return f;
    }
    checkKeys(c, v, path, {"freq", "to", "q"});
    if (!v.contains("freq")) fail(c, join(path, "freq"), "is missing");
    f.from = number(c, v, "freq", path, 1000, 10, 20000);
    f.to = number(c, v, "to", path, f.from, 10, 20000);
    f.q = number(c, v, "q", path, f.q, 0.1, 20);
    return f;
}

Wave parseWave(const Ctx& c, const json& layer, const std::string& path) {
    const std::string p = join(path, "wave");
    auto it = layer.find("wave");
    if (it == layer.end()) fail(c, p, "is missing");
    if (!it->is_string()) fail(c, p, "must be a string");
    const std::string w = it->get<std::string>();
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "triangle") return Wave::Triangle;
    if (w == "saw") return Wave::Saw;
    if (w == "noise") return Wave::Noise;
    if (w == "crackle") return Wave::Crackle;
    fail(c, p, "unknown wave '" + w + "' (sine, square, triangle, saw, noise, crackle)");
}

Layer parseLayer(const Ctx& c, const json& v, const std::string& path, double beat, double lengthBeats,
                 std::size_t index) {
    checkKeys(c, v, path,
              {"wave", "freq", "notes", "start", "dur", "repeat", "slide", "vibrato", "duty", "env",
               "gain", "lowpass", "highpass", "bandpass", "partials", "drive", "density", "seed"});
    Layer L;
    L.wave = parseWave(c, v, path);
    const bool periodic = L.wave != Wave::Noise && L.wave != Wave::Crackle;
    const bool hasFreq = v.contains("freq"), hasNotes = v.contains("notes");
    if (hasFreq && hasNotes) fail(c, join(path, "notes"), "give either freq or notes, not both");
    if (periodic && !hasFreq && !hasNotes) fail(c, join(path, "freq"), "is missing (or give notes)");
    if (hasNotes && v.contains("dur")) fail(c, join(path, "dur"), "only goes with freq");

    const double offset = number(c, v, "start", path, 0, 0, lengthBeats);
    if (hasNotes) {
        const json& ns = v["notes"];
        if (!ns.is_array() || ns.empty()) fail(c, join(path, "notes"), "must be a non-empty list");
        for (std::size_t i = 0; i < ns.size(); ++i) {
            const std::string np = join(path, "notes") + "[" + std::to_string(i) + "]";
            const json& n = ns[i];
            if (!n.is_array() || n.size() < 3 || n.size() > 4)
                fail(c, np, "must be [pitch, start, dur] or [pitch, start, dur, gain]");
            std::vector<double> hz;
            pitches(c, n[0], np + "[0]", hz, true);
            const double start = toNumber(c, n[1], np + "[1]", 0, kMaxSeconds * 100) + offset;
            const double dur = toNumber(c, n[2], np + "[2]", 1e-4, kMaxSeconds * 100);
            const double gain = n.size() == 4 ? toNumber(c, n[3], np + "[3]", 0, 4) : 1.0;
            for (double h : hz) L.notes.push_back({h, start, dur, gain});
        }
    } else {
        std::vector<double> hz;
        if (hasFreq) pitches(c, v["freq"], join(path, "freq"), hz, true);
        else hz.push_back(0.0);
        const double dur = number(c, v, "dur", path, lengthBeats - offset, 1e-4, kMaxSeconds * 100);
        for (double h : hz) L.notes.push_back({h, offset, dur, 1.0});
    }

    if (auto it = v.find("repeat"); it != v.end()) {
        const std::string rp = join(path, "repeat");
        checkKeys(c, *it, rp, {"times", "every"});
        if (!it->contains("times") || !(*it)["times"].is_number_integer())
            fail(c, join(rp, "times"), "must be a whole number");
        if (!it->contains("every")) fail(c, join(rp, "every"), "is missing");
        const int times = static_cast<int>(toNumber(c, (*it)["times"], join(rp, "times"), 1, 256));
        const double every = number(c, *it, "every", rp, 1, 1e-3, kMaxSeconds * 100);
        const std::size_t base = L.notes.size();
        for (int k = 1; k < times; ++k)
            for (std::size_t i = 0; i < base; ++i) {
                Note n = L.notes[i];
                n.start += every * k;
                L.notes.push_back(n);
            }
    }

    for (std::size_t i = 0; i < L.notes.size(); ++i) {
        Note& n = L.notes[i];
        if (n.start >= lengthBeats)
            fail(c, join(path, hasNotes ? "notes" : "start"),
                 "a note starts at " + fmt(n.start) + ", at or after the end (" + fmt(lengthBeats) + ")");
        n.start *= beat;
        n.dur *= beat;
    }

    if (auto it = v.find("env"); it != v.end()) {
        const std::string ep = join(path, "env");
        checkKeys(c, *it, ep, {"a", "d", "s", "r"});
        L.env.a = number(c, *it, "a", ep, L.env.a, 0, kMaxSeconds);
        L.env.d = number(c, *it, "d", ep, L.env.d, 0, kMaxSeconds);
        L.env.s = number(c, *it, "s", ep, L.env.s, 0, 1);
        L.env.r = number(c, *it, "r", ep, L.env.r, 0, kMaxSeconds);
    }
    if (auto it = v.find("vibrato"); it != v.end()) {
        const std::string vp = join(path, "vibrato");
        checkKeys(c, *it, vp, {"rate", "depth", "delay"});
        L.vibRate = number(c, *it, "rate", vp, 5, 0, 50);
        L.vibDepth = number(c, *it, "depth", vp, 0, 0, 2000);
        L.vibDelay = number(c, *it, "delay", vp, 0, 0, kMaxSeconds);
    }
    L.slide = number(c, v, "slide", path, 0, -200000, 200000);
    L.gain = number(c, v, "gain", path, 1, 0, 16);
    L.drive = number(c, v, "drive", path, 0, 0, 50);
    if (v.contains("duty") && L.wave != Wave::Square) fail(c, join(path, "duty"), "only goes with square");
    L.duty = number(c, v, "duty", path, 0.5, 0.05, 0.95);
    if (v.contains("density") && L.wave != Wave::Crackle)
        fail(c, join(path, "density"), "only goes with crackle");
    L.density = number(c, v, "density", path, 100, 1, 20000);
    static constexpr const char* kFilterKeys[3] = {"lowpass", "highpass", "bandpass"};
    for (int f = 0; f < 3; ++f)
        if (auto it = v.find(kFilterKeys[f]); it != v.end())
            L.filters[f] = parseFilter(c, *it, join(path, kFilterKeys[f]));
    if (auto it = v.find("partials"); it != v.end()) {
        const std::string pp = join(path, "partials");
        if (!periodic) fail(c, pp, "only goes with sine, square, triangle or saw");
        if (!it->is_array() || it->empty() || it->size() > kMaxPartials)
            fail(c, pp, "must be a list of 1 to " + std::to_string(kMaxPartials) + " [ratio, gain] pairs");
        L.partials.clear();
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string ip = pp + "[" + std::to_string(i) + "]";
            const json& p = (*it)[i];
            if (!p.is_array() || p.size() != 2) fail(c, ip, "must be [ratio, gain]");
            L.partials.emplace_back(toNumber(c, p[0], ip + "[0]", 0.01, 32), toNumber(c, p[1], ip + "[1]", 0, 4));
        }
    }
    if (auto it = v.find("seed"); it != v.end()) {
        if (!it->is_number_integer()) fail(c, join(path, "seed"), "must be a whole number");
        L.seed = static_cast<std::uint64_t>(it->get<std::int64_t>());
    } else {
        L.seed = 0x5EED0000u + index;
    }
    return L;
}

Recipe parse(const Ctx& c, const json& v) {
    checkKeys(c, v, "", {"about", "length", "bpm", "loop", "gain", "peak", "echo", "layers"});
    Recipe r;
    if (auto it = v.find("about"); it != v.end() && !it->is_string()) fail(c, "about", "must be a string");
    const double bpm = number(c, v, "bpm", "", 0, 20, 400);
    const double beat = v.contains("bpm") ? 60.0 / bpm : 1.0;
    if (!v.contains("length")) fail(c, "length", "is missing");
    const double length = toNumber(c, v["length"], "length", 1e-3, kMaxSeconds / beat);
    r.seconds = length * beat;
    if (r.seconds > kMaxSeconds) fail(c, "length", "longer than " + fmt(kMaxSeconds) + " s");
    if (auto it = v.find("loop"); it != v.end()) {
        if (!it->is_boolean()) fail(c, "loop", "must be true or false");
        r.loop = it->get<bool>();
    }
    if (v.contains("gain") && v.contains("peak")) fail(c, "peak", "give either gain or peak, not both");
    r.gain = number(c, v, "gain", "", 1, 0, 16);
    r.hasPeak = v.contains("peak");
    r.peak = number(c, v, "peak", "", 0.9, 0.01, 0.98);
    if (auto it = v.find("echo"); it != v.end()) {
        checkKeys(c, *it, "echo", {"delay", "feedback", "mix"});
        r.echo = true;
        r.echoDelay = number(c, *it, "delay", "echo", 0.2, 0.005, 2);
        r.echoFeedback = number(c, *it, "feedback", "echo", 0.3, 0, 0.9);
        r.echoMix = number(c, *it, "mix", "echo", 0.3, 0, 1);
    }
    auto it = v.find("layers");
    if (it == v.end()) fail(c, "layers", "is missing");
    if (!it->is_array() || it->empty()) fail(c, "layers", "must be a non-empty list");
    for (std::size_t i = 0; i < it->size(); ++i)
        r.layers.push_back(parseLayer(c, (*it)[i], "layers[" + std::to_string(i) + "]", beat, length, i));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Sound making

constexpr int kTableSize = 4096;

struct SineTable {
    std::array<float, kTableSize + 1> v{};
    SineTable() {
        for (int i = 0; i <= kTableSize; ++i) v[i] = static_cast<float>(std::sin(2.0 * kPi * i / kTableSize));
    }
};

const SineTable& sineTable() {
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

// Renders one note into out[0 .. count), adding.
void renderNote(const Layer& L, const Note& n, std::uint64_t seed, float* out, std::size_t count) {
    static_assert(kBlock % kFilterStride == 0 && kBlock % 4 == 0);
    const SineTable& table = sineTable();
    const double dt = 1.0 / kRate;
    const bool periodic = L.wave != Wave::Noise && L.wave != Wave::Crackle;
    const bool vib = L.vibDepth > 0.0 && L.vibRate > 0.0;
    const bool moving = L.slide != 0.0 || vib;
    const double inc0 = n.hz * dt;

    Partial partials[kMaxPartials];
    const std::size_t np = periodic ? L.partials.size() : 0;
    for (std::size_t k = 0; k < np; ++k) {
        partials[k].ratio = L.partials[k].first;
        partials[k].gain = L.partials[k].second;
        if (L.wave == Wave::Sine && !moving) partials[k].startSteadySine(inc0);
    }
    Filter filters[3];
    int nf = 0;
    static constexpr Mode kModes[3] = {Mode::Low, Mode::High, Mode::Band};
    for (int f = 0; f < 3; ++f)
        if (L.filters[f].on) filters[nf++].start(L.filters[f], kModes[f], n.dur);

    Rng rng(seed);
    double hold = rng.bipolar(), holdPhase = 0.0;
    const double crackleChance = L.density / kRate;
    const double crackleFall = std::exp(-1.0 / (0.004 * kRate));
    double crackleAmp = 0.0;
    double vibS = 0.0, vibC = 1.0;
    const double vibSin = std::sin(2.0 * kPi * L.vibRate * dt), vibCos = std::cos(2.0 * kPi * L.vibRate * dt);

    const Env& e = L.env;
    const double level = n.gain * L.gain;
    const std::size_t gate = std::min(count, static_cast<std::size_t>(std::llround(n.dur * kRate)));
    const std::size_t attack = static_cast<std::size_t>(std::llround(e.a * kRate));
    const double top = e.d > 0 ? 1.0 : e.s;
    const double decayStep = e.d > 0 ? std::exp(-4.6 / (e.d * kRate)) : 0.0;
    const double release = e.r * kRate;
    const std::size_t end =
        std::min(count, gate + (release > 0 ? static_cast<std::size_t>(release) : std::size_t{0}));
    double decay = 1.0, last = top;
    const double driveNorm = L.drive > 0 ? 1.0 / softClip(L.drive) : 0.0;

    double s[kBlock];
    double inc[kBlock];
    for (std::size_t i0 = 0; i0 < end; i0 += kBlock) {
        const std::size_t m = std::min(kBlock, end - i0);

        // Oscillator
        if (L.wave == Wave::Noise) {
            if (n.hz <= 0.0) {
                for (std::size_t i = 0; i < m; ++i) s[i] = rng.bipolar();
            } else {
                for (std::size_t i = 0; i < m; ++i) {
                    holdPhase += std::clamp(n.hz + L.slide * (toReal(i0 + i) * dt), 1.0, static_cast<double>(kRate)) * dt;
                    if (holdPhase >= 1.0) {
                        holdPhase -= std::floor(holdPhase);
                        hold = rng.bipolar();
                    }
                    s[i] = hold;
                }
            }
        } else if (L.wave == Wave::Crackle) {
            for (std::size_t i = 0; i < m; ++i) {
                if (rng.uniform() < crackleChance) crackleAmp = 0.35 + 0.65 * rng.uniform();
                s[i] = crackleAmp * rng.bipolar();
                crackleAmp *= crackleFall;
            }
        } else {
            std::fill(s, s + m, 0.0);
            if (moving) {
                for (std::size_t i = 0; i < m; ++i) {
                    const double t = toReal(i0 + i) * dt;
                    double f = n.hz + L.slide * t;
                    if (vib && t >= L.vibDelay) {
                        // vibrato as a rotating unit vector: two multiplies a sample
                        f += L.vibDepth * std::min(1.0, (t - L.vibDelay) * 5.0) * vibS;
                        const double c = vibC * vibCos - vibS * vibSin;
                        vibS = vibS * vibCos + vibC * vibSin;
                        vibC = c;
                    }
                    inc[i] = std::clamp(f, 0.0, kMaxHz) * dt;
                }
            }
            const double* incs = moving ? inc : nullptr;
            for (std::size_t k = 0; k < np; ++k) {
                Partial& P = partials[k];
                switch (L.wave) {
                    case Wave::Sine:
                        if (moving) P.run<Wave::Sine>(s, m, incs, inc0, L.duty, table);
                        else P.steadySine(s, m);
                        break;
                    case Wave::Triangle: P.run<Wave::Triangle>(s, m, incs, inc0, L.duty, table); break;
                    case Wave::Saw: P.run<Wave::Saw>(s, m, incs, inc0, L.duty, table); break;
                    default: P.run<Wave::Square>(s, m, incs, inc0, L.duty, table); break;
                }
            }
        }

        for (int f = 0; f < nf; ++f) filters[f].run(s, i0, m);

        // Envelope: attack, decay towards sustain, sustain, then release after the note's end.
        for (std::size_t i = 0; i < m;) {
            const std::size_t j = i0 + i;
            if (j < gate && j < attack) {
                const std::size_t stop = std::min(m, std::min(gate, attack) - i0);
                const double per = top / toReal(attack);
                for (; i < stop; ++i) {
                    last = per * toReal(i0 + i + 1);
                    s[i] *= last * level;
                }
            } else if (j < gate) {
                const std::size_t stop = std::min(m, gate - i0);
                if (e.d > 0) {
                    for (; i < stop; ++i) {
                        last = e.s + (1.0 - e.s) * decay;
                        decay *= decayStep;
                        s[i] *= last * level;
                    }
                } else {
                    last = e.s;
                    for (; i < stop; ++i) s[i] *= last * level;
                }
            } else {
                const double per = 1.0 / release;
                for (; i < m; ++i) {
                    const double x = 1.0 - toReal(i0 + i - gate) * per;
                    s[i] *= last * x * x * level;
                }
            }
        }
        if (L.drive > 0)
            for (std::size_t i = 0; i < m; ++i) s[i] = softClip(L.drive * s[i]) * driveNorm;
        float* o = out + i0;
        for (std::size_t i = 0; i < m; ++i) o[i] += static_cast<float>(s[i]);
    }
}

}  // namespace

namespace {
std::size_t sampleCount(const Recipe& r) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(r.seconds * kRate)));
}
}  // namespace

double recipeSeconds(const nlohmann::json& recipe, const std::string& name) {
    const Ctx c{name};
    if (!recipe.is_object()) fail(c, "", "must be an object");
    return static_cast<double>(sampleCount(parse(c, recipe))) / kRate;
}

ClipLayout recipeLayout(const nlohmann::json& recipe, const std::string& name) {
    const Ctx c{name};
    if (!recipe.is_object()) fail(c, "", "must be an object");
    return {kRate, sampleCount(parse(c, recipe))};
}

Clip synthesize(const nlohmann::json& recipe, const std::string& name) {
    const Ctx c{name};
    if (!recipe.is_object()) fail(c, "", "must be an object");
    const Recipe r = parse(c, recipe);

    const std::size_t n = sampleCount(r);

    // A loop renders what rings past its end too, then folds it onto the start.
    std::size_t total = n;
    if (r.loop) {
        double end = r.seconds;
        for (const Layer& L : r.layers)
            for (const Note& note : L.notes) end = std::max(end, note.start + note.dur + L.env.r);
        if (r.echo) {
            const double repeats =
                r.echoFeedback > 0 ? std::ceil(std::log(1e-3) / std::log(r.echoFeedback)) : 1.0;
            end += r.echoDelay * repeats;
        }
        total = static_cast<std::size_t>(std::ceil(end * kRate)) + 1;
    }

    std::vector<float> mix(total, 0.0f);
    struct Rendered {
        const Note* note;
        std::size_t count;
        std::vector<float> samples;
    };
    for (const Layer& L : r.layers) {
        // A note played again with the same pitch, length and level sounds the same (noise
        // included, like a drum machine's sample), so it is rendered once and copied after.
        std::vector<Rendered> rendered;
        auto spanOf = [&](const Note& note) {
            const std::size_t start = static_cast<std::size_t>(std::llround(note.start * kRate));
            const std::size_t span = static_cast<std::size_t>(std::ceil((note.dur + L.env.r) * kRate)) + 1;
            return start >= total ? std::size_t{0} : std::min(span, total - start);
        };
        auto playedAgain = [&](std::size_t i, std::size_t count) {
            const Note& note = L.notes[i];
            for (std::size_t k = i + 1; k < L.notes.size(); ++k) {
                const Note& later = L.notes[k];
                if (later.hz == note.hz && later.dur == note.dur && later.gain == note.gain &&
                    spanOf(later) == count)
                    return true;
            }
            return false;
        };
        for (std::size_t i = 0; i < L.notes.size(); ++i) {
            const Note& note = L.notes[i];
            const std::size_t start = static_cast<std::size_t>(std::llround(note.start * kRate));
            const std::size_t count = spanOf(note);
            if (count == 0) continue;
            const Rendered* same = nullptr;
            for (const Rendered& done : rendered)
                if (done.count == count && done.note->hz == note.hz && done.note->dur == note.dur &&
                    done.note->gain == note.gain)
                    same = &done;
            if (!same && !playedAgain(i, count)) {
                renderNote(L, note, L.seed * 1000003u + i, mix.data() + start, count);
                continue;
            }
            if (!same) {
                rendered.push_back({&note, count, std::vector<float>(count, 0.0f)});
                renderNote(L, note, L.seed * 1000003u + i, rendered.back().samples.data(), count);
                same = &rendered.back();
            }
            float* out = mix.data() + start;
            const float* in = same->samples.data();
            for (std::size_t k = 0; k < count; ++k) out[k] += in[k];
        }
    }

    if (r.echo) {
        const std::size_t d = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(r.echoDelay * kRate)));
        std::vector<float> echoes(total, 0.0f);
        const float fb = static_cast<float>(r.echoFeedback);
        for (std::size_t i = d; i < total; ++i) echoes[i] = mix[i - d] + fb * echoes[i - d];
        const float m = static_cast<float>(r.echoMix);
        for (std::size_t i = 0; i < total; ++i) mix[i] += m * echoes[i];
    }

    if (r.loop) {
        for (std::size_t i = n; i < total; ++i) mix[i % n] += mix[i];
    }
    mix.resize(n);

    float gain = static_cast<float>(r.gain);
    if (r.hasPeak) {
        float top = 0.0f;
        for (float x : mix) top = std::max(top, std::fabs(x));
        gain = top > 0.0f ? static_cast<float>(r.peak) / top : 1.0f;
    }

    Clip clip;
    clip.name = name;
    clip.sampleRate = kRate;
    clip.samples.resize(n);
    // A one-shot that is cut off by its length ends with a short fade instead of a click.
    const std::size_t fade = r.loop ? 0 : std::min<std::size_t>(n, kRate / 200);
    for (std::size_t i = 0; i < n; ++i) {
        float x = mix[i] * gain;
        if (i + fade >= n && fade > 0) x *= static_cast<float>(n - i) / static_cast<float>(fade + 1);
        x = std::clamp(x, -1.0f, 1.0f);
        clip.samples[i] = static_cast<int16_t>(x * 32767.0f + (x >= 0.0f ? 0.5f : -0.5f));
    }
    return clip;
}

std::vector<Clip> synthesizeAll(const nlohmann::json& book) {
    if (!book.is_object()) throw std::runtime_error("sound recipes: the book must be an object of name: recipe");
    struct Job {
        std::string name;
        const json* recipe;
        std::size_t index;
    };
    std::vector<Job> jobs;
    for (auto it = book.begin(); it != book.end(); ++it) jobs.push_back({it.key(), &it.value(), jobs.size()});
    // The long loops first, so that the short effects fill the other threads meanwhile.
    std::stable_partition(jobs.begin(), jobs.end(), [](const Job& job) {
        if (!job.recipe->is_object()) return false;
        auto loop = job.recipe->find("loop");
        return loop != job.recipe->end() && loop->is_boolean() && loop->get<bool>();
    });

    // Recipes are independent: spread them over a few threads (the music loops dominate).
    std::vector<Clip> clips(jobs.size());
    std::vector<std::exception_ptr> errors(jobs.size());
    std::atomic<std::size_t> nextJob{0};
    auto work = [&] {
        for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            try {
                clips[jobs[i].index] = synthesize(*jobs[i].recipe, jobs[i].name);
            } catch (...) {
                errors[jobs[i].index] = std::current_exception();
            }
        }
    };
    const std::size_t threads =
        std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return clips;
}

}  // namespace engine
