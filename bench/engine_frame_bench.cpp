// One engine frame of a settled board: 100 tiles resting in ten stacks under a canvas scaled
// 0.01, 150 trigger areas on objects without bodies (100 cells under the tiles and 50 more
// elsewhere), and a behaviour with an empty update on each of those 250 objects. The frame time
// is the fixed step, so every measured frame runs exactly one physics step and contact pass.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/area.h"
#include "engine/core/behaviour.h"
#include "engine/core/body.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/box2d_physics.h"

namespace {

using engine::Body;
using engine::BoxArea;
using engine::CircleArea;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

class IdleBehaviour : public engine::BehaviourOf<IdleBehaviour> {
public:
    const char* typeName() const override { return "IdleBehaviour"; }
    void update() override {}
};

Object* solid(engine::Engine& e, const char* name, Vec3 pos, Vec2 size, Object* parent) {
    Object* o = e.createObject(name, parent);
    o->setLocalPosition(pos);
    o->add<BoxArea>()->size = size;
    return o;
}

void buildBoard(engine::Engine& e) {
    Object* canvas = e.createObject("canvas");
    canvas->setLocalPosition({-3.2f, -4.5f, 0});
    canvas->setLocalScale({0.01f, 0.01f, 0.01f});
    solid(e, "floor", {362.5f, 176.5f, 0}, {800, 100}, canvas);
    solid(e, "wallLeft", {10, 900, 0}, {50, 1500}, canvas);
    solid(e, "wallRight", {715, 900, 0}, {50, 1500}, canvas);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            Object* cell = e.createObject(std::to_string(x + 1), canvas);
            cell->setLocalPosition({65.0f * x + 70, 67.0f * y + 260, -1});
            auto* area = cell->add<BoxArea>();
            area->size = {60, 60};
            area->isTrigger = true;
            cell->add<IdleBehaviour>();

            Object* tile = e.createObject(std::to_string(x + 1), canvas);
            tile->setLocalPosition({65.0f * x + 70, 75.0f * y + 500, 100});
            tile->add<BoxArea>()->size = {60, 67};
            Body* b = tile->add<Body>();
            b->gravityScale = 0.5f;
            tile->add<IdleBehaviour>();
        }
    // Coins and guides away from the board.
    for (int i = 0; i < 50; ++i) {
        Object* coin = e.createObject("newmoney", canvas);
        coin->setLocalPosition({float(30 + 13 * i), 1200, 0});
        auto* area = coin->add<CircleArea>();
        area->radius = 20;
        area->isTrigger = true;
        coin->add<IdleBehaviour>();
    }
}

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine e;
    e.setPhysics(std::make_unique<engine::Box2DPhysics>(e));
    buildBoard(e);
    for (int i = 0; i < 250; ++i) e.frame(0.02f);  // let the stacks settle
    for (auto _ : state) e.frame(0.02f);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The same board while the tiles are still falling and stacking (every body awake).
void BM_EngineFrameWhileFalling(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<engine::Engine>();
        e->setPhysics(std::make_unique<engine::Box2DPhysics>(*e));
        buildBoard(*e);
        state.ResumeTiming();
        for (int i = 0; i < 150; ++i) e->frame(0.02f);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 150);
}
BENCHMARK(BM_EngineFrameWhileFalling)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
