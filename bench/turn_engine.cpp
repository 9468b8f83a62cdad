// The turn engine's own cost: whole all-computer games on a bare document
// with the stub screens pumped on this thread and no sleep between passes,
// so the figure is the phase loop and the screen hand-shakes alone; and one
// turn of the MAP3 demo (64 x 64, 8 sides, all computer, stand-in think)
// with the game's 10 ms between passes, against its floor of 8 steps x alive
// sides x 10 ms (the "ratio" counter).
#include "model/game_document.h"
#include "harness/rules/tool_map_setup.h"
#include "rules/turn/turn_game.h"

#include <chrono>
#include <cstdio>

#include <benchmark/benchmark.h>

using namespace ov::model;
using namespace ov::rules;

namespace {

void BM_TurnEngineWholeGame(benchmark::State& state)
{
    const int sides = int(state.range(0));
    const int turns = int(state.range(1));
    for (auto _ : state) {
        KVORDocument doc;
        doc.map().createMap(8, 8);
        doc.createMapLayers();
        doc.turn().ruleOptions().fill(0);
        doc.turn().setRuleOption(1, 1);
        for (int s = 0; s < 8; ++s) {
            doc.sides().getSide(s).inPlay = s < sides ? 2 : 0;
            doc.sides().getSide(s).state = s < sides ? 1 : 0;
        }
        doc.map().mapHeader().bytes[536] = uint8_t(turns);
        doc.turn().phase().bytes[8] = 8;
        StubScreens screens;
        TurnGame game(doc, screens, [&](int ms) { screens.pump(ms); });
        game.startGame(0);
        while (!game.thread()->isFinished())
            screens.pump(1);
        game.shutdown();
        benchmark::DoNotOptimize(doc.turn().phase().GetTurn());
    }
    state.SetItemsProcessed(state.iterations() * sides * turns);
}
BENCHMARK(BM_TurnEngineWholeGame)->Args({2, 30})->Args({8, 30})->Unit(benchmark::kMillisecond);

void BM_TurnEngineMap3Turn(benchmark::State& state)
{
    const std::string map = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/MAP3.JQM";
    double ratioSum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KVORDocument doc;
        std::string error;
        if (!SetUpToolMap(doc, map, {}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        int alive = 0;
        for (int s = 0; s < 8; ++s) {
            auto& side = doc.sides().getSide(s);
            if (side.inPlay != 0)
                side.inPlay = 2;
            alive += IsSideAlive(doc, s);
        }
        doc.map().mapHeader().bytes[536] = 1;
        doc.map().mapHeader().bytes[537] = 0;
        doc.turn().phase().SetTurn(0);
        StubScreens screens;
        TurnGame game(doc, screens, [&](int ms) { screens.pump(ms); });
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        game.startGame(10);
        while (!game.thread()->isFinished())
            screens.pump(1);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ratioSum += ms / (8.0 * 10.0 * std::max(alive, 1));
        game.shutdown();
    }
    state.counters["ratio"] = ratioSum / double(state.iterations());
}
BENCHMARK(BM_TurnEngineMap3Turn)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
