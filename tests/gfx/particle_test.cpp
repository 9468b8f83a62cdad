// Particle files, emitters and particles: loading rules, spawn modes, motion,
// cells and the repaired corners (long tokens, small densities and grids,
// owners that go before their particles), and the quads of a kind drawn as
// one mesh.
#include "engine/core/c_rand.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/vx_vbuffer.h"
#include "draw_fixture.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

std::string Block(const std::string& name, const std::string& fields, const std::string& sprite = "s",
                  const std::string& alpha = "add")
{
    return "particle\n\tname " + name + "\n" + fields + "\tsprite " + sprite + "\n\talpha " + alpha +
           "\n\treverse 0\n\tnotrot 0\n\taddrot 0 0\nend\n";
}

std::string Fields(float density, int life, int span, int limit, int t0 = 50, const char* grav = "0 0 0",
                   float attenuation = 0)
{
    return "\tvelocity 0 2 0\n\tvelocity_random 1 1\n\tangle 0\n\tdensity " + std::to_string(density) +
           "\n\tlife " + std::to_string(life) + "\n\tspan " + std::to_string(span) +
           "\n\tscale 1\n\tscale_random 0\n\tmodulus_of_scale 0\n\tcolor 255 255 255 255\n\tadd_alpha " +
           std::to_string(t0) + " -60 -1 0 -1 0\n\tattenuation " + std::to_string(attenuation) +
           "\n\tgravity " + grav + "\n\tarea_min 0 0 0\n\tarea_max 0 0 0\n\tlimit " + std::to_string(limit) +
           "\n";
}

std::string Sprite(const std::string& name, int frames, int xdiv, int speed = 15)
{
    return "sprite\n\tname " + name + "\n\ttexture t.png\n\tframe " + std::to_string(frames) + "\n\txdiv " +
           std::to_string(xdiv) + "\n\twidth 1\n\theight 1\n\tspeed " + std::to_string(speed) +
           "\n\tloop on\n\thome 0 0\nend\n\n";
}

class ParticleTest : public ovtest::ModelTest
{
protected:
    ParticleTest() { ov::core::CSrand(1); }
    ~ParticleTest() override
    {
        mgr.ReleaseAll();
        ClearMeshQueues();
    }
    void Load(const std::string& text, const char* name = "FX/fire.txt")
    {
        root.Write(name, text);
        ASSERT_EQ(mgr.Load(name), 1);
    }
    // Frames on which one active instance at the origin emits.
    std::string EmitFrames(CVParticleEmitter* e, int frames)
    {
        CVEmitterSpawn s;
        CVParticleEmitterChip* chip = e->Spawn(s);
        std::string out;
        for (int f = 1; f <= frames; ++f) {
            int before = chip->liveCount;
            mgr.Update();
            if (chip->liveCount != before)
                out += std::to_string(f) + ":" + std::to_string(chip->liveCount - before) + " ";
        }
        return out;
    }
    CVParticleMgr& mgr = CVParticleMgr::GetInstance();
};

TEST_F(ParticleTest, LoadConversionsAndSpriteLookup)
{
    Load(Sprite("other", 4, 2) + Block("a", Fields(2, 150, 90, 256, -1)) + Sprite("s", 16, 4) +
         Block("b", Fields(1, -1, 100, 10), "s", "normal"));
    ASSERT_EQ(mgr.emitters.GetCount(), 2);
    CVParticle* a = mgr.GetParticleAt(0);
    CVParticleEmitter* ea = mgr.GetEmitterAt(0);
    EXPECT_STREQ(ea->name.GetString(), "fire"); // both emitters carry the file title
    EXPECT_EQ(mgr.FindEmitter("fire"), ea);
    EXPECT_FLOAT_EQ(ea->life, 90.0f); // 150 cs at 60 fps
    EXPECT_FLOAT_EQ(mgr.GetEmitterAt(1)->life, -1.0f);
    EXPECT_FLOAT_EQ(a->span, 54.0f);
    EXPECT_FLOAT_EQ(ea->velocity.y, 1.0f); // halved
    EXPECT_EQ(a->alphaTime[0], -1);
    EXPECT_EQ(a->flags.GetBit(PARTICLE_BIT_ADDITIVE), 1);
    EXPECT_EQ(mgr.GetParticleAt(1)->flags.GetBit(PARTICLE_BIT_ADDITIVE), 0);
    EXPECT_EQ(a->flags.GetBit(PARTICLE_BIT_FAST), 1);
    // The lookup passes the first sprite block and finds "s": 4 x 4 cells.
    EXPECT_FLOAT_EQ(a->uMax, 0.25f);
    EXPECT_EQ(a->cellColumns, 4);
    EXPECT_EQ(a->cellRows, 4);
    EXPECT_FLOAT_EQ(a->frameSpeed, 0.25f);
    ASSERT_NE(a->texture, nullptr);
    EXPECT_STREQ(a->texture->GetPath().GetString(), "FX/t.png");
}

