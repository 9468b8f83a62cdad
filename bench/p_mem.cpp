// Block allocator under load: one free and one allocation of a random small
// size per iteration, with N blocks live, beside the C library's malloc.
// BM_HeapChurn is the program's own path (p_mem_alloc and p_mem_free: the
// lock and the size classes); BM_ArenaChurn is the first fit alone, which
// the program now uses for blocks above 1 KiB only.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <sys/mman.h>
#include <vector>

#include "engine/core/p_mem.h"

using namespace ov::core;

namespace {

constexpr uint32_t ARENA = 0x20000000;

void BM_ArenaChurn(benchmark::State& state)
{
    void* base =
        mmap(nullptr, ARENA, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    {
        PMemArena arena(base, ARENA);
        std::mt19937 rng(1);
        std::vector<void*> live(size_t(state.range(0)));
        for (void*& p : live)
            p = arena.Alloc(4, 8 + rng() % 120);
        for (auto _ : state) {
            size_t i = rng() % live.size();
            arena.Free(live[i]);
            live[i] = arena.Alloc(4, 8 + rng() % 120);
            benchmark::DoNotOptimize(live[i]);
        }
    }
    munmap(base, ARENA);
}

void BM_HeapChurn(benchmark::State& state)
{
    std::mt19937 rng(1);
    std::vector<void*> live(size_t(state.range(0)));
    for (void*& p : live)
        p = p_mem_alloc(16, 8 + rng() % 120);
    for (auto _ : state) {
        size_t i = rng() % live.size();
        p_mem_free(live[i]);
        live[i] = p_mem_alloc(16, 8 + rng() % 120);
        benchmark::DoNotOptimize(live[i]);
    }
    for (void* p : live)
        p_mem_free(p);
}

void BM_MallocChurn(benchmark::State& state)
{
    std::mt19937 rng(1);
    std::vector<void*> live(size_t(state.range(0)));
    for (void*& p : live)
        p = std::malloc(8 + rng() % 120);
    for (auto _ : state) {
        size_t i = rng() % live.size();
        std::free(live[i]);
        live[i] = std::malloc(8 + rng() % 120);
        benchmark::DoNotOptimize(live[i]);
    }
    for (void* p : live)
        std::free(p);
}

BENCHMARK(BM_ArenaChurn)->Arg(1000)->Arg(100000)->Arg(400000);
BENCHMARK(BM_HeapChurn)->Arg(1000)->Arg(100000)->Arg(400000);
BENCHMARK(BM_MallocChurn)->Arg(1000)->Arg(100000)->Arg(400000);

} // namespace

BENCHMARK_MAIN();
