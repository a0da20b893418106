// Sound recipes read from JSON and checked: fields, ranges, note names, beats into seconds.
#include "engine/audio/synth_local.h"

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace engine::synth {

namespace {

using nlohmann::json;

// Walks a JSON value and fills a Recipe with its Layers, stopping at the first bad value through
// fail, which the code relies on not to return. parse works out the seconds per beat and the
// length, then hands both to parseLayer for each entry of the layer list. Note times stay in beats
// until the notes, repeats included, have been checked against the length, and only then become
// seconds. A path such as layers[0].notes[2][1] grows as it is passed down the calls, so an error
// message names the exact spot. Nothing is kept between calls.
std::string join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// std::to_string writes six decimals, so 0.0001 arrives as "0.000100" and leaves as "0.0001". The
// point stops the stripping before it reaches whole digits: 20000 becomes "20000." and then
// "20000".
std::string fmt(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void requireObject(const Ctx& c, const json& v, const std::string& path) {
    if (!v.is_object()) fail(c, path, "must be an object");
}

// Refuses misspelt fields, which would otherwise be ignored and silently leave a default in place.
// It also proves that obj is an object, so callers can look up keys afterwards without checking
// again.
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
    // NaN compares false with both bounds, so it needs the separate isfinite test. Both bounds are
    // themselves allowed.
    if (!std::isfinite(d) || d < lo || d > hi)
        fail(c, path, "must be between " + fmt(lo) + " and " + fmt(hi) + " (is " + fmt(d) + ")");
    return d;
}

// A missing key gives def without any range check, so def may lie outside lo to hi, as the tempo's
// 0 does. A key that is present must be a number in range, and null is refused like any other
// wrong type.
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
    // A letter and accidental alone, such as "A#", end here before the octave is read.
    if (i >= s.size()) return 0;
    bool negative = false;
    if (s[i] == '-') { negative = true; ++i; }
    // Exactly one character must be left, so "A10" and "C-" are both refused.
    if (i >= s.size() || i + 1 < s.size()) return 0;  // one digit of octave
    if (s[i] < '0' || s[i] > '9') return 0;
    const int octave = (negative ? -1 : 1) * (s[i] - '0');
    const int midi = 12 * (octave + 1) + semis;
    ok = true;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Appends to out, one entry for a single pitch or one for each member of a chord. Members are read
// with allowChord false, so a list within a list is refused, as is an empty list.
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

FilterSpec parseFilter(const Ctx& c, const json& v, const std::string& path) {
    FilterSpec f;
    f.on = true;
    if (v.is_number()) {
        // A bare number is a filter that stays at one frequency, with q left at its default.
        f.from = f.to = toNumber(c, v, path, 10, 20000);
        return f;
    }
    checkKeys(c, v, path, {"freq", "to", "q"});
    if (!v.contains("freq")) fail(c, join(path, "freq"), "is missing");
    f.from = number(c, v, "freq", path, 1000, 10, 20000);
    // Without "to" the end equals the start: {"freq": 400} gives 400 for both.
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
    // The function ends without a return, which holds only because fail does not come back.
    fail(c, p, "unknown wave '" + w + "' (sine, square, triangle, saw, noise, crackle)");
}

// beat is the number of seconds in a beat, and lengthBeats is the recipe's length before that
// factor is applied. index is the layer's position in the list and serves only for the default
// seed.
Layer parseLayer(const Ctx& c, const json& v, const std::string& path, double beat, double lengthBeats,
                 std::size_t index) {
    checkKeys(c, v, path,
              {"wave", "freq", "notes", "start", "dur", "repeat", "slide", "vibrato", "duty", "env",
               "gain", "lowpass", "highpass", "bandpass", "partials", "drive", "density", "seed"});
    Layer L;
    L.wave = parseWave(c, v, path);
    // Noise and crackle need no pitch, so for them both freq and notes may be left out, and
    // partials are refused.
    const bool periodic = L.wave != Wave::Noise && L.wave != Wave::Crackle;
    const bool hasFreq = v.contains("freq"), hasNotes = v.contains("notes");
    if (hasFreq && hasNotes) fail(c, join(path, "notes"), "give either freq or notes, not both");
    if (periodic && !hasFreq && !hasNotes) fail(c, join(path, "freq"), "is missing (or give notes)");
    if (hasNotes && v.contains("dur")) fail(c, join(path, "dur"), "only goes with freq");

    // The upper bound lets start equal the length, but the check on the finished notes below then
    // refuses it.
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
            // The layer's start shifts its whole note list: with start 1, a note written at 2
            // begins at beat 3.
            const double start = toNumber(c, n[1], np + "[1]", 0, kMaxSeconds * 100) + offset;
            const double dur = toNumber(c, n[2], np + "[2]", 1e-4, kMaxSeconds * 100);
            const double gain = n.size() == 4 ? toNumber(c, n[3], np + "[3]", 0, 4) : 1.0;
            // A chord becomes separate notes that share start, duration and gain.
            for (double h : hz) L.notes.push_back({h, start, dur, gain});
        }
    } else {
        std::vector<double> hz;
        if (hasFreq) pitches(c, v["freq"], join(path, "freq"), hz, true);
        else hz.push_back(0.0);
        // Without dur the note lasts from its start to the end of the recipe.
        const double dur = number(c, v, "dur", path, lengthBeats - offset, 1e-4, kMaxSeconds * 100);
        for (double h : hz) L.notes.push_back({h, offset, dur, 1.0});
    }

    if (auto it = v.find("repeat"); it != v.end()) {
        const std::string rp = join(path, "repeat");
        checkKeys(c, *it, rp, {"times", "every"});
        // The type is tested first because toNumber would accept 2.5 and the cast would then cut
        // it to 2.
        if (!it->contains("times") || !(*it)["times"].is_number_integer())
            fail(c, join(rp, "times"), "must be a whole number");
        if (!it->contains("every")) fail(c, join(rp, "every"), "is missing");
        const int times = static_cast<int>(toNumber(c, (*it)["times"], join(rp, "times"), 1, 256));
        const double every = number(c, *it, "every", rp, 1, 1e-3, kMaxSeconds * 100);
        // The count is taken before copies are added, so only the original notes are repeated.
        // times includes the original: notes at 0 and 1 with times 3 and every 2 gain copies at 2,
        // 3, 4 and 5.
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
        // Checked while still in beats, after repeating, so a repeat that runs past the end is an
        // error too. Only the start is checked; a note's duration may reach beyond the length.
        if (n.start >= lengthBeats)
            fail(c, join(path, hasNotes ? "notes" : "start"),
                 "a note starts at " + fmt(n.start) + ", at or after the end (" + fmt(lengthBeats) + ")");
        // At 120 bpm beat is 0.5, so a note at beat 3 starts at 1.5 seconds.
        n.start *= beat;
        n.dur *= beat;
    }

    if (auto it = v.find("env"); it != v.end()) {
        const std::string ep = join(path, "env");
        checkKeys(c, *it, ep, {"a", "d", "s", "r"});
        // Envelope times are not multiplied by beat, so a change of tempo leaves them as written.
        // Fields left out keep the Layer's own defaults.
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
    // Presence is tested separately, since a valid number would otherwise be accepted on a wave
    // that has no use for it.
    if (v.contains("duty") && L.wave != Wave::Square) fail(c, join(path, "duty"), "only goes with square");
    L.duty = number(c, v, "duty", path, 0.5, 0.05, 0.95);
    if (v.contains("density") && L.wave != Wave::Crackle)
        fail(c, join(path, "density"), "only goes with crackle");
    L.density = number(c, v, "density", path, 100, 1, 20000);
    static constexpr const char* kFilterKeys[3] = {"lowpass", "highpass", "bandpass"};
    // The position in kFilterKeys is also the slot in L.filters, so the order of the names must
    // match what reads those slots.
    for (int f = 0; f < 3; ++f)
        if (auto it = v.find(kFilterKeys[f]); it != v.end())
            L.filters[f] = parseFilter(c, *it, join(path, kFilterKeys[f]));
    if (auto it = v.find("partials"); it != v.end()) {
        const std::string pp = join(path, "partials");
        if (!periodic) fail(c, pp, "only goes with sine, square, triangle or saw");
        if (!it->is_array() || it->empty() || it->size() > kMaxPartials)
            fail(c, pp, "must be a list of 1 to " + std::to_string(kMaxPartials) + " [ratio, gain] pairs");
        // The given pairs replace the Layer's initial partials instead of adding to them.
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
        // A negative seed is allowed and wraps round: -1 becomes the largest 64-bit value.
        L.seed = static_cast<std::uint64_t>(it->get<std::int64_t>());
    } else {
        // Each layer gets a different default seed, the same on every load. Moving a layer in the
        // list changes it.
        L.seed = 0x5EED0000u + index;
    }
    return L;
}

}  // namespace

