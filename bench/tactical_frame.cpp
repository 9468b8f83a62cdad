// One frame of the tactical map on the real GL path (llvmpipe offscreen):
// MAP3 with its pieces (about 280), at zoom 100 and 45, the device's frame
// start, the map pass through GDraw, the scene end and the present; one
// frame an iteration. Counters: the main thread's CPU (CLOCK_THREAD_CPUTIME_ID)
// the part of it spent inside the device's GL sections (summed by the host
// GL backend) and the rest, and the other threads' CPU (the process's CPU
// less the main thread's: llvmpipe's rasteriser threads), each per frame,
// beside the wall time.
// MapWindowFrame is the same frame drawn through the map window
// (GWinMap::DrawContents: its view, fog test and rectangle, then the pass).
// Every frame is drawn whole (frames that would rest or be drawn in part
// are not allowed to), its draws held for the present as the program's are. The second argument turns the terrain cache off (0)
// or on (1): with it on, a frame draws the ground, links and roads as one
// copy of the texture they were drawn into once; ScrollFrame moves the view
// by a hex every frame (the cost of a frame while the player scrolls): at
// zoom 100 the move is whole pixels and the cache is filled from its last
// picture moved, at zoom 45 it is filled whole every frame. Counters fills
// and shifts: whole fills and fills from the moved picture per frame.
// Run as: taskset -c 0,1 env LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen bench_tactical_frame
#include "app/gdraw.h"
#include "host/d3d9/d3d9.h"
#include "host/d3d9/gl_call_time.h"
#include "platform/draw/draw_device_body.h"
#include "tactical_windows/map_window.h"
#include "harness/tactics/tactical_demo.h"
#include "tactics/terrain_cache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::tactical_windows;
using namespace ov::host;
using namespace ov::tactics;

namespace {

double CpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One device and one map for every run: the map loader's pictures live on
// the device they were made on.
struct Setup
{
    bool ok = false;
    std::string error;
    CDrawDevice* device = nullptr;
    TacticalDemo demo;
    Setup()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        HostD3DSetResting(false); // every frame drawn whole
        if (!OpenTacticalDrawDevice(false, &device)) {
            error = "no OpenGL draw device (SDL_VIDEODRIVER=offscreen?)";
            return;
        }
        if (!demo.Load(std::string(OSTREVAN_BINARY_DIR) + "/windowsroot", "MAP3")) {
            error = demo.error();
            return;
        }
        ok = demo.Attach();
    }
};

Setup& TheSetup()
{
    static Setup s;
    return s;
}

// Frames until the state is done: the device's frame around drawMap, then
// the scene's step; the counters per frame.
void RunFrames(benchmark::State& state, Setup& s, GDraw& draw, const std::function<void()>& drawMap)
{
    double mainMs = 0, processMs = 0;
    SetTerrainCacheEnabled(state.range(1) != 0);
    const int fills0 = s.demo.scene->map.GetTerrainCache().Fills();
    const int shifts0 = s.demo.scene->map.GetTerrainCache().Shifts();
    const uint64_t gl0 = HostGlCallCpuNs();
    for (auto _ : state) {
        const double m0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), p0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        s.device->BeginFrame(PackedColor());
        draw.BeginScene();
        drawMap();
        draw.EndScene();
        s.device->EndScene(0);
        s.device->Present();
        HostD3DFinish();
        s.demo.scene->Step();
        mainMs += CpuMs(CLOCK_THREAD_CPUTIME_ID) - m0;
        processMs += CpuMs(CLOCK_PROCESS_CPUTIME_ID) - p0;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    const double glMs = double(HostGlCallCpuNs() - gl0) / 1e6;
    state.counters["main_cpu_ms"] = mainMs / n;
    state.counters["main_gl_ms"] = glMs / n;
    state.counters["main_outside_gl_ms"] = (mainMs - glMs) / n;
    state.counters["other_cpu_ms"] = (processMs - mainMs) / n;
    state.counters["pieces"] = s.demo.scene->group.GetCount();
    state.counters["fills"] = double(s.demo.scene->map.GetTerrainCache().Fills() - fills0) / n;
    state.counters["shifts"] = double(s.demo.scene->map.GetTerrainCache().Shifts() - shifts0) / n;
    SetTerrainCacheEnabled(true);
}

void TacticalFrame(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    MapPassView view;
    view.zoom = int(state.range(0));
    view.scrollX = -8;
    view.scrollY = -56;
    view.width = 1920;
    view.height = 1080;
    GDraw draw(0);
    SetGDraw(&draw);
    RunFrames(state, s, draw, [&] { s.demo.scene->DrawFrame(draw, view); });
    SetGDraw(nullptr);
}

void ScrollFrame(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    MapPassView view;
    view.zoom = int(state.range(0));
    view.scrollY = -56;
    view.width = 1920;
    view.height = 1080;
    GDraw draw(0);
    SetGDraw(&draw);
    int frame = 0;
    RunFrames(state, s, draw, [&] {
        view.scrollX = -8 + 32 * (frame++ % 8); // a hex further each frame, back every eighth
        s.demo.scene->DrawFrame(draw, view);
    });
    SetGDraw(nullptr);
}

void MapWindowFrame(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    GDraw draw(0);
    SetGDraw(&draw);
    {
        GWinMap window;
        window.AttachScene(s.demo.scene.get());
        window.View().SetZoom(int(state.range(0)), true);
        window.SetVisible(true);
        RunFrames(state, s, draw, [&] { window.DrawContents(0); });
        s.demo.scene->isHexHidden = nullptr; // the window goes
    }
    SetGDraw(nullptr);
}

} // namespace

// Arguments: the map window's zoom in percent, the terrain cache off (0) or on (1).
BENCHMARK(TacticalFrame)->ArgsProduct({{100, 45}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ScrollFrame)->ArgsProduct({{100, 45}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(MapWindowFrame)->ArgsProduct({{100, 45}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
