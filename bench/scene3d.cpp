// CPU cost of one 3D battle frame on the engine side: every actor stepped
// (animation sampled, node matrices chained) and drawn through the default
// renderer (both passes, shape parameters), every particle moved and laid out
// as a billboard, with no draw device (the mesh queue takes nothing). Cases:
// the worst battle (256 actors of 5 nodes, 2,000 particles) and a usual one
// (32 actors, 500 particles); one core.
//
//   bench/bench_scene3d
#include "engine/core/c_rand.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace ov::core;
using namespace ov::gfx;

namespace {

const CVFrameClock kStep{1.0f, 60.0f, 24.0f};

// Five nodes in a chain (a hull, a turret, a barrel and two wheels), each
// with one shape and an animation on layers 0 and 1.
std::unique_ptr<CVModel> FiveNodeModel()
{
    auto m = std::make_unique<CVModel>();
    for (int layer = 0; layer < 2; ++layer) {
        auto* a = new CVAnimInfo;
        a->SetKind(layer);
        a->length = 48;
        m->animations.AddTail(a);
    }
    CVShader* effect = CVShaderMgr::GetInstance().Create(kCVEffectRendDefault, "bench", 0);
    CVMaterial* material = CVMaterialMgr::GetInstance().Create();
    const char* names[5] = {"hull", "turret", "barrel", "wheel_l", "wheel_r"};
    const char* parents[5] = {nullptr, "hull", "turret", "hull", "hull"};
    for (int i = 0; i < 5; ++i) {
        auto* n = new CVNode;
        n->SetKind(i == 1 || i == 2 ? 1 : 0);
        n->name = names[i];
        n->digest = names[i];
        if (parents[i])
            n->parentDigest = parents[i];
        n->flags.SetBit(NODE_BIT_DRAWN, 1).SetBit(NODE_BIT_HAS_SHAPES, 1);
        n->owner = m.get();
        for (int k = 0; k < 2; ++k) {
            auto* na = new CVNodeAnim;
            for (int t = 0; t <= 48; t += 12) {
                na->position.AddVectorKey(float(t), CVVector3(0, 0.1f * float(t % 24), 1), 0);
                na->rotation.AddQuatKey(float(t), CVQuaternion(0.92388f, 0, 0.382683f * float(t % 2), 0), 0);
            }
            na->scale.AddVectorKey(0, CVVector3(1, 1, 1), 0);
            n->nodeAnims.AddTail(na);
        }
        auto* shape = new CVShape(n);
        shape->SetMaterial(material);
        shape->effect = effect;
        n->shapes.AddTail(shape);
        m->nodes.AddTail(n);
    }
    return m;
}

const char* ParticleText(int limit)
{
    static std::string text;
    text = "particle\n\tname p\n\tvelocity 0 1 0\n\tvelocity_random 0.5 1.5\n\tangle 90\n\tdensity "
           "50\n\tlife -1\n"
           "\tspan 2000\n\tscale 1\n\tscale_random 0\n\tmodulus_of_scale 0.001\n\tcolor 255 255 255 255\n"
           "\tadd_alpha 100 -1 -1 0 -1 0\n\tattenuation 0.98\n\tgravity 0 -0.01 0\n\tarea_min -1 0 -1\n"
           "\tarea_max 1 0 1\n\tlimit " +
           std::to_string(limit) +
           "\n\tsprite s\n\talpha add\n\treverse 0\n\tnotrot 0\n\taddrot 3 4\nend\n"
           "sprite\n\tname s\n\ttexture none.png\n\tframe 16\n\txdiv 4\n\twidth 1\n\theight 1\n\tspeed 15\n"
           "\tloop on\n\thome 0 0\nend\n\n";
    return text.c_str();
}

void Frame(benchmark::State& state)
{
    const int actors = int(state.range(0)), particles = int(state.range(1));
    SetFrameClockOverride(&kStep);
    ov::core::CSrand(1);
    auto model = FiveNodeModel();
    CVActorMgr& mgr = CVActorMgr::GetInstance();
    for (int i = 0; i < actors; ++i) {
        CVActor* a = mgr.Create("bench", 0); // no such file: the model comes next
        a->SetModel(model.get());
        a->SetPlacement({CVVector3(float(i % 16) * 4, 0, float(i / 16) * 4), CVVector3(0, float(i), 0), 1});
        a->userWord = i % 2;
        a->animState.animTime[0][0] = float(i % 48);
    }
    CVCamera* cam = CVCameraMgr::GetInstance().AddCamera();
    cam->up.Set(0, 1, 0);
    cam->pos.world.Set(30, 20, -30);
    CVParticleMgr& pm = CVParticleMgr::GetInstance();
    pm.LoadText(ParticleText(particles), 2000, "FX/bench.txt");
    CVEmitterSpawn s;
    pm.GetFirstEmitter()->Spawn(s);
    while (pm.GetFirstParticle()->chips.GetCount() < particles)
        pm.Update();
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    for (auto _ : state) {
        mgr.StepAll();
        pm.Update();
        renderer.Draw();
        pm.Draw();
    }
    state.counters["particles"] = double(pm.GetFirstParticle()->chips.GetCount());
    pm.ReleaseAll();
    mgr.ReleaseGroup(-1);
    CVCameraMgr::GetInstance().ReleaseGroup(-1);
    model.reset();
    CVShaderMgr::GetInstance().ReleaseManagedGroup(-1);
    CVMaterialMgr::GetInstance().ReleaseGroup(-1);
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
    SetFrameClockOverride(nullptr);
}

BENCHMARK(Frame)->Args({256, 2000})->Args({32, 500})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
