// Particle effects: definitions (CVParticle: look, motion and life of the
// particles of one kind) and emitters (CVParticleEmitter: where, how fast and
// how many appear), read from small particle text files by the process-wide
// particle manager; running emitter instances (CVParticleEmitterChip) that
// emit particles (CVParticleChip), the per-frame motion and the drawing of
// every live particle as a textured quad through the mesh queue (the quads
// of one kind together, as one mesh of their own vertices).
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/core/cv_string.h"
#include "engine/gfx/cv_hash.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/vx_vbuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ov::gfx {

class CVActorNode;
class CVParticleEmitter;
class CVParticleEmitterChip;
class CVTexture;

enum
{
    PARTICLE_BIT_BILLBOARD = 0,
    PARTICLE_BIT_UPRIGHT = 1,
    PARTICLE_BIT_ALONG_VELOCITY = 2,
    PARTICLE_BIT_ADDITIVE = 3,
    PARTICLE_BIT_FAST = 4,
    PARTICLE_BIT_NO_CULL = 5,
    PARTICLE_BIT_STRETCH = 6,
    PARTICLE_BIT_NO_NODE_ROTATION = 7
};

struct CVParticleSpawn
{
    ov::core::CVVector3 position;
    ov::core::CVFloat3 rotation;
    ov::core::CVVector3 velocity;
    float age = 0.0f;
    int32_t group = -1;
    int32_t attachMode = 0;
    CVActorNode* attachNode = nullptr;
    float scale = 1.0f;
    CVParticleEmitterChip* owner = nullptr;
};

struct CVEmitterSpawn
{
    ov::core::CVVector3 position;
    ov::core::CVFloat3 rotation;
    int32_t startTime = 0;
    int32_t group = -1;
    int32_t attachMode = 0;
    CVActorNode* attachNode = nullptr;
    CVActorNode* aimNode = nullptr;
    int32_t active = 1;
    float scale = 1.0f;
    int32_t autoDelete = 0;
};

class CVParticleChip : public ov::core::CVListBase
{
public:
    explicit CVParticleChip(int group) : ov::core::CVListBase(group) {}
    // Lowers the owner's live count.
    ~CVParticleChip() override;

    ov::core::CVVector3 position, velocity;
    ov::core::CVFloat3 rotation, spin;
    float size = 1.0f;
    float stretch = 1.0f;
    float alpha = 0.0f;
    float alphaSpeed = 0.0f;
    int32_t alphaStage = 0;
    float frame = 0.0f;
    float age = 0.0f;
    int32_t attachMode = 0;
    CVActorNode* attachNode = nullptr;
    float scale = 1.0f;
    CVParticleEmitterChip* owner = nullptr;
};

// Quads of one batch: 6 vertices each, within the 16-bit indices.
constexpr int PARTICLE_BATCH_QUADS = 2048;

class CVParticle : public ov::core::CVListBase
{
public:
    CVParticle() : ov::core::CVListBase(-1) {}
    ~CVParticle() override;

    // The corners of the quad (unit square, the sprite's texture rectangle).
    void BuildQuad();
    void Spawn(const CVParticleSpawn& record);
    void UpdateChips();
    void DrawChips();
    void ClearChips(int group) { chips.RemoveAll(group); }
    // The texture coordinates of cell n, two per vertex of the six-vertex quad.
    void CellUV(int n, float out[12]) const;

    ov::core::CVString name;
    ov::core::CVList chips;
    ov::core::CVVector3 accel;
    float drag = 0.0f;
    ov::core::CVFloat3 spinSpeed;
    int32_t spinMode = 0;
    float size = 1.0f;
    float sizeSpeed = 0.0f;
    float alpha = 0.0f;
    float alphaSpeed[3] = {0, 0, 0};
    int32_t alphaTime[3] = {-1, -1, -1};
    float frameCount = 0.0f;
    float frameSpeed = 0.0f;
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
    float span = 0.0f;
    ov::core::CVColor color;
    CVTexture* texture = nullptr;
    CVParticleEmitter* child = nullptr;
    CVFlag flags;
    float corners[4][10] = {};
    CVMaterial material;
    int32_t cellColumns = 0, cellRows = 0;
    float stretch = 1.0f;

private:
    // A buffer of this frame's drawn quads, at most PARTICLE_BATCH_QUADS:
    // one entry of the mesh queue. The buffers are written again once the
    // queue has been flushed since (MeshQueueGeneration).
    struct Batch
    {
        std::unique_ptr<VXVBuffer> buffer = std::make_unique<VXVBuffer>();
        int capacity = 0; // vertices
    };
    VXVBuffer* BatchBuffer(int vertices);

