// Start-up cost of the game's sounds: every recipe of assets/sounds/recipes.json synthesised.
#include "engine/audio/synth.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>
#include "engine/runtime/runtime.h"

namespace {

// Hands one parsed recipe book to the benchmarks below, which synthesise it whole across threads,
// whole on one thread, or one named sound at a time. The static is filled on the first call and
// kept, so later calls read no file; if the file is missing the call throws, and the next one
// tries again.
const nlohmann::json& book() {
    static const nlohmann::json b = [] {
        const std::string dir = engine::defaultAssetDir();
        std::ifstream in(dir + "/sounds/recipes.json");
        if (!in) throw std::runtime_error("cannot open the sound recipes under " + dir);
        return nlohmann::json::parse(in);
    }();
    return b;
}

// What the game pays at start-up (recipes spread over threads).
void BM_SynthesizeAll(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::synthesizeAll(book()));
}
// Real time is measured because the recipes run on other threads, whose work the calling thread's
// CPU time would leave out.
BENCHMARK(BM_SynthesizeAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work on one thread.
void BM_SynthesizeAllOneThread(benchmark::State& state) {
    for (auto _ : state)
        for (auto it = book().begin(); it != book().end(); ++it)
            benchmark::DoNotOptimize(engine::synthesize(it.value(), it.key()));
}
BENCHMARK(BM_SynthesizeAllOneThread)->Unit(benchmark::kMillisecond);

// at() throws for a name the book lacks, so the strings captured below must be keys of
// recipes.json.
void BM_Synthesize(benchmark::State& state, const char* name) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::synthesize(book().at(name), name));
}
BENCHMARK_CAPTURE(BM_Synthesize, fongamemusic, "fongamemusic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, fonmusichoume, "fonmusichoume")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, carilionbsound, "carilionbsound")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Synthesize, gemsound, "gemsound")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
