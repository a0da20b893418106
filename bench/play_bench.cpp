// One frame of the level scene in each phase of a turn: group marking, destruction, the stack
// falling after it, and column closing. The level is opened once; before each measured frame the
// board is arranged (untimed) so that the frame does exactly that work.
#include <memory>

#include <benchmark/benchmark.h>

#include "tests/game/play/play_fixture.h"

namespace {

using playtest::Board;

qvtest::LevelFixture& level() {
    static std::unique_ptr<qvtest::LevelFixture> lv = [] {
        auto l = std::make_unique<qvtest::LevelFixture>();
        l->untilPlayable();
        return l;
    }();
    return *lv;
}

// A board of kinds 1 to 4 with no pair, a spare pair at the top right and a row of kind 5 along
// row 0 (the group the marking and destruction work on).
void arrange(qvtest::LevelFixture& lv) {
    auto& g = lv.gs();
    g.probool = g.prov = g.startbool = g.state = g.movex = g.movepro = g.movepro2 = false;
    g.state2 = g.movepro3 = g.movepro4 = g.movepro5 = false;
    g.proverka = g.proverka2 = false;
    g.r = 0;
    g.timer = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            lv.cell(x, y)->name = std::to_string((x + 2 * y) % 4 + 1);
            if (lv.tile(x, y)->name == "null2") continue;
            lv.tile(x, y)->name = lv.cell(x, y)->name;
        }
    lv.cell(8, 9)->name = lv.cell(9, 9)->name = "3";
    for (int x = 0; x < 10; ++x) lv.cell(x, 0)->name = "5";
}

void BM_FrameMarking(benchmark::State& state) {
    auto& lv = level();
    for (auto _ : state) {
        state.PauseTiming();
        arrange(lv);
        lv.cell(9, 0)->name = "0";
        lv.gs().nul = "5";
        lv.gs().probool = true;
        state.ResumeTiming();
        lv.h.frames(1);
    }
}

void BM_FrameDestruction(benchmark::State& state) {
    auto& lv = level();
    for (auto _ : state) {
        state.PauseTiming();
        arrange(lv);
        // Doomed cells with tiles over them: the destruction step finds and knocks them off.
        for (int x = 0; x < 10; ++x) lv.cell(x, 0)->name = "8";
        lv.gs().rr = 10;
        lv.gs().prov = true;
        state.ResumeTiming();
        lv.h.frames(1);
        state.PauseTiming();
        // Put the knocked-off tiles back for the next round.
        for (int x = 0; x < 10; ++x) {
            auto* t = lv.tile(x, 0);
            t->name = "5";
            for (auto* a : t->getAll<engine::Area>()) a->enabled = true;
            if (auto* b = t->get<engine::Body>()) b->pendingForce = {0, 0};
        }
        for (auto* o : lv.h.engine().liveObjects())
            if (o->name == "newscoretextold") lv.h.engine().destroy(o);
        state.ResumeTiming();
    }
}

void BM_FrameFalling(benchmark::State& state) {
    auto& lv = level();
    for (auto _ : state) {
        state.PauseTiming();
        arrange(lv);
        // Every column has an empty cell at the bottom: all ten stacks drop a row.
        for (int x = 0; x < 10; ++x) lv.cell(x, 0)->name = "9";
        lv.cell(9, 1)->name = "2";  // no column left fully empty
        state.ResumeTiming();
        lv.h.frames(1);
    }
}

void BM_FrameColumnClosing(benchmark::State& state) {
    auto& lv = level();
    for (auto _ : state) {
        state.PauseTiming();
        arrange(lv);
        for (int y = 0; y < 10; ++y) lv.cell(5, y)->name = "9";
        // The settling ends in this frame, so the shift, the guides and the tile move all run.
        auto& g = lv.gs();
        g.XXX = 5;
        g.startbool = g.state = true;
        g.bro = 99;
        std::vector<engine::Vec3> at;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) at.push_back(lv.tile(x, y)->position());
        state.ResumeTiming();
        lv.h.frames(1);
        state.PauseTiming();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) lv.tile(x, y)->setPosition(at[size_t(y * 10 + x)]);
        for (auto* o : lv.h.engine().liveObjects())
            if (o->name == "testdemo") lv.h.engine().destroy(o);
        g.movepro4 = g.movepro5 = false;
        lv.h.frames(1);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FrameMarking);
BENCHMARK(BM_FrameDestruction);
BENCHMARK(BM_FrameFalling);
BENCHMARK(BM_FrameColumnClosing);

}  // namespace

BENCHMARK_MAIN();