    std::vector<Batch> batches_;
    unsigned batchGeneration_ = 0;
    size_t batchesUsed_ = 0;
};

class CVParticleEmitterChip : public ov::core::CVListBase
{
public:
    explicit CVParticleEmitterChip(int group) : ov::core::CVListBase(group) {}
    // Its particles live on without their owner.
    ~CVParticleEmitterChip() override;

    int32_t active = 0;
    int32_t emitted = 0;
    int32_t autoDelete = 0;
    ov::core::CVVector3 position;
    ov::core::CVFloat3 rotation;
    float time = 0.0f;
    float startTime = 0.0f;
    float accumulator = 0.0f;
    int32_t attachMode = 0;
    CVActorNode* attachNode = nullptr;
    CVActorNode* aimNode = nullptr;
    float scale = 1.0f;
    int32_t limit = 256;
    int32_t liveCount = 0;
    CVParticleEmitter* emitter = nullptr;
};

class CVParticleEmitter : public ov::core::CVListBase
{
public:
    CVParticleEmitter() : ov::core::CVListBase(-1) {}
    ~CVParticleEmitter() override { chips.RemoveAll(-1); }

    // A new instance, or null when the emitter has no definition.
    CVParticleEmitterChip* Spawn(const CVEmitterSpawn& record);
    void UpdateChips();
    void ClearChips(int group) { chips.RemoveAll(group); }
    void StopChips(int group);
    // How many particles this instance emits this frame (Algorithm of the
    // spawn modes), emitting them.
    int Emit(CVParticleEmitterChip& r, float dt);

    ov::core::CVString name;
    ov::core::CVList chips;
    CVParticle* particle = nullptr;
    float life = -1.0f;
    int32_t spawnMode = 0;
    float density = 0.0f;
    ov::core::CVBox area;
    ov::core::CVVector3 velocity;
    float speedMin = 0.0f, speedMax = 0.0f;
    ov::core::CVFloat3 fixedRotation;
    float spread = 0.0f;
    int32_t limit = 256;
    // Sound effect played when an instance starts (0 = none; set by users).
    int32_t sound = 0;

private:
    CVParticleSpawn BuildRecord(const CVParticleEmitterChip& r) const;
};

class CVParticleMgr
{
public:
    static CVParticleMgr& GetInstance();
    CVParticleMgr() = default;
    virtual ~CVParticleMgr() { ReleaseGroup(-1); }
    CVParticleMgr(const CVParticleMgr&) = delete;
    CVParticleMgr& operator=(const CVParticleMgr&) = delete;

    // Reads a particle file (its first 2000 bytes); 0 when it cannot be read.
    int Load(const char* path);
    // Reads particle text already in memory (the file's first 2000 bytes).
    void LoadText(const char* text, size_t size, const char* path);
    CVParticleEmitter* FindEmitter(const char* name) const;
    CVParticle* FindParticle(const char* name) const;
    CVParticle* GetFirstParticle() const { return static_cast<CVParticle*>(particles.GetFirst()); }
    CVParticleEmitter* GetFirstEmitter() const
    {
        return static_cast<CVParticleEmitter*>(emitters.GetFirst());
    }
    CVParticle* GetParticleAt(int i) const { return static_cast<CVParticle*>(particles.GetAt(i)); }
    CVParticleEmitter* GetEmitterAt(int i) const
    {
        return static_cast<CVParticleEmitter*>(emitters.GetAt(i));
    }
    void Update();
    void Draw();
    void ClearParticles(int group);
    void ClearEmitterChips(int group);
    void StopEmitterChips(int group);
    void ReleaseAll() { ReleaseGroup(-1); }
    void ReleaseGroup(int group);

    ov::core::CVList particles;
    ov::core::CVList emitters;
    float drawDistance = 600.0f;
};

}  // namespace ov::gfx
