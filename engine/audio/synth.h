#pragma once

// The game ships no recorded sound: every effect and both music loops are made at start-up from
// short recipes (assets/sounds/recipes.json). A recipe is a JSON object:
//
//   {
//     "about":  "free text",                 optional, ignored
//     "length": seconds,                     required (beats when "bpm" is given), up to 30 s
//     "bpm":    beats per minute,            optional: then every time in notes, repeat, start,
//                                            dur and length counts beats; envelope, slide,
//                                            vibrato delay and echo delay stay in seconds
//     "loop":   true,                        optional: a seamless loop; sound that rings past the
//                                            end wraps round to the start
//     "gain":   g  |  "peak": p,             optional, one of the two: a plain factor, or scale
//                                            the finished clip so its highest sample is p (0..0.98)
//     "echo":   {"delay": s, "feedback": f, "mix": m},   optional
//     "layers": [ layer, ... ]               required, at least one
//   }
//
// A layer is one instrument:
//
//   "wave":     "sine" | "square" | "triangle" | "saw" | "noise" | "crackle"
//   "freq":     pitch               one continuous tone ("start", "dur" place it; default: all)
//   "notes":    [[pitch, start, dur], [pitch, start, dur, gain], ...]
//               a pitch is hertz, a note name ("C4", "F#3", "Bb5") or a list of them (a chord);
//               noise takes 0 for white noise or a rate in Hz for grainy sample-and-hold noise
//   "repeat":   {"times": n, "every": t}   the notes again, shifted by t each time
//   "env":      {"a": s, "d": s, "s": level, "r": s}   attack, decay (to 1 % of the way to the
//               sustain level), sustain, release after the note's end
//   "slide":    Hz per second from each note's start      "vibrato": {"rate", "depth", "delay"}
//   "partials": [[ratio, gain], ...]   extra tones per note (bells, organs); default [[1, 1]]
//   "duty":     square's duty cycle      "density": crackle bursts per second
//   "lowpass" | "highpass" | "bandpass":  hz, or {"freq": hz, "to": hz, "q": q}; "to" sweeps
//               the cut-off over the note's length (exponentially)
//   "drive":    soft saturation amount   "gain": layer level   "seed": noise seed
//
// Unknown or out-of-range fields throw std::runtime_error naming the recipe and the field.
// Synthesis is deterministic: noise comes from fixed-seed generators.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// A mono 16-bit sound.
struct Clip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono

    double seconds() const;
};

Clip synthesize(const nlohmann::json& recipe, const std::string& name);

// The same clip made a piece at a time, for a host that makes it between frames (a browser's page
// has no threads): the recipe is checked when it is made (throwing as synthesize() does), each
// step() renders notes worth about `samples` samples (at least one note; the last pass over the
// whole clip is a step of its own) and says whether more remains; take() finishes and hands the
// clip over. The clip is the one synthesize() makes, however the steps cut it.
class ClipSynthesis {
public:
    ClipSynthesis(const nlohmann::json& recipe, const std::string& name);
    ~ClipSynthesis();
    ClipSynthesis(ClipSynthesis&&) noexcept;
    ClipSynthesis& operator=(ClipSynthesis&&) noexcept;
    bool step(std::size_t samples);
    Clip take();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The length in seconds of the clip synthesize() would make (exactly its Clip::seconds()),
// found from the recipe alone; checks the recipe like synthesize() does.
double recipeSeconds(const nlohmann::json& recipe, const std::string& name);

// The sample rate and the number of samples of the clip synthesize() would make, from the recipe
// alone; checks the recipe like synthesize() does.
struct ClipLayout {
    int sampleRate = 0;
    std::size_t samples = 0;
};
ClipLayout recipeLayout(const nlohmann::json& recipe, const std::string& name);

// Every recipe of a book ({"name": recipe, ...}), in the book's key order.
std::vector<Clip> synthesizeAll(const nlohmann::json& book);

}  // namespace engine
