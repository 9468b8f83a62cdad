// One frame of a 3D battle on the engine side: the demo sea battle with ten
// ships a side (their missiles, the sea surface with its two normal maps,
// the sky dome, the weather), stepped on a fixed 1/60 s clock through the
// battle window's frame (scene update, actors, particles, the renderer's
// passes) and the mesh queue's flush, on the recording device (no pixels:
// the GL share is apart, as in bench_tactical_frame). A battle that ends is
// started again outside the timing. Counters: units, bombs and live
// emitters as the last frame had them.
//
//   bench/bench_battle_scene        (taskset -c 0 for one core)
#include "battle3d/battle_app.h"
#include "battle3d/halvek_window.h"
#include "battle3d/record_file.h"
#include "battle3d/scene_main.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/screen_size.h"
#include "host/d3d9/d3d9.h"
#include "model/document_event.h"
#include "model/game_document.h"
#include "platform/draw/draw_device_body.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace ov::platform;

namespace {

using BenchClock = CFixedFrameClock;

int CountKind(int kind)
{
    int n = 0;
    CVActorMgr& mgr = CVActorMgr::GetInstance();
    for (CVActor* a = mgr.GetFirst(kind); a; a = mgr.GetNext(a, kind))
        ++n;
    return n;
}

int LiveEmitterCount()
{
    int n = 0;
    for (CVListBase* e = CVParticleMgr::GetInstance().emitters.GetFirst(); e; e = e->GetNext())
        for (CVListBase* c = static_cast<CVParticleEmitter*>(e)->chips.GetFirst(); c; c = c->GetNext())
            n += static_cast<CVParticleEmitterChip*>(c)->active ? 1 : 0;
    return n;
}

void SeaBattleFrame(benchmark::State& state)
{
    const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
    std::ifstream in(std::string(OSTREVAN_SOURCE_DIR) + "/data/battle3d/records/sea.bin", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ov::rules::ZezoZovevRecord record;
    std::string error;
    if (!ParseZezoZovevRecord(bytes.data(), bytes.size(), record, error)) {
        state.SkipWithError(("sea.bin: " + error).c_str());
        return;
    }
    for (auto& side : record.side)
        side.membersBefore = side.membersAfter = 10; // ten units a side, none lost
    SetDataRoot((root + "/").c_str());

    HostD3DSetBackend(HostD3DBackend::Recording);
    SetWindowSize(1920, 1080);
    DrawTargetDesc desc;
    desc.width = 1920, desc.height = 1080, desc.depth = 1;
    CDrawDevice* device = nullptr;
    if (!CreateDrawDevice(0, &device, &desc, 1) || !device) {
        state.SkipWithError("no recording device");
        return;
    }
    BenchClock clock;
    const CVFrameClock fixed{1.0f, 60.0f, 24.0f};
    SetFrameClockOverride(&fixed);
    CApp::SetNextClock(&clock);
    auto doc = std::make_unique<ov::model::KVORDocument>();
    doc->initialize();
    ov::model::SetGameDocument(doc.get());

    ov::model::zqCEvent done;
    auto* window = new GWinHalvekRF();
    GWindow tree(0, 0, 0, 0);
    tree.SetChild(window, 146);
    window->OnCreate();
    window->SetVisible(false);
    window->StartZezoZovev(&record, &done);
    // The first frames load and fade in: the battle proper starts after them.
    for (int f = 0; f < 30; ++f) {
        clock.Advance();
        window->DrawContents(0);
        ClearMeshQueues();
    }
    HostD3DClearLog();
    int units = 0, bombs = 0, emitters = 0;
    for (auto _ : state) {
        clock.Advance();
        device->BeginFrame(PackedColor());
        window->DrawContents(0);
        FlushMeshQueue(MESH_LIST_TARGET);
        FlushMeshQueue(MESH_LIST_MAIN);
        device->FlushQueue();
        FlushMeshQueue(MESH_LIST_OVERLAY);
        device->EndScene(0);
        state.PauseTiming();
        units = CountKind(2), bombs = CountKind(3);
        emitters = LiveEmitterCount();
        HostD3DClearLog();
        if (!window->IsVisible())
            window->StartZezoZovev(&record, &done); // the battle ended: the next one
        state.ResumeTiming();
    }
    state.counters["units"] = units;
    state.counters["bombs"] = bombs;
    state.counters["emitters"] = emitters;
    if (window->IsVisible())
        window->Close(0);
    ov::model::SetGameDocument(nullptr);
    CApp::SetNextClock(nullptr);
    SetFrameClockOverride(nullptr);
    ReleaseDrawDevice();
    HostD3DSetBackend(HostD3DBackend::OpenGL);
    CVFileMgr::ClearHooks();
}

BENCHMARK(SeaBattleFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
