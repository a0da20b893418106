// Cost of the renderer on a busy level screen: 300 tile sprites (five kinds, as on a full
// board with falling tiles), a background, a header and a few labels.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/render/renderer.h"
#include "engine/runtime/runtime.h"

using namespace engine;

namespace {

std::string assetDir() { return engine::defaultAssetDir(); }

struct Scene {
    Engine engine;
    std::vector<Object*> tiles;
    Scene() {
        Object* canvas = engine.createObject("canvas");
        canvas->setLocalScale({0.01f, 0.01f, 1});
        auto image = [&](const std::string& sprite, float x, float y, float w, float h) {
            Object* o = engine.createObject(sprite, canvas);
            o->setLocalPosition({x, y, 0});
            Image* im = o->add<Image>();
            im->sprite = sprite;
            im->size = {w, h};
            return o;
        };
        image("ui/dim", 0, 0, 720, 1280);
        image("ui/header", 0, 560, 720, 160);
        // Ten columns and thirty rows: tile 0 lies at (-300, -560), tile 299 at (285, 600). Rows
        // are 40 apart but tiles are 60 high, so neighbouring rows overlap by 20. As 10 is a
        // multiple of 5, each column holds a single kind.
        for (int i = 0; i < 300; ++i)
            tiles.push_back(image("tiles/kind" + std::to_string(1 + i % 5), -300 + float(i % 10) * 65,
                                  -560 + float(i / 10) * 40, 60, 60));
        // The labels share one spot on the header, and the first has Cyrillic letters, so text
        // beyond ASCII is part of the load.
        for (const char* t : {"Уровень 12", "Score 1200", "Target 5000", "Coins 35"}) {
            Object* o = engine.createObject("label", canvas);
            o->setLocalPosition({0, 560, 0});
            Label* l = o->add<Label>();
            l->text = t;
        }
    }
    // Every tile moves a little, as while they fall.
    void move(int frame) {
        // Even frames move the tiles down by 0.7 and odd ones back up, so the picture differs from
        // the previous frame but the tiles do not drift away over a long run.
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            Vec3 p = tiles[i]->localPosition();
            p.y += (frame % 2 ? 0.7f : -0.7f);
            tiles[i]->setLocalPosition(p);
        }
    }
};

struct Target {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Target(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    // The renderer draws into the surface, so it has to go first.
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

void BM_PictureHash300(benchmark::State& state) {
    Scene s;
    Renderer r(assetDir());
    int frame = 0;
    for (auto _ : state) {
        s.move(frame++);
        // DoNotOptimize keeps the otherwise unused hash from being optimised away.
        benchmark::DoNotOptimize(r.pictureHash(s.engine, 720, 1280));
    }
}
BENCHMARK(BM_PictureHash300)->Unit(benchmark::kMicrosecond);

// A moving frame with warm caches, software renderer (the headless/screenshot path).
void BM_DrawSoftware300(benchmark::State& state) {
    Scene s;
    Renderer r(assetDir());
    // Multiplying before dividing keeps the integer result exact: width 450 gives 800, and 720
    // gives 1280.
    int w = int(state.range(0)), h = w * 16 / 9;
    Target t(w, h);
    // This untimed draw fills the caches, so the loop does not measure first-time work.
    r.draw(s.engine, t.renderer, w, h);
    int frame = 0;
    for (auto _ : state) {
        s.move(frame++);
        r.draw(s.engine, t.renderer, w, h);
        // SDL may queue draw commands; flushing runs them inside the measured iteration.
        SDL_RenderFlush(t.renderer);
    }
    state.counters["textures"] = double(r.stats().textures);
    // t is declared after r and so is destroyed first, and destroying an SDL renderer frees its
    // textures. The Renderer must therefore let go of them while t still exists.
    r.releaseTextures(t.renderer);
}
BENCHMARK(BM_DrawSoftware300)->Arg(450)->Arg(720)->Unit(benchmark::kMillisecond);

// The first frame at a new window size: every sprite rasterised again.
void BM_DrawAfterResize300(benchmark::State& state) {
    Scene s;
    Renderer r(assetDir());
    Target a(720, 1280);
    // Alternating widths make every draw differ in size from the one before; both fit the 720 wide
    // target, and the scene itself stays still.
    int sizes[2] = {700, 720};
    int i = 0;
    for (auto _ : state) {
        int w = sizes[i++ % 2];
        r.draw(s.engine, a.renderer, w, 1280);
        SDL_RenderFlush(a.renderer);
    }
    state.counters["rasterised"] = double(r.stats().rasterised);
    r.releaseTextures(a.renderer);
}
BENCHMARK(BM_DrawAfterResize300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