TEST_F(ParticleTest, OnlyTheFirst2000BytesAreRead)
{
    std::string text = Sprite("s", 1, 1) + Block("a", Fields(1, -1, 10, 5));
    text += std::string(2500 - text.size() - 200, ' ') + Block("late", Fields(1, -1, 10, 5));
    Load(text);
    EXPECT_EQ(mgr.particles.GetCount(), 1);
}

TEST_F(ParticleTest, LongTokensSkipTheirBlock)
{
    Load(Sprite("s", 1, 1) + Block(std::string(64, 'n'), Fields(1, -1, 10, 5)) +
         Block("ok", Fields(1, -1, 10, 5), std::string(32, 'x')) + Block("good", Fields(1, -1, 10, 5)));
    ASSERT_EQ(mgr.particles.GetCount(), 1);
    EXPECT_STREQ(mgr.GetParticleAt(0)->name.GetString(), "good");
}

TEST_F(ParticleTest, SmallDensitiesAndGrids)
{
    // xdiv 0 is read as one cell across.
    Load(Sprite("s", 4, 0) + Block("a", Fields(0.5f, -1, 100, 256)));
    CVParticle* p = mgr.GetParticleAt(0);
    EXPECT_FLOAT_EQ(p->uMax, 1.0f);
    EXPECT_EQ(p->cellColumns, 1);
    CVParticleEmitter* e = mgr.GetEmitterAt(0);
    // Mode 3, density 0.5: frames 1, 2, then every second frame.
    EXPECT_EQ(EmitFrames(e, 6), "1:1 2:1 4:1 6:1 ");
    // Modes 1 and 2 below a density of 1 emit nothing.
    mgr.ClearEmitterChips(-1);
    e->spawnMode = 1;
    EXPECT_EQ(EmitFrames(e, 5), "");
    mgr.ClearEmitterChips(-1);
    e->spawnMode = 2;
    e->density = 3;
    EXPECT_EQ(EmitFrames(e, 7), "1:1 4:1 7:1 ");
}

TEST_F(ParticleTest, BurstCapLimitDelayAndAutoDelete)
{
    Load(Sprite("s", 1, 1) + Block("a", Fields(100, -1, 1000, 256)));
    CVParticleEmitter* e = mgr.GetEmitterAt(0);
    EXPECT_EQ(EmitFrames(e, 7), "1:50 2:50 3:50 4:50 5:50 6:6 ");
    EXPECT_FLOAT_EQ(static_cast<CVParticleEmitterChip*>(e->chips.GetFirst())->accumulator, 344.0f);
    mgr.ClearEmitterChips(-1);
    mgr.ClearParticles(-1);

    CVEmitterSpawn late;
    late.startTime = -30;
    CVParticleEmitterChip* chip = e->Spawn(late);
    for (int f = 0; f < 30; ++f)
        mgr.Update();
    EXPECT_EQ(chip->liveCount, 0);
    mgr.Update();
    EXPECT_EQ(chip->liveCount, 50);

    // An auto-deleting instance at its limit goes; its particles stay and
    // forget their owner.
    mgr.ClearEmitterChips(-1);
    mgr.ClearParticles(-1);
    e->limit = 50;
    CVEmitterSpawn once;
    once.autoDelete = 1;
    e->Spawn(once);
    mgr.Update();
    mgr.Update();
    EXPECT_EQ(e->chips.GetCount(), 0);
    CVParticle* p = mgr.GetParticleAt(0);
    ASSERT_EQ(p->chips.GetCount(), 50);
    for (CVListBase* c = p->chips.GetFirst(); c; c = c->GetNext())
        EXPECT_EQ(static_cast<CVParticleChip*>(c)->owner, nullptr);
    mgr.ClearParticles(-1); // no owner touched
}

