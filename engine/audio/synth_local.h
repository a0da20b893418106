#pragma once
// The sound synthesiser's own parts, shared by its two files: the parsed form of a recipe
// (synth_recipe.cpp reads it from JSON) and the constants of the sound making (synth.cpp).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 30.0;
constexpr double kMaxHz = kRate * 0.45;
constexpr std::size_t kMaxPartials = 16;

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

// The recipe being read, for error messages.
struct Ctx {
    const std::string& name;
};

// Throws std::runtime_error naming the recipe and the field.
[[noreturn]] inline void fail(const Ctx& c, const std::string& field, const std::string& what) {
    throw std::runtime_error("sound recipe '" + c.name + "': " + (field.empty() ? "recipe" : field) +
                             ": " + what);
}

// Reads and checks a recipe (an object).
Recipe parse(const Ctx& c, const nlohmann::json& v);

}  // namespace engine::synth
