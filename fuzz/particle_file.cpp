// Particle files over arbitrary bytes: loading, one instance of every
// emitter run for a few frames, the draw walk and the release.
#include "engine/core/c_rand.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_texture.h"

#include <cstddef>
#include <cstdint>

using namespace ov::core;
using namespace ov::gfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CVFrameClock fixed{1.0f, 60.0f, 24.0f};
    SetFrameClockOverride(&fixed);
    ov::core::CSrand(1);
    CVParticleMgr& mgr = CVParticleMgr::GetInstance();
    mgr.LoadText(reinterpret_cast<const char*>(data), size, "FX/fuzz.txt");
    for (CVParticleEmitter* e = mgr.GetFirstEmitter(); e; e = static_cast<CVParticleEmitter*>(e->GetNext())) {
        CVEmitterSpawn s;
        s.autoDelete = 1;
        e->Spawn(s);
    }
    for (int f = 0; f < 8; ++f) {
        mgr.Update();
        mgr.Draw();
    }
    mgr.ReleaseAll();
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
    SetFrameClockOverride(nullptr);
    return 0;
}