TEST_F(ParticleTest, MotionSpanAndCells)
{
    Load(Sprite("s", 16, 4) + Block("a", Fields(1, -1, 150, 256, 50, "0 2 0", 1)));
    CVParticle* p = mgr.GetParticleAt(0);
    CVParticleSpawn r;
    p->Spawn(r);
    auto* c = static_cast<CVParticleChip*>(p->chips.GetFirst());
    // drag 1: the velocity grows by accel each frame.
    mgr.Update();
    EXPECT_FLOAT_EQ(c->velocity.y, 1.0f);
    mgr.Update();
    EXPECT_FLOAT_EQ(c->velocity.y, 2.0f);
    // Cells advance every four frames and wrap after 15.
    EXPECT_EQ(static_cast<int>(c->frame), 0);
    for (int f = 2; f < 64; ++f)
        mgr.Update();
    EXPECT_EQ(static_cast<int>(c->frame), 0);
    c->frame = 5;
    float uv[12];
    p->CellUV(5, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.25f); // column 1
    EXPECT_FLOAT_EQ(uv[1], 0.25f); // row 1
    // Span 90 frames: gone on the frame its age exceeds 90.
    c->age = 89;
    mgr.Update();
    EXPECT_EQ(p->chips.GetCount(), 1);
    mgr.Update();
    EXPECT_EQ(p->chips.GetCount(), 0);

    // drag 0: the velocity equals accel after one frame.
    p->drag = 0;
    r.velocity.Set(5, 5, 5);
    p->Spawn(r);
    mgr.Update();
    EXPECT_FLOAT_EQ(static_cast<CVParticleChip*>(p->chips.GetFirst())->velocity.y, 1.0f);
}

// The drawn particles of one kind make one queue entry of their own
// vertices: each quad placed in the world with its own cell and colour, the
// entry white with the identity world. Once the queue has been flushed the
// next frame writes the same buffer again.
TEST_F(ParticleTest, QuadsOfAKindShareOneEntry)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    root.Write("FX/t.png", MakePng(4, 4, 255, 255, 255, 255));
    Load(Sprite("s", 16, 4) + Block("a", Fields(1, -1, 150, 256)));
    CVParticle* p = mgr.GetParticleAt(0);
    ASSERT_TRUE(p->texture && p->texture->GetSurface());
    CVParticleSpawn r;
    r.position.Set(10, 2, 3);
    p->Spawn(r);
    r.position.Set(-4, 5, 6);
    p->Spawn(r);
    auto* first = static_cast<CVParticleChip*>(p->chips.GetFirst());
    auto* second = static_cast<CVParticleChip*>(first->GetNext());
    first->frame = 1, first->alpha = 0.5f;
    second->frame = 14, second->alpha = 1.0f;
    ResetMeshQueues();
    p->DrawChips();
    ASSERT_EQ(MeshQueueEnd(MESH_LIST_MAIN), 2);
    MeshQueueEntryView e{};
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1, &e));
    EXPECT_EQ(e.count, 12);
    EXPECT_EQ(e.drawType, 0);
    uint8_t c[4];
    DrawColorBytes(e.color, c);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{255, 255, 255, 255}));
    struct Vertex
    {
        float pos[3], normal[3], uv[2];
        uint32_t argb;
    };
    Vertex* v = nullptr;
    ASSERT_TRUE(e.vb->LockVertices(reinterpret_cast<void**>(&v)) && v);
    const CVParticleChip* chip[2] = {first, second};
    for (int q = 0; q < 2; ++q) {
        const Vertex* quad = v + q * 6;
        // Vertices 0 and 4 are opposite corners: their middle is the particle.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((quad[0].pos[k] + quad[4].pos[k]) / 2, (&chip[q]->position.x)[k], 1e-4f) << q;
        float uv[12];
        p->CellUV(static_cast<int>(chip[q]->frame), uv);
        for (int k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(quad[k].uv[0], uv[k * 2]) << q << " " << k;
            EXPECT_FLOAT_EQ(quad[k].uv[1], uv[k * 2 + 1]) << q << " " << k;
        }
        EXPECT_EQ(quad[0].argb >> 24, q == 0 ? 127u : 255u);
        EXPECT_EQ(quad[0].argb & 0xFFFFFFu, 0xFFFFFFu);
    }
    e.vb->UnlockVertices();
    VXVBuffer* buffer = e.vb;
    FlushMeshQueue(MESH_LIST_MAIN);
    p->DrawChips();
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 1, &e));
    EXPECT_EQ(e.vb, buffer);
    // Drawn again before a flush: a buffer of its own, the first entry kept.
    p->DrawChips();
    ASSERT_TRUE(GetMeshQueueEntry(MESH_LIST_MAIN, 2, &e));
    EXPECT_NE(e.vb, buffer);
    ClearMeshQueues();
    mgr.ReleaseAll();
}

TEST_F(ParticleTest, DistantParticlesAreNotQueued)
{
    Load(Sprite("s", 16, 4) + Block("a", Fields(1, -1, 150, 256)));
    CVParticle* p = mgr.GetParticleAt(0);
    CVParticleSpawn r;
    r.position.Set(600, 0, 0);
    p->Spawn(r);
    r.position.Set(599, 0, 0);
    p->Spawn(r);
    float uv[12];
    p->CellUV(15, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.75f);
    EXPECT_FLOAT_EQ(uv[1], 0.75f);
    p->DrawChips(); // the texture has no device surface: nothing queued, nothing breaks
    EXPECT_FALSE(HasQueuedMeshes(MESH_LIST_MAIN));
}

} // namespace
