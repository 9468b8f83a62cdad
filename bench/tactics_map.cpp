// The tactical map pass of MAP3 (64 x 64 hexes, every piece of eight sides)
// at zoom 45, drawn through GDraw into the recording draw device: terrain
// relinking, per-hex overlays, static objects, pieces and the flush. Each
// iteration is one frame's map pass; the device's frame start and end and the
// animation step run outside the timing.
// Run as: SDL_VIDEODRIVER=offscreen bench_tactics_map
#include "app/gdraw.h"
#include "engine/gfx/screen_size.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/draw_device_body.h"
#include "harness/tactics/tactical_demo.h"
#include "tactics/unit_images.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;
using namespace ov::tactics;

namespace {

void MapPassOfMap3(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CDrawDevice* device = nullptr;
    if (!OpenTacticalDrawDevice(true, &device)) {
        state.SkipWithError("no recording draw device");
        return;
    }
    {
        TacticalDemo demo;
        if (!demo.Load(std::string(OSTREVAN_BINARY_DIR) + "/windowsroot", "MAP3")) {
            state.SkipWithError(demo.error().c_str());
        } else {
            demo.Attach();
            MapPassView view;
            view.zoom = 45;
            view.scrollX = -8;
            view.scrollY = -56;
            view.width = 64 * 32 * 45 / 100 + 32;
            view.height = 64 * 18 * 45 / 100 + 32;
            GDraw draw(0);
            SetGDraw(&draw);
            for (auto _ : state) {
                // The device's frame start (a full-screen clear) is not the map's cost.
                state.PauseTiming();
                device->BeginFrame(PackedColor());
                state.ResumeTiming();
                draw.BeginScene();
                demo.scene->DrawFrame(draw, view);
                draw.EndScene();
                state.PauseTiming();
                device->EndScene(0);
                demo.scene->Step();
                HostD3DClearLog();
                state.ResumeTiming();
            }
            state.counters["pieces"] = demo.scene->group.GetCount();
            SetGDraw(nullptr);
            ReleaseUnitImages();
        }
    }
    ReleaseDrawDevice();
    HostD3DSetBackend(HostD3DBackend::OpenGL);
}

} // namespace

BENCHMARK(MapPassOfMap3)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
