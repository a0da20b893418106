// What a frame costs the window loop while the screen is still: the engine's frame at 1/60 s, the
// store check, the renderer's look at whether the picture changed, and a draw (into an offscreen
// software target of a 864 x 1536 window, 80 % of a 1080 x 1920 screen) of what changed only.
// "Game" at rest (the board open for play) shows nothing new; on the home screen the level button
// and the chest pulse now and then, so its figure is the average over frames with and without.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/store.h"
#include "engine/render/renderer.h"
#include "tests/game/level_panels/panels.h"
#include "tests/support/level_fixture.h"
#include "tests/support/phone_canvas.h"

namespace {

constexpr int kW = 864, kH = 1536;

// In the layout of an X11 window's surface (RGB888), as the window loop draws.
struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// One turn of the window loop; returns whether it drew.
struct Loop {
    engine::Runtime& rt;
    Target target;
    std::vector<SDL_Rect> damage;
    long long draws = 0;
    double drawMs = 0;  // spent drawing
    explicit Loop(engine::Runtime& r) : rt(r) {
        rt.renderer().setRasterBudget(12);  // as the window loop sets it
        rt.renderer().setTargetFormat(target.renderer, target.surface->format->format);
        frame();
    }
    ~Loop() { rt.renderer().releaseTextures(target.renderer); }
    void frame() {
        const float dt = 1.0f / 60;
        rt.beforeFrame(dt);
        rt.engine().frame(dt);
        rt.store().saveIfDirty();
        engine::Renderer& r = rt.renderer();
        if (r.advanceAndCheck(rt.engine(), dt, kW, kH)) {
            const Uint64 t0 = SDL_GetPerformanceCounter();
            r.drawFrame(rt.engine(), target.renderer, kW, kH, &damage);
            SDL_RenderFlush(target.renderer);
            drawMs += double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(SDL_GetPerformanceFrequency());
            if (!damage.empty()) ++draws;
        }
    }
};

void BM_StillFrameGame(benchmark::State& state) {
    qvtest::LevelFixture lv;
    lv.untilPlayable();
    lv.h.seconds(2);
    Loop loop(lv.h.runtime());
    loop.draws = 0;
    for (auto _ : state) loop.frame();
    state.counters["draws"] = benchmark::Counter(double(loop.draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StillFrameGame)->Unit(benchmark::kMicrosecond);

void BM_StillFrameHome(benchmark::State& state) {
    qvtest::HarnessOptions o;
    o.ints = {{"POLICY", 1}};
    qvtest::Harness h(o);
    h.loadScene("Houmegame");
    h.seconds(2);
    Loop loop(h.runtime());
    loop.draws = 0;
    for (auto _ : state) loop.frame();
    state.counters["draws"] = benchmark::Counter(double(loop.draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StillFrameHome)->Unit(benchmark::kMicrosecond);

// A busy frame for comparison: a level a third of a second after its load, while the 100 tiles
// still fall onto the board, the start panel drops in and its dim layer fades (the window loop's
// frame; draw_ms is the part spent drawing). One level, 30 frames timed.
void BM_BusyFrameGame(benchmark::State& state) {
    qvtest::LevelFixture lv;
    Loop loop(lv.h.runtime());
    for (int i = 0; i < 20; ++i) loop.frame();  // the level's first pictures made
    loop.draws = 0;
    loop.drawMs = 0;
    for (auto _ : state) loop.frame();
    state.counters["draws"] = benchmark::Counter(double(loop.draws), benchmark::Counter::kAvgIterations);
    state.counters["draw_ms"] = benchmark::Counter(loop.drawMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BusyFrameGame)->Unit(benchmark::kMicrosecond)->Iterations(30)->Repetitions(5);

// Busy frames at the end of a level: level 1 passed by one press (73 tiles left), then the coin
// shower (the tiles fly off the board and a coin leaps out of each) and the fireworks over the
// level-passed panel. 30 frames of each timed, as above.
void timeFrames(benchmark::State& state, Loop& loop) {
    for (int i = 0; i < 10; ++i) loop.frame();
    loop.draws = 0;
    loop.drawMs = 0;
    for (auto _ : state) loop.frame();
    state.counters["draws"] = benchmark::Counter(double(loop.draws), benchmark::Counter::kAvgIterations);
    state.counters["draw_ms"] = benchmark::Counter(loop.drawMs, benchmark::Counter::kAvgIterations);
}

void BM_BusyFrameCoinShower(benchmark::State& state) {
    qvtest::LevelFixture lv;
    lv.untilPlayable();
    panelstest::passByOnePress(lv);
    Loop loop(lv.h.runtime());
    timeFrames(state, loop);
}
BENCHMARK(BM_BusyFrameCoinShower)->Unit(benchmark::kMicrosecond)->Iterations(30)->Repetitions(5);

void BM_BusyFrameFireworks(benchmark::State& state) {
    qvtest::LevelFixture lv;
    lv.untilPlayable();
    panelstest::passByOnePress(lv);
    panelstest::untilPassedPanelRests(lv);
    Loop loop(lv.h.runtime());
    timeFrames(state, loop);
}
BENCHMARK(BM_BusyFrameFireworks)->Unit(benchmark::kMicrosecond)->Iterations(30)->Repetitions(5);

}  // namespace

// The frame that loads a level, as a phone's browser runs it (one thread, a 720 x 1280 software
// canvas, 20 MB of pictures kept): the home screen, its level button, the loading scene's frames
// (with the level's pictures made between them when "ahead" is 1), then the frame at whose end
// "Game" loads: logic_ms that frame (the scene built), draw_ms the level's first picture; then the
// level's next three frames (its start, the tiles coming in), each its logic and its picture. The
// benchmark's own time is the whole way there.
void BM_LevelLoadFrame(benchmark::State& state) {
    double logicMs = 0, drawMs = 0, startLogicMs[3] = {0, 0, 0}, startDrawMs[3] = {0, 0, 0};
    auto ms = [](Uint64 a, Uint64 b) { return double(b - a) * 1000.0 / double(SDL_GetPerformanceFrequency()); };
    for (auto _ : state) {
        qvtest::HarnessOptions o;
        o.ints = {{"POLICY", 1}};
        qvtest::Harness h(o);
        engine::Renderer& r = h.runtime().renderer();
        qvtest::PhoneCanvas canvas(r);
        auto draw = [&] { canvas.draw(h.engine()); };
        h.loadScene("Houmegame");
        draw();
        h.press("levelbtn");
        h.frames(1);
        draw();
        const std::string next = h.engine().takeSceneAhead();
        if (state.range(0) && !next.empty()) canvas.makeAhead(h.engine(), next);
        // Until the frame at whose end the level loads, and its picture.
        Uint64 t0 = 0, t1 = 0, t2 = 0;
        while (true) {
            t0 = SDL_GetPerformanceCounter();
            h.frames(1);
            t1 = SDL_GetPerformanceCounter();
            draw();
            t2 = SDL_GetPerformanceCounter();
            if (h.engine().sceneName() != "Loading") break;
            r.makeAheadStep();
        }
        logicMs += ms(t0, t1);
        drawMs += ms(t1, t2);
        // The level's first frames: its start (the board filled), then its tiles falling in.
        for (int i = 0; i < 3; ++i) {
            const Uint64 a = SDL_GetPerformanceCounter();
            h.frames(1);
            const Uint64 b = SDL_GetPerformanceCounter();
            draw();
            const Uint64 c = SDL_GetPerformanceCounter();
            startLogicMs[i] += ms(a, b);
            startDrawMs[i] += ms(b, c);
        }
    }
    state.counters["logic_ms"] = benchmark::Counter(logicMs, benchmark::Counter::kAvgIterations);
    state.counters["draw_ms"] = benchmark::Counter(drawMs, benchmark::Counter::kAvgIterations);
    for (int i = 0; i < 3; ++i) {
        state.counters["next" + std::to_string(i + 1) + "_logic_ms"] = benchmark::Counter(startLogicMs[i], benchmark::Counter::kAvgIterations);
        state.counters["next" + std::to_string(i + 1) + "_draw_ms"] = benchmark::Counter(startDrawMs[i], benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_LevelLoadFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
