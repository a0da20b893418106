// One engine frame of the level scene "Game", headless: while the 100 tiles are still falling onto
// the board right after the load, and once they rest (the start panel gone, the walls down, the
// board open for play). Each iteration is one Harness frame of 1/60 s: physics steps, every
// behaviour's update, the store check.
#include <memory>

#include <benchmark/benchmark.h>

#include "tests/game/level/level_scene.h"

namespace {

// Frames after a load that still count as "falling": the tiles need about a second to settle.
constexpr int kFallingFrames = 30;

void BM_LevelFrameTilesFalling(benchmark::State& state) {
    std::unique_ptr<qvtest::LevelFixture> lv;
    int framesSinceLoad = kFallingFrames;
    for (auto _ : state) {
        if (framesSinceLoad >= kFallingFrames) {
            state.PauseTiming();
            lv.reset();
            lv = std::make_unique<qvtest::LevelFixture>();
            framesSinceLoad = 0;
            state.ResumeTiming();
        }
        lv->h.frames(1);
        ++framesSinceLoad;
    }
}
BENCHMARK(BM_LevelFrameTilesFalling)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LevelFrameTilesResting(benchmark::State& state) {
    qvtest::LevelFixture lv;
    lv.untilPlayable();
    lv.h.seconds(2);
    for (auto _ : state) lv.h.frames(1);
}
BENCHMARK(BM_LevelFrameTilesResting)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
