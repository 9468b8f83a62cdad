// The turn engine's own cost: whole all-computer games on a bare document
// with the stub screens pumped on this thread and no sleep between passes,
// so the figure is the phase loop and the screen hand-shakes alone.
#include "model/game_document.h"
#include "rules/turn/turn_game.h"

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

} // namespace

BENCHMARK_MAIN();