Recipe parse(const Ctx& c, const json& v) {
    checkKeys(c, v, "", {"about", "length", "bpm", "loop", "gain", "peak", "echo", "layers"});
    Recipe r;
    // The text is checked for its type only and not stored.
    if (auto it = v.find("about"); it != v.end() && !it->is_string()) fail(c, "about", "must be a string");
    const double bpm = number(c, v, "bpm", "", 0, 20, 400);
    // Without bpm a beat is one second, so lengths and starts are then plain seconds. The test on
    // the key also keeps the default of 0 from being divided by.
    const double beat = v.contains("bpm") ? 60.0 / bpm : 1.0;
    if (!v.contains("length")) fail(c, "length", "is missing");
    // The limit is turned into beats to match the field: at 120 bpm twice as many beats as seconds
    // fit.
    const double length = toNumber(c, v["length"], "length", 1e-3, kMaxSeconds / beat);
    r.seconds = length * beat;
    if (r.seconds > kMaxSeconds) fail(c, "length", "longer than " + fmt(kMaxSeconds) + " s");
    if (auto it = v.find("loop"); it != v.end()) {
        if (!it->is_boolean()) fail(c, "loop", "must be true or false");
        r.loop = it->get<bool>();
    }
    if (v.contains("gain") && v.contains("peak")) fail(c, "peak", "give either gain or peak, not both");
    r.gain = number(c, v, "gain", "", 1, 0, 16);
    // r.peak holds 0.9 even when the recipe gives none, so this flag is what tells the two cases
    // apart.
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
    // The length is passed in beats, not as r.seconds, because parseLayer compares note starts
    // before converting them.
    for (std::size_t i = 0; i < it->size(); ++i)
        r.layers.push_back(parseLayer(c, (*it)[i], "layers[" + std::to_string(i) + "]", beat, length, i));
    return r;
}

}  // namespace engine::synth
