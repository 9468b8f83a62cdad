// The computer player's thinking time on a demo map (MAP3 unless a map name
// or file is given, e.g. MAP3W, the 128 x 128 bench map): whole all-computer
// games of ten turns with seeds 1-3, the stub screens pumped on this thread. Per side-turn the
// analysis, target order and driver time is taken (the screen waits of the
// turn frame are left out); the counters give the median and the worst
// side-turn (wall time, and the thinking thread's processor time), and per
// side-turn averages of maps built and commands.
#include "ai/computer_player.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/battle/battle_calc.h"
#include "harness/rules/tool_map_setup.h"
#include "rules/turn/turn_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

using namespace ov::model;
using namespace ov::rules;

namespace {

double Field(const std::string& line, const char* name)
{
    size_t at = line.find(std::string(" ") + name + "=");
    return at == std::string::npos ? 0 : std::atof(line.c_str() + at + std::strlen(name) + 2);
}

std::string g_map = "MAP3";

void BM_AiThink(benchmark::State& state)
{
    ov::ai::RegisterComputerPlayer();
    std::mutex lock;
    std::vector<double> times, cpuTimes;
    double maps = 0, reused = 0, commands = 0, dmaps = 0, qpeak = 0, dmiss = 0;
    ov::ai::SetThinkReport([&](const std::string& line) {
        if (line.rfind("think ", 0) != 0)
            return;
        std::lock_guard<std::mutex> g(lock);
        times.push_back(Field(line, "analysis") + Field(line, "order") + Field(line, "driver"));
        cpuTimes.push_back(Field(line, "cpu"));
        maps += Field(line, "maps");
        reused += Field(line, "reused");
        commands += Field(line, "cmds");
        dmaps = std::max(dmaps, Field(line, "dmaps"));
        qpeak = std::max(qpeak, Field(line, "qpeak"));
        dmiss += Field(line, "dmiss");
    });
    const std::string map = g_map.find('/') != std::string::npos
                                ? g_map
                                : std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/" + g_map + ".JQM";
    for (auto _ : state) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            KVORDocument doc;
            std::string error;
            if (!SetUpToolMap(doc, map, {}, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            for (int s = 0; s < 8; ++s)
                if (doc.sides().getSide(s).inPlay != 0)
                    doc.sides().getSide(s).inPlay = 2;
            SeedRandomTable(doc, seed);
            doc.map().mapHeader().bytes[536] = 10; // ten turns a game
            doc.map().mapHeader().bytes[537] = 0;
            doc.turn().phase().SetTurn(0);
            StubScreens screens;
            TurnGame game(doc, screens, [&](int ms) { screens.pump(ms); });
            game.startGame(0);
            while (!game.thread()->isFinished())
                screens.pump(1);
            game.shutdown();
            screens.close();
        }
    }
    ov::ai::SetThinkReport(nullptr);
    std::lock_guard<std::mutex> g(lock);
    if (times.empty())
        return;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    state.counters["sideturns"] = double(times.size());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["worst_ms"] = sorted.back();
    // The thinking thread's processor time, which the machine's other load leaves alone.
    std::sort(cpuTimes.begin(), cpuTimes.end());
    state.counters["median_cpu_ms"] = cpuTimes[cpuTimes.size() / 2];
    state.counters["worst_cpu_ms"] = cpuTimes.back();
    state.counters["maps_per_sideturn"] = maps / double(times.size());
    state.counters["reused_per_sideturn"] = reused / double(times.size()); // maps whose search a memo gave
    state.counters["cmds_per_sideturn"] = commands / double(times.size());
    state.counters["queue_peak_max"] = qpeak;       // the search queue's peak over every build
    state.counters["capital_maps_max"] = dmaps;     // capital distance maps held in one phase
    state.counters["capital_map_misses"] = dmiss;   // capital distance maps refused at the cap
}
} // namespace

//   bench_ai_think [benchmark flags] [MAP]
// MAP: a demo map name (MAP3, MAP3W) or a map file's path.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 2) {
        std::fprintf(stderr, "usage: bench_ai_think [benchmark flags] [MAP]\n");
        return 2;
    }
    if (argc == 2)
        g_map = argv[1];
    const std::string name = "BM_AiThink/" + g_map.substr(g_map.find_last_of('/') + 1);
    benchmark::RegisterBenchmark(name.c_str(), BM_AiThink)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
