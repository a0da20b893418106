// Loading a scene of 300 objects, each with a picture and a behaviour with a few fields.
// Target: a median under 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/behaviour_registry.h"
#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Builds a temporary asset folder with one scene file, then times an engine loading that scene
// again and again. BenchTile supplies the behaviour half of each object: the names it gives in
// describe() are the keys makeAssets() writes under "fields", so a renamed field must change in
// both places.
class BenchTile : public BehaviourOf<BenchTile> {
public:
    const char* typeName() const override { return "BenchTile"; }
    void describe(Fields& f) override {
        f.field("kind", kind);
        f.field("speed", speed);
        f.field("label", label);
        f.object("neighbour", neighbour);
        f.sprite("picture", picture);
        f.method("Poke", [] {});
    }
    int kind = 0;
    float speed = 0;
    std::string label;
    Object* neighbour = nullptr;
    std::string picture;
};
QV_BEHAVIOUR(BenchTile);

std::string makeAssets() {
    std::string dir = qvtest::makeTempDir("qv-bench-scene");
    fs::create_directories(fs::path(dir) / "images" / "tiles");
    fs::create_directories(fs::path(dir) / "scenes");
    fs::create_directories(fs::path(dir) / "sounds");
    // The temporary stream closes at the end of its statement, so each picture is written out
    // before the next. Kinds run from 1 to 5 to match i % 5 + 1 below.
    for (int k = 1; k <= 5; ++k) std::ofstream(fs::path(dir) / "images" / "tiles" / ("kind" + std::to_string(k) + ".svg")) << "<svg/>";
    std::ofstream(fs::path(dir) / "sounds" / "recipes.json") << "{}";
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < 300; ++i) {
        std::string sprite = "tiles/kind" + std::to_string(i % 5 + 1);
        // Tile 37 sits at (455, 201), shows tiles/kind3 and names tile38 as its neighbour; tile
        // 299 wraps round to tile0. All the other neighbours stand later in the file than the tile
        // that names them.
        objects.push_back({{"name", "tile" + std::to_string(i)},
                           {"position", {(i % 10) * 65, (i / 10) * 67}},
                           {"components",
                            {{{"type", "Image"}, {"sprite", sprite}, {"size", {60, 60}}, {"sortingOrder", 2}},
                             {{"type", "BenchTile"},
                              {"fields",
                               {{"kind", i % 5},
                                {"speed", 1.5},
                                {"label", "t" + std::to_string(i)},
                                {"neighbour", "tile" + std::to_string((i + 1) % 300)},
                                {"picture", sprite}}}}}}});
    }
    nlohmann::json doc = {{"scene", "Big"}, {"objects", {{{"name", "canvas"}, {"scale", 0.01}, {"children", objects}}}}};
    std::ofstream(fs::path(dir) / "scenes" / "Big.json") << doc.dump(1);
    return dir;
}

void BM_LoadScene300(benchmark::State& state) {
    // Files and engine are set up before the loop, which is the only part timed.
    std::string dir = makeAssets();
    Engine e;
    e.setSceneBuilder(sceneFileBuilder(dir));
    for (auto _ : state) {
        e.loadSceneNow("Big");
        benchmark::DoNotOptimize(e.roots().size());
    }
    fs::remove_all(dir);
}
// The median to hold against the target comes from the aggregates over five repetitions.
BENCHMARK(BM_LoadScene300)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
