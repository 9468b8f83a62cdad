// One frame of a 3D battle on the engine side: a sea battle of ten
// destroyers a side, each with ten missiles (the sea surface with its two
// normal maps, the sky dome, the weather, the muzzle and hit effects),
// stepped on a fixed 1/60 s clock through the battle window's frame (scene
// update, actors, particles, the renderer's passes) and the mesh queue's
// flush, on the recording device. A battle that ends is started again
// outside the timing.
//
// The demo scenes place three units a side, so the bench brings its own
// scene model (battle_bench.dat, built next to this program from
// data/battle3d/models/bench/sc_sea_bench.src): a pack registered over the
// demo data for the bench's run only, holding the sea scene with the
// placement nodes of ten units a side. The demo record's defender becomes a
// destroyer too, and the missile row's count is raised to ten.
//
// Argument 1 times the frame as the battle draws it; 0 without the
// light-view (shadow) pass. Counters, per frame: cpu_ms, the thread's CPU
// time; device_ms, the part of it inside the device's GL sections (summed by
// the host device as in bench_tactical_frame: on the recording device these
// are the clears and draws into its in-memory targets, the GL share of a real
// device); engine_ms, the rest (the engine side), and engine_ms_median; units,
// bombs, live emitters and the entries of the scene's and the light view's
// mesh lists as the last frame had them. Each argument times the same number
// of frames, about three battles.
//
//   bench/bench_battle_scene        (taskset -c 0 for one core)
#include "battle3d/battle_app.h"
#include "battle3d/halvek_window.h"
#include "harness/battle3d/record_file.h"
#include "battle3d/scene_main.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/core/pack.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/screen_size.h"
#include "host/d3d9/d3d9.h"
#include "host/d3d9/gl_call_time.h"
#include "model/document_event.h"
#include "model/game_document.h"
#include "platform/draw/draw_device_body.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::battle3d;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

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

// Entries of a mesh queue list (a full list drops further draws).
int QueuedMeshCount(int list)
{
    int n = 0;
    MeshQueueEntryView e{};
    for (int i = 0; i < MeshQueueEnd(list); ++i)
        n += GetMeshQueueEntry(list, i, &e) ? 1 : 0;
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

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Ten missiles a unit: every bomb row of the loaded effect table (the
// tables load when the battle window opens, before the scene starts).
void TenBombsEach()
{
    ov::battle3d::BattleDataTables& t = CSceneMain::GetInstance().Tables();
    for (ov::battle3d::EffectInfoRecord& fx : t.effect)
        if (fx.name[0] == 0 && fx.altName[0] != 0)
            fx.count = ov::battle3d::MAX_UNITS;
}

void StartBattle(GWinHalvekRF* window, const ov::rules::ZezoZovevRecord& record, ov::model::zqCEvent& done)
{
    window->StartZezoZovev(&record, &done);
    TenBombsEach();
}

void SeaBattleFrame(benchmark::State& state)
{
    const bool lightView = state.range(0) != 0;
    const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
    std::ifstream in(std::string(OSTREVAN_SOURCE_DIR) + "/data/battle3d/records/sea.bin", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ov::rules::ZezoZovevRecord record;
    std::string error;
    if (!ParseZezoZovevRecord(bytes.data(), bytes.size(), record, error)) {
        state.SkipWithError(("sea.bin: " + error).c_str());
        return;
    }
    record.side[1].weapon = record.side[0].weapon; // destroyers against destroyers
    record.side[1].slot = record.side[0].slot;
    for (auto& side : record.side) {
        side.membersBefore = side.membersAfter = ov::battle3d::MAX_UNITS; // ten units a side, none lost
        for (size_t i = 0; i < size_t(ov::battle3d::MAX_UNITS); ++i)
            side.before[i] = side.shown[i] = 10;
    }
    SetDataRoot((root + "/").c_str());
    const std::string pack = std::string(OSTREVAN_BINARY_DIR) + "/bench/battle_bench.dat";
    GetPackRegistry().AddHostPack(pack.c_str());
    if (GetPackRegistry().GetPack(GetPackRegistry().GetCount() - 1)->GetCount() < 1) {
        GetPackRegistry().Clear();
        state.SkipWithError(("no bench scene in " + pack).c_str());
        return;
    }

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
    StartBattle(window, record, done);
    CVRendererDefault::GetInstance().lightViewPass = lightView ? 1 : 0;
    // The first frames load and fade in: the battle proper starts after them.
    for (int f = 0; f < 30; ++f) {
        clock.Advance();
        window->DrawContents(0);
        ClearMeshQueues();
    }
    HostD3DClearLog();
    int units = 0, bombs = 0, emitters = 0, queued = 0, lightQueued = 0;
    std::vector<double> cpuMs, engineMs;
    double deviceMs = 0;
    for (auto _ : state) {
        const uint64_t device0 = HostGlCallCpuNs();
        double cpu = ThreadCpuMs();
        clock.Advance();
        device->BeginFrame(PackedColor());
        window->DrawContents(0);
        cpu -= ThreadCpuMs();
        state.PauseTiming();
        queued = QueuedMeshCount(MESH_LIST_MAIN), lightQueued = QueuedMeshCount(MESH_LIST_LIGHT);
        state.ResumeTiming();
        cpu += ThreadCpuMs();
        FlushMeshQueue(MESH_LIST_TARGET);
        FlushMeshQueue(MESH_LIST_MAIN);
        device->FlushQueue();
        FlushMeshQueue(MESH_LIST_OVERLAY);
        device->EndScene(0);
        cpuMs.push_back(ThreadCpuMs() - cpu);
        const double device = double(HostGlCallCpuNs() - device0) / 1e6;
        deviceMs += device;
        engineMs.push_back(cpuMs.back() - device);
        state.PauseTiming();
        units = CountKind(2), bombs = CountKind(3);
        emitters = LiveEmitterCount();
        HostD3DClearLog();
        if (!window->IsVisible())
            StartBattle(window, record, done); // the battle ended: the next one
        state.ResumeTiming();
    }
    if (!cpuMs.empty()) {
        const double n = double(cpuMs.size());
        double cpuSum = 0;
        for (double ms : cpuMs)
            cpuSum += ms;
        state.counters["cpu_ms"] = cpuSum / n;
        state.counters["device_ms"] = deviceMs / n;
        state.counters["engine_ms"] = (cpuSum - deviceMs) / n;
        std::nth_element(engineMs.begin(), engineMs.begin() + std::ptrdiff_t(engineMs.size() / 2),
                         engineMs.end());
        state.counters["engine_ms_median"] = engineMs[engineMs.size() / 2];
    }
    state.counters["units"] = units;
    state.counters["bombs"] = bombs;
    state.counters["emitters"] = emitters;
    state.counters["meshes"] = queued;
    state.counters["light_meshes"] = lightQueued;
    if (window->IsVisible())
        window->Close(0);
    ov::model::SetGameDocument(nullptr);
    CApp::SetNextClock(nullptr);
    SetFrameClockOverride(nullptr);
    CVRendererDefault::GetInstance().lightViewPass = 1;
    ReleaseDrawDevice();
    GetPackRegistry().Clear();
    HostD3DSetBackend(HostD3DBackend::OpenGL);
    CVFileMgr::ClearHooks();
}

// A fixed number of frames, about three battles (one lasts 758 frames): the
// quiet and the busy parts of a battle weigh the same in every run, whatever
// the machine's speed, so two runs' means compare.
constexpr benchmark::IterationCount BATTLE_FRAMES = 2274;

BENCHMARK(SeaBattleFrame)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("light_view")
    ->Iterations(BATTLE_FRAMES)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
