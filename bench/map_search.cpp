// Movement optimisation maps: whole builds on the largest demo map and on a
// 128 x 128 map of varied costs, and the route search over the growable
// queue against the former fixed ring of 16384 positions (same run, same maps).
#include "model/data_access.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "rules/map/map_state.h"
#include "rules/search/optimize_proc.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

using namespace ov::model;
using namespace ov::rules;

namespace {

// The fixed ring the searches once shared: no growth and no overflow check.
class FixedRing
{
public:
    void reset() { head_ = tail_ = 0; }
    void push(int col, int row)
    {
        ring_[tail_] = {col, row};
        tail_ = (tail_ + 1) % ring_.size();
    }
    bool pop(int& col, int& row)
    {
        if (head_ == tail_)
            return false;
        col = ring_[head_].first, row = ring_[head_].second;
        head_ = (head_ + 1) % ring_.size();
        return true;
    }

private:
    std::array<std::pair<int32_t, int32_t>, 16384> ring_{};
    size_t head_ = 0, tail_ = 0;
};

struct World
{
    std::unique_ptr<KVORDocument> map3, large;
    World()
    {
        SetModelDataRoot(std::string(OSTREVAN_BINARY_DIR) + "/windowsroot");
        map3 = std::make_unique<KVORDocument>();
        map3->initialize();
        MapDataLoader loader;
        loader.LoadMap(*map3, "MAP3.JQM");
        InstallRulesServices(*map3);
        large = std::make_unique<KVORDocument>();
        large->initialize();
        large->map().createMap(128, 128);
        std::mt19937 rng(7);
        const int lands[] = {0, 0, 2, 3, 4, 5};
        for (int row = 0; row < 128; ++row)
            for (int col = 0; col < 128; ++col)
                large->map().getHex(col, row).land = uint8_t(lands[rng() % 6]);
        large->map().getHex(64, 64).land = 0;
        large->createMapLayers();
    }
};

World& GetWorld()
{
    static World w;
    return w;
}

void BM_BuildMapsMap3(benchmark::State& state)
{
    KVORDocument& doc = *GetWorld().map3;
    SetGameDocument(&doc);
    for (auto _ : state) {
        KVOROptimizeProc opt(doc, 0, 0);
        opt.setMoveLimit(40);
        opt.setMarkTroops(true);
        opt.setSafeRoute(true);
        opt.buildMaps();
        benchmark::DoNotOptimize(opt.getRouteCostIn(10, 10, 0));
    }
    SetGameDocument(nullptr);
}
BENCHMARK(BM_BuildMapsMap3)->Unit(benchmark::kMicrosecond);

void BM_BuildMapsLarge(benchmark::State& state)
{
    KVORDocument& doc = *GetWorld().large;
    for (auto _ : state) {
        KVOROptimizeProc opt(doc, 0, 64, 64, 3, 3);
        opt.setMoveLimit(1000000);
        opt.buildMaps();
        benchmark::DoNotOptimize(opt.getRouteCostIn(0, 0, 0));
    }
}
BENCHMARK(BM_BuildMapsLarge)->Unit(benchmark::kMicrosecond);

// The route search alone, over one queue or the other.
template <typename Queue> void BM_SearchLarge(benchmark::State& state)
{
    KVORDocument& doc = *GetWorld().large;
    KVOROptimizeProc opt(doc, 0, 64, 64, 3, 3);
    opt.setMoveLimit(1000000);
    opt.buildMaps();
    Queue queue;
    for (auto _ : state) {
        opt.searchRoutes(0, queue);
        benchmark::DoNotOptimize(opt.getRouteCostIn(0, 0, 0));
    }
}
BENCHMARK_TEMPLATE(BM_SearchLarge, PositionQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SearchLarge, FixedRing)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
