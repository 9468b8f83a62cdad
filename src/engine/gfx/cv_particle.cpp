// Particle files, emitters and particles.
#include "engine/gfx/cv_particle.h"

#include "engine/core/c_rand.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/cv_path.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/base/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::core;

namespace ov::gfx {

namespace {

// Turns particle text into pairs of a CVParticle (look and motion) and a CVParticleEmitter (rate
// and starting values), then runs and draws their instances, the chips. An update goes through the
// emitters first: a running emitter chip calls Emit, which builds a spawn record and passes it to
// CVParticle::Spawn. The particle chips are then aged and moved, and drawing writes them as quads
// into batch buffers for the mesh queue. The two kinds of chip share liveCount: Emit raises it,
// and a dying particle chip lowers it through its owner link. That link is cleared when the
// emitter chip dies first.
constexpr int kFileBytes = 2000;
constexpr size_t kNameMax = 63; // particle and sprite block names
constexpr size_t kWordMax = 31; // sprite reference, texture path, alpha and loop words

// Fields are read one character past their limit so a longer token shows.
const char kParticlePattern[] =
    "particle\n\tname %64s\n\tvelocity %f %f %f\n\tvelocity_random %f %f\n\tangle %f\n\tdensity %f\n\tlife "
    "%d\n\tspan %d\n\tscale %f\n\tscale_random %f\n\tmodulus_of_scale %f\n\tcolor %d %d %d %d\n\tadd_alpha "
    "%d "
    "%f %d %f %d %f\n\tattenuation %f\n\tgravity %f %f %f\n\tarea_min %f %f %f\n\tarea_max %f %f %f\n\tlimit "
    "%d\n\tsprite %32s\n\talpha %32s\n\treverse %d\n\tnotrot %d\n\taddrot %d %d\nend\n";
// The two numbers of home need no blank between their conversions, since %d skips leading white
// space by itself.
const char kSpritePattern[] =
    "sprite\n\tname %64s\n\ttexture %32s\n\tframe %d\n\txdiv %d\n\twidth %d\n\theight "
    "%d\n\tspeed %d\n\tloop %32s\n\thome %d%d\nend\n\n";

struct ParticleBlock
{
    // The limit, one excess character and the terminator: 63 + 2 = 65 bytes, just what %64s can
    // write. Changing the limit means changing the width in both patterns too.
    char name[kNameMax + 2] = {};
    float velocity[3] = {}, velocityRandom[2] = {}, angle = 0, density = 0;
    int life = 0, span = 0;
    float scale = 0, scaleRandom = 0, scaleSpeed = 0;
    int color[4] = {};
    int alphaTime[3] = {};
    float alphaRate[3] = {};
    float attenuation = 0, gravity[3] = {}, areaMin[3] = {}, areaMax[3] = {};
    int limit = 0;
    char sprite[kWordMax + 2] = {}, alpha[kWordMax + 2] = {};
    int reverse = 0, notrot = 0, rotMode = 0, rotSpeed = 0;
};

struct SpriteBlock
{
    char name[kNameMax + 2] = {};
    char texture[kWordMax + 2] = {};
    int frame = 0, xdiv = 0, width = 0, height = 0, speed = 0;
    char loop[kWordMax + 2] = {};
    int home[2] = {};
};

bool ParseParticle(const char* at, ParticleBlock* b)
{
    // The number of fields read is not looked at. Scanning stops at the first mismatch and leaves
    // the later fields of b as they were, so a short block keeps the values its caller put there.
    std::sscanf(at, kParticlePattern, b->name, &b->velocity[0], &b->velocity[1], &b->velocity[2],
                &b->velocityRandom[0], &b->velocityRandom[1], &b->angle, &b->density, &b->life, &b->span,
                &b->scale, &b->scaleRandom, &b->scaleSpeed, &b->color[0], &b->color[1], &b->color[2],
                &b->color[3], &b->alphaTime[0], &b->alphaRate[0], &b->alphaTime[1], &b->alphaRate[1],
                &b->alphaTime[2], &b->alphaRate[2], &b->attenuation, &b->gravity[0], &b->gravity[1],
                &b->gravity[2], &b->areaMin[0], &b->areaMin[1], &b->areaMin[2], &b->areaMax[0],
                &b->areaMax[1], &b->areaMax[2], &b->limit, b->sprite, b->alpha, &b->reverse, &b->notrot,
                &b->rotMode, &b->rotSpeed);
    return std::strlen(b->name) <= kNameMax && std::strlen(b->sprite) <= kWordMax &&
           std::strlen(b->alpha) <= kWordMax;
}

// Fields parsed, or -1 when a token was longer than its field.
int ParseSprite(const char* at, SpriteBlock* s)
{
    int n = std::sscanf(at, kSpritePattern, s->name, s->texture, &s->frame, &s->xdiv, &s->width, &s->height,
                        &s->speed, s->loop, &s->home[0], &s->home[1]);
    if (std::strlen(s->name) > kNameMax || std::strlen(s->texture) > kWordMax ||
        std::strlen(s->loop) > kWordMax)
        return -1;
    return n;
}

int CentisecondsToFrames(int value, float fps)
{
    // Passes -1 through as a marker, so it stays recognisable after the conversion. Other values
    // are cut to whole frames: 150 at 60 frames a second gives 90.
    return value == -1 ? -1 : static_cast<int>(static_cast<float>(value) * fps / 100.0f);
}

float U()
{
    // Moves in steps of 0.001 and does not reach 1; the largest value is 0.999.
    return static_cast<float>(ov::core::CRand() % 1000) / 1000.0f;
}

CVMatrix44 BasisMatrix(const CVVector3& dir, const CVVector3& up)
{
    CVMatrix33 b;
    b.SetDirection(dir, up);
    return b.ToMatrix44();
}

// Angles (x, y, z) in degrees of a rotation built as Rx x Ry x Rz.
CVFloat3 EulerAngles(const CVMatrix44& m)
{
    CVFloat3 a;
    // Rounding can push the entry slightly past 1 in size, where asin would return NaN.
    float sy = std::fmax(-1.0f, std::fmin(1.0f, -m.at(0, 2)));
    a.y = std::asin(sy) / CV_DEG_TO_RAD;
    if (std::fabs(sy) < 0.9999f) {
        a.x = std::atan2(m.at(1, 2), m.at(2, 2)) / CV_DEG_TO_RAD;
        a.z = std::atan2(m.at(0, 1), m.at(0, 0)) / CV_DEG_TO_RAD;
    } else {
        // With y near 90 degrees either way, the x and z turns share one axis and the entries used
        // above are close to zero. z is set to 0 and x carries the whole remaining turn.
        a.x = std::atan2(-m.at(2, 1), m.at(1, 1)) / CV_DEG_TO_RAD;
        a.z = 0.0f;
    }
    return a;
}

} // namespace

// ---- CVParticleChip / CVParticleEmitterChip ----

CVParticleChip::~CVParticleChip()
{
    // StopChips can set the count to 0 while particles of this owner are still alive; without the
    // second test their deaths would take it below zero.
    if (owner && owner->liveCount > 0)
        --owner->liveCount;
}

CVParticleEmitterChip::~CVParticleEmitterChip()
{
    // The particles it emitted outlive it: they forget their owner.
    if (!emitter || !emitter->particle)
        return;
    // Searches the one definition that Emit spawns into. A link left behind would make a later
    // particle destructor write into a freed emitter chip. The definition must therefore still
    // exist when its emitter chips die.
    for (CVListBase* c = emitter->particle->chips.GetFirst(); c; c = c->GetNext()) {
        auto* chip = static_cast<CVParticleChip*>(c);
        if (chip->owner == this)
            chip->owner = nullptr;
    }
}

// ---- CVParticle ----

CVParticle::~CVParticle()
{
    chips.RemoveAll(-1);
}

void CVParticle::BuildQuad()
{
    // The corners run upper left, upper right, lower right, lower left around the origin, so size
    // scales the quad about its centre. Texture coordinates are those of the first cell.
    for (int i = 0; i < 4; ++i) {
        float* c = corners[i];
        c[0] = i == 1 || i == 2 ? 0.5f : -0.5f;
        c[1] = i == 0 || i == 1 ? 0.5f : -0.5f;
        c[2] = 0.0f;
        c[3] = 0.0f, c[4] = 1.0f, c[5] = 0.0f;
        c[6] = i == 1 || i == 2 ? uMax : uMin;
        c[7] = i == 2 || i == 3 ? vMax : vMin;
        c[8] = c[9] = 0.0f;
    }
    // Needs frameCount and the texture limits set beforehand. A cell 0.25 wide and high gives 4
    // columns and 4 rows.
    if (frameCount >= 1.0f) {
        cellColumns = static_cast<int>(1.0f / (uMax - uMin));
        cellRows = static_cast<int>(1.0f / (vMax - vMin));
    }
}

void CVParticle::CellUV(int n, float out[12]) const
{
    // Two triangles from four corners. DrawChips walks its corners with the same table and pairs
    // them with these coordinates by position, so both tables must change together.
    static const int order[6] = {0, 1, 3, 1, 2, 3};
    float cu = 0.0f, cv = 0.0f;
    if (frameCount >= 1.0f && cellColumns > 0 && cellRows > 0) {
        // Cells are numbered along the rows. In a 4 by 4 grid, cell 5 is column 1 of row 1, which
        // shifts both coordinates by 0.25.
        cu = static_cast<float>(n % cellColumns) / static_cast<float>(cellColumns);
        cv = static_cast<float>(n / cellColumns) / static_cast<float>(cellRows);
    }
    for (int k = 0; k < 6; ++k) {
        int i = order[k];
        out[k * 2] = cu + (i == 1 || i == 2 ? uMax : uMin);
        out[k * 2 + 1] = cv + (i == 2 || i == 3 ? vMax : vMin);
    }
}

void CVParticle::Spawn(const CVParticleSpawn& r)
{
    if (!texture)
        return;
    auto* c = new CVParticleChip(r.group);
    c->position = r.position, c->velocity = r.velocity, c->rotation = r.rotation;
    // Mode 3 scales the spin by a random factor from -1 to 0.998, so U() = 0.25 gives half speed
    // backwards. Modes 4 and 5 keep one direction and vary only the amount. Other values leave the
    // spin the chip was built with.
    switch (spinMode) {
    case 1:
        c->spin = spinSpeed;
        break;
    case 2:
        c->spin = spinSpeed.Scale(-1.0f);
        break;
    case 3:
        c->spin = spinSpeed.Scale((U() - 0.5f) * 2.0f);
        break;
    case 4:
        c->spin = spinSpeed.Scale(U());
        break;
    case 5:
        c->spin = spinSpeed.Scale(-U());
        break;
    default:
        break;
    }
    c->size = size * r.scale;
    c->stretch = stretch;
    c->alpha = alpha;
    c->age = r.age;
    c->attachMode = r.attachMode, c->attachNode = r.attachNode, c->scale = r.scale, c->owner = r.owner;
    chips.AddTail(c);
    // A child emitter gets one instance per particle, placed where the particle starts. Position
    // and rotation are copied, so the instance does not follow the particle afterwards.
    if (child) {
        CVEmitterSpawn s;
        s.position = c->position, s.rotation = c->rotation, s.active = 1, s.scale = 1.0f;
        child->Spawn(s);
    }
}

void CVParticle::UpdateChips()
{
    if (!texture)
        return;
    // Counted in frames, the unit the loader converts span and the alpha times to.
    const float dt = GetFrameClock().elapsed;
    for (CVListBase* e = chips.GetFirst(); e;) {
        auto* c = static_cast<CVParticleChip*>(e);
        // The next link is read before the chip may be deleted below.
        e = e->GetNext();
        c->age += dt;
        if (c->age > span) {
            chips.Remove(c);
            delete c;
            continue;
        }
        // A negative age is a delay: the chip gets older but does not move, fade or grow until it
        // reaches 0.
        if (c->age < 0.0f)
            continue;
        // drag is the share of velocity kept per frame, so 1 means no slowing. With drag 0.9, no
        // acceleration and dt 1, a speed of 10 becomes 9. The position below already uses the new
        // velocity.
        c->velocity = c->velocity.Add(accel.Subtract(c->velocity.Scale(1.0f - drag)).Scale(dt));
        c->position = c->position.Add(c->velocity.Scale(c->scale * dt));
        c->rotation = c->rotation.Add(c->spin.Scale(dt));
        c->alpha = std::fmin(1.0f, std::fmax(0.0f, c->alpha + c->alphaSpeed * dt));
        int stage = c->alphaStage;
        // At most one stage is entered per update, and its rate first acts in the next one, as
        // alpha has already moved. A time of -1 holds the chip at its current stage, so later
        // stages are not reached either.
        if (stage < 3 && alphaTime[stage] >= 0 && static_cast<int>(c->age) >= alphaTime[stage]) {
            c->alphaSpeed = alphaSpeed[stage];
            ++c->alphaStage;
        }
        c->size += sizeSpeed * c->scale * dt;
        // The frame falls back to 0 and drops any excess. With 4 frames and a speed of 0.5 per
        // update, each cell lasts two updates and the ninth shows the first again.
        if (frameCount > 1.0f) {
            c->frame += frameSpeed * dt;
            if (c->frame >= frameCount)
                c->frame = 0.0f;
        }
    }
}

VXVBuffer* CVParticle::BatchBuffer(int vertices)
{
    const unsigned generation = MeshQueueGeneration();
    // Within one generation each batch takes a buffer of its own, because draws already queued
    // still refer to the earlier ones. A new generation starts again from the first buffer.
    if (generation != batchGeneration_)
        batchGeneration_ = generation, batchesUsed_ = 0;
    if (batchesUsed_ == batches_.size())
        batches_.emplace_back();
    Batch& batch = batches_[batchesUsed_];
    VXVBuffer* vb = batch.buffer.get();
    // A capacity of 60 vertices asked for 90 grows to 120, as doubling wins over the request, up
    // to the size of a full batch.
    if (batch.capacity < vertices) {
        // Grown in steps, never shrunk: an entry still queued keeps its count within it.
        const int want = std::min(std::max(vertices, batch.capacity * 2), PARTICLE_BATCH_QUADS * 6);
        vb->Release();
        // Stays 0 until both buffers are ready. After a failure the slot is not counted as used
        // either, so the next call builds it anew.
        batch.capacity = 0;
        uint16_t* idx = nullptr;
        if (!vb->CreateVertices(0, want, 0, true, false) || !vb->CreateIndices(want) ||
            !vb->LockIndices(reinterpret_cast<void**>(&idx), 0, want * 2) || !idx) {
            vb->Release();
            return nullptr;
        }
        // The vertices are written out per triangle, so the indices simply count up. Being 16 bits
        // wide, they limit a batch to 65536 vertices.
        for (int k = 0; k < want; ++k)
            idx[k] = static_cast<uint16_t>(k);
        vb->UnlockIndices();
        batch.capacity = want;
    }
    ++batchesUsed_;
    return vb;
}

void CVParticle::DrawChips()
{
    if (chips.GetCount() == 0)
        return;
    CVScreen& screen = CVScreen::GetInstance();
    screen.SetCullEnable(0);
    screen.SetDepthState(1, 0);
    screen.SetAlphaBlend(1);
    screen.SetLighting(0);
    CVCamera* camera = CVCameraMgr::GetInstance().GetCurrent();
    const CVVector3 eye = camera ? camera->GetEye() : CVVector3();
    const bool additive = flags.GetBit(PARTICLE_BIT_ADDITIVE) != 0;
    const float maxDistance = CVParticleMgr::GetInstance().drawDistance;
    material.textures[0] = texture;
    // Without a surface the loop below still runs and keeps the stretch of velocity-aligned
    // particles up to date, but opens no batch.
    const bool drawn = texture && texture->GetSurface();
    screen.SetBlendMode(additive ? 1 : 0);
    material.diffuse = color;
    screen.SetMaterialTexture(&material);
    // The quads go into batches of their own vertices, written straight into
    // the batch's buffer: the corners moved into the world, the cell's texture
    // coordinates and the particle's colour on each vertex, in the particles'
    // order. A batch is one entry: identity world, white, no depth write.
    VXVBuffer* batch = nullptr;
    float* out = nullptr;
    int quads = 0, room = 0;
    // Ends the open batch: the vertices are unlocked before the draw is queued, and the state is
    // reset so that the next visible particle opens a new batch. Does nothing when none is open.
    auto close = [&] {
        if (!batch)
            return;
        batch->UnlockVertices();
        if (quads > 0) {
            SetShaderParamSlot(1, 1, 1, 1, 10);
            QueueMeshDraw(batch, quads * 6, nullptr, DrawColorFromBytes(255, 255, 255, 255), 1, 0);
        }
        batch = nullptr, out = nullptr, quads = room = 0;
    };
    int left = chips.GetCount(); // the particles from this one on: enough room for what is drawn
    static const int order[6] = {0, 1, 3, 1, 2, 3};
    auto byte = [](float v) { return static_cast<uint8_t>(std::fmin(255.0f, std::fmax(0.0f, v))); };
    const uint8_t r = byte(color.r), g = byte(color.g), b = byte(color.b);
    for (CVListBase* e = chips.GetFirst(); e;) {
        auto* c = static_cast<CVParticleChip*>(e);
        // Counts this particle and those after it. If the first two of 10 are culled, the third
        // opens its batch with here = 8, enough even if no further one is skipped.
        const int here = left--;
        // Particles directly following at exactly the same position are skipped.
        e = e->GetNext();
        while (e) {
            const CVVector3& p = static_cast<CVParticleChip*>(e)->position;
            if (p.x != c->position.x || p.y != c->position.y || p.z != c->position.z)
                break;
            e = e->GetNext();
            --left;
        }
        const CVVector3 d = c->position.Subtract(eye);
        const float distance = d.Length();
        // Written as a negated "less than" so that a NaN distance is culled as well.
        if (!flags.GetBit(PARTICLE_BIT_NO_CULL) && !(distance < maxDistance))
            continue;
        CVMatrix44 basis;
        // A particle exactly at the eye has no direction; the zero vector is passed on instead of
        // being normalised.
        const CVVector3 dir = distance > 0.0f ? d.Normalized() : d;
        // The first flag that is set decides: upright, then along the velocity, then billboard.
        // The chip's own three angles count only when none of them is set.
        if (flags.GetBit(PARTICLE_BIT_UPRIGHT)) {
            basis = BasisMatrix(dir, CVVector3(0, 1, 0));
        } else if (flags.GetBit(PARTICLE_BIT_ALONG_VELOCITY)) {
            basis = BasisMatrix(dir, c->velocity.Normalized().Negated());
            // Stored in the chip and applied to the height only. A speed of 0.2 gives 0.2 * 10 + 1
            // = 3, a quad three times as tall as it is wide.
            if (flags.GetBit(PARTICLE_BIT_STRETCH))
                c->stretch = c->velocity.Length() * 10.0f + 1.0f;
        } else if (flags.GetBit(PARTICLE_BIT_BILLBOARD)) {
            // The up axis turned about z: (0, 1, 0) through the z rotation.
            float cz, sz;
            CVSinCos(c->rotation.z, &cz, &sz);
            basis = BasisMatrix(dir, CVVector3(-sz, cz, 0));
        } else {
            basis = MakeRotationXYZ(c->rotation.x, c->rotation.y, c->rotation.z);
        }
        if (!drawn)
            continue;
        if (!batch) {
            room = std::min(here, PARTICLE_BATCH_QUADS);
            batch = BatchBuffer(room * 6);
            // If no buffer can be had, the remaining particles are left out for this frame.
            // Leaving by break still runs the code that sets the screen states back.
            if (!batch || !batch->LockVertices(reinterpret_cast<void**>(&out)) || !out) {
                batch = nullptr;
                break;
            }
        }
        // World = scale x basis x translation (row vectors; the basis is a
        // rotation): the basis rows scaled, the position last.
        const float sx = c->size, sy = c->size * c->stretch;
        const float* bm = basis.m;
        const float m[16] = {sx * bm[0], sx * bm[1], sx * bm[2], 0, sy * bm[4], sy * bm[5], sy * bm[6], 0,
                             bm[8],      bm[9],      bm[10],     0, c->position.x, c->position.y, c->position.z, 1};
        float uv[12];
        CellUV(frameCount >= 1.0f ? static_cast<int>(c->frame) : 0, uv);
        // Red, green and blue come from the definition, alpha from the chip, so particles in one
        // batch can fade separately.
        const uint32_t argb = uint32_t(byte(c->alpha * 255.0f)) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        float colour;
        // The vertex is written as floats, but this slot must hold the packed colour bit for bit;
        // a numeric conversion would change the bits.
        std::memcpy(&colour, &argb, 4);
        // Nine floats per vertex and six vertices per quad: out moves on by 54 floats for each
        // particle.
        for (int k = 0; k < 6; ++k, out += 9) {
            const float* q = corners[order[k]];
            out[0] = q[0] * m[0] + q[1] * m[4] + q[2] * m[8] + m[12];
            out[1] = q[0] * m[1] + q[1] * m[5] + q[2] * m[9] + m[13];
            out[2] = q[0] * m[2] + q[1] * m[6] + q[2] * m[10] + m[14];
            out[3] = q[3], out[4] = q[4], out[5] = q[5];
            out[6] = uv[k * 2], out[7] = uv[k * 2 + 1];
            out[8] = colour;
        }
        if (++quads == room)
            close();
    }
    // Queues the last batch, which is usually not full. It must come before the states are set
    // back.
    close();
    screen.SetMaterialTexture(nullptr);
    if (additive)
        screen.SetBlendMode(0);
    screen.SetDepthState(1, 1);
    screen.SetCullEnable(1);
}

// ---- CVParticleEmitter ----

CVParticleEmitterChip* CVParticleEmitter::Spawn(const CVEmitterSpawn& r)
{
    if (!particle)
        return nullptr;
    auto* c = new CVParticleEmitterChip(r.group);
    c->active = r.active, c->autoDelete = r.autoDelete;
    c->position = r.position, c->rotation = r.rotation;
    // A negative start time is a delay: at -30 with dt 1, Emit returns at once for 30 updates
    // while UpdateChips keeps adding to the time.
    c->time = c->startTime = static_cast<float>(r.startTime);
    c->attachMode = r.attachMode, c->attachNode = r.attachNode, c->aimNode = r.aimNode;
    c->scale = r.scale;
    // Copied per instance, so changing the emitter's limit later does not reach instances already
    // running.
    c->limit = limit;
    c->emitter = this;
    chips.AddTail(c);
    return c;
}

void CVParticleEmitter::StopChips(int group)
{
    for (CVListBase* e = chips.GetFirst(); e; e = e->GetNext()) {
        // Group -1 stops all instances, and an instance of kind -1 is stopped whichever group is
        // asked for.
        if (group != -1 && e->GetKind() != group && e->GetKind() != -1)
            continue;
        auto* r = static_cast<CVParticleEmitterChip*>(e);
        // Rewinds the instance but keeps it in the list, and its particles live on. Being
        // inactive, it is deleted by the next UpdateChips if autoDelete is set.
        r->time = r->startTime, r->accumulator = 0.0f, r->liveCount = 0, r->active = 0, r->emitted = 0;
    }
}

CVParticleSpawn CVParticleEmitter::BuildRecord(const CVParticleEmitterChip& r) const
{
    CVParticleSpawn s;
    CVVector3 p = r.position;
    // Only the extent of area counts, centred on the instance. With minX 2 and maxX 6, U() = 0.75
    // moves the point by 0.25 * 4 = 1.
    p.x += (U() - 0.5f) * (area.maxX - area.minX);
    p.y += (U() - 0.5f) * (area.maxY - area.minY);
    p.z += (U() - 0.5f) * (area.maxZ - area.minZ);
    float speed = speedMin + U() * (speedMax - speedMin);
    CVVector3 v = velocity.Scale(speed);
    // Each axis turns by at most a quarter of spread either way: a spread of 40 gives -10 to just
    // under 10 degrees.
    float az = (U() - 0.5f) * spread * 0.5f;
    float ay = (U() - 0.5f) * spread * 0.5f;
    float ax = (U() - 0.5f) * spread * 0.5f;
    v = MakeRotationXYZ(ax, ay, az).TransformCoord(v);
    CVFloat3 rot = fixedRotation;
    // Unattached particles start at a random angle about each axis; the other modes use
    // fixedRotation.
    if (r.attachMode == 0) {
        rot.z = U() * 360.0f;
        rot.y = U() * 360.0f;
        rot.x = U() * 360.0f;
    }
    if (r.attachMode == 1 && r.attachNode) {
        CVMatrix44 m;
        CVVector3 from = r.attachNode->GetWorldPosition();
        if (r.aimNode) {
            m = BasisMatrix(r.aimNode->GetWorldPosition().Subtract(from).Normalized(), CVVector3(0, 1, 0));
        } else if (!particle || !particle->flags.GetBit(PARTICLE_BIT_NO_NODE_ROTATION)) {
            const CVMatrix44& w = r.attachNode->worldMatrix;
            // Normalising the rows removes the node's scale, so only its rotation turns the
            // velocity and the particle.
            for (int row = 0; row < 3; ++row) {
                CVVector3 a = CVVector3(w.at(row, 0), w.at(row, 1), w.at(row, 2)).Normalized();
                m.at(row, 0) = a.x, m.at(row, 1) = a.y, m.at(row, 2) = a.z;
            }
        }
        // The node's position replaces the point worked out above, including the random offset
        // within area.
        p = from;
        v = m.TransformCoord(v);
        // The particle keeps only three angles, so its own rotation followed by the node's is
        // folded back into one set.
        rot = EulerAngles(m.Multiply(MakeRotationXYZ(rot.x, rot.y, rot.z)));
    }
    s.position = p, s.rotation = rot, s.velocity = v, s.age = 0.0f;
    s.group = r.GetKind(), s.attachMode = r.attachMode, s.attachNode = r.attachNode, s.scale = r.scale;
    // The owner link must be writable, since the particle's destructor lowers liveCount through
    // it.
    s.owner = const_cast<CVParticleEmitterChip*>(&r);
    return s;
}

int CVParticleEmitter::Emit(CVParticleEmitterChip& r, float dt)
{
    if (r.time < 0.0f)
        return 0;
    int emittedNow = 0;
    for (bool first = true;; first = false) {
        bool emit = false;
        // Modes 1 and 2 divide by the whole part of the density: below 1 they
        // emit nothing. Values past the int range are held at its limit.
        const int whole = density >= 2147483520.0f ? 2147483520
                          : density >= 0.0f        ? static_cast<int>(density)
                                                   : -1;
        const int now = r.time >= 2147483520.0f ? 2147483520 : static_cast<int>(r.time);
        switch (spawnMode) {
        // Fires in each update whose whole time equals the density: with 30, while the time is
        // from 30 up to but not including 31. A negative density becomes -1 and never matches.
        case 0:
            emit = now == whole;
            break;
        // A chance of one in whole per update, independent of dt.
        case 1:
            emit = whole >= 1 && ov::core::CRand() % whole == 0;
            break;
        // Fires when the whole time is a multiple of the density, time 0 included.
        case 2:
            emit = whole >= 1 && now % whole == 0;
            break;
        // Density is particles per frame here, added once per call. From 0 with density 2.5 and dt
        // 1 the value passes 2.5, 1.5 and 0.5, emits three and keeps -0.5. The next call starts
        // from 2.0 and emits three more.
        case 3:
            if (first)
                r.accumulator += density * dt;
            emit = r.accumulator >= 0.0f;
            if (emit)
                r.accumulator -= 1.0f;
            break;
        default:
            break;
        }
        if (emit) {
            if (particle)
                particle->Spawn(BuildRecord(r));
            ++r.liveCount;
            ++emittedNow;
            r.emitted = 1;
        }
        // Only mode 3 can emit more than once per call, up to the instance's limit or 50. What is
        // left in the accumulator carries over to the next update.
        if (spawnMode != 3 || !emit || r.liveCount >= r.limit || emittedNow >= 50)
            break;
    }
    return emittedNow;
}

void CVParticleEmitter::UpdateChips()
{
    const float dt = GetFrameClock().elapsed;
    for (CVListBase* e = chips.GetFirst(); e;) {
        auto* r = static_cast<CVParticleEmitterChip*>(e);
        e = e->GetNext();
        r->emitted = 0;
        // A life of -1 means no end. An instance at its limit does not run either, so its time
        // stands still until one of its particles dies.
        bool emits = r->active != 0 && (life > r->time || life == -1.0f) && r->liveCount < r->limit;
        if (!emits) {
            if (r->autoDelete) {
                chips.Remove(r);
                // The destructor clears the owner links of particles still alive, so they finish
                // their span without the instance.
                delete r;
            }
            continue;
        }
        Emit(*r, dt);
        r->time += dt;
    }
}

// ---- CVParticleMgr ----

CVParticleMgr& CVParticleMgr::GetInstance()
{
    static CVParticleMgr instance;
    return instance;
}

int CVParticleMgr::Load(const char* path)
{
    char buffer[2048] = {};
    int32_t n = CVFileMgr::GetInstance().ReadFile(path, buffer, kFileBytes);
    // Both an empty file and a failed read give 0. A return of 1 says that text was read, not that
    // it held a usable block.
    if (n <= 0)
        return 0;
    LoadText(buffer, static_cast<size_t>(n), path);
    return 1;
}

void CVParticleMgr::LoadText(const char* text, size_t size, const char* path)
{
    // The copy is cut to kFileBytes and supplies the terminator that strstr and sscanf need, so
    // the caller's text may lack one.
    std::string buffer(text, size < kFileBytes ? size : kFileBytes);
    const char* base = buffer.c_str();
    CVPath filePath(path ? path : "");
    CVPath folder = filePath.GetDirectory(0);
    std::string title = filePath.GetFileName().GetString();
    if (size_t dot = title.find_last_of('.'); dot != std::string::npos)
        title.erase(dot);
    // The rate is worked into the stored values, so a later change of it does not rescale
    // definitions already loaded.
    const float fps = GetFrameClock().frameRate;
    // Both records live across the loop: a field that a block does not reach keeps the value from
    // the block before it.
    ParticleBlock block;
    SpriteBlock sprite;
    for (const char* at = std::strstr(base, "particle"); at; at = std::strstr(at + 1, "particle")) {
        ParticleBlock next = block;
        if (!ParseParticle(at, &next)) {
            OV_LOG_WARN("gfx", "VParticle: %s: block at byte %d has a token longer than its field, skipped",
                         filePath.GetString(), static_cast<int>(at - base));
            continue;
        }
        block = next;
        for (const char* s = std::strstr(base, "sprite"); s; s = std::strstr(s + 1, "sprite")) {
            SpriteBlock candidate = sprite;
            int fields = ParseSprite(s, &candidate);
            if (fields < 0) {
                OV_LOG_WARN("gfx", "VParticle: %s: sprite block at byte %d has a token longer than its field, "
                             "skipped",
                             filePath.GetString(), static_cast<int>(s - base));
                continue;
            }
            // The search also hits the "sprite" line inside a particle block. No "name" follows
            // there, so no field is read and the hit is passed over.
            if (fields < 1)
                continue;
            sprite = candidate;
            if (std::strcmp(sprite.name, block.sprite) == 0)
                break;
        }
        auto* def = new CVParticle;
        def->name = block.name;
        def->span = static_cast<float>(CentisecondsToFrames(block.span, fps));
        def->size = block.scale;
        def->sizeSpeed = block.scaleSpeed;
        def->color.Set(float(block.color[0]), float(block.color[1]), float(block.color[2]),
                       float(block.color[3]));
        def->alpha = static_cast<float>(block.color[3]) / 255.0f;
        for (int k = 0; k < 3; ++k) {
            def->alphaTime[k] = CentisecondsToFrames(block.alphaTime[k], fps);
            // A rate per second becomes one per frame: 1.0 at 50 frames a second is 0.02.
            def->alphaSpeed[k] = block.alphaRate[k] / fps;
        }
        // Above 1 the damping in UpdateChips would change sign and speed the particle up by
        // itself.
        def->drag = std::fmin(block.attenuation, 1.0f);
        def->accel = CVVector3(block.gravity[0], block.gravity[1], block.gravity[2]).Scale(0.5f);
        def->spinMode = block.rotMode;
        def->spinSpeed.Set(0, 0, static_cast<float>(block.rotSpeed) * 0.5f);
        def->frameCount = static_cast<float>(sprite.frame);
        // A grid below one cell across is read as one cell (it divides).
        int xdiv = sprite.xdiv >= 1 ? sprite.xdiv : 1;
        def->uMin = def->vMin = 0.0f;
        // Cells take the same share of the texture both ways: xdiv 4 gives 0.25 by 0.25. The width
        // and height of the sprite block are not used.
        def->uMax = def->vMax = 1.0f / static_cast<float>(xdiv);
        def->frameSpeed = static_cast<float>(sprite.speed) / fps;
        def->flags.SetBit(PARTICLE_BIT_BILLBOARD, 1);
        def->flags.SetBit(PARTICLE_BIT_ADDITIVE, std::strcmp(block.alpha, "normal") != 0);
        CVVector3 vel(block.velocity[0], block.velocity[1], block.velocity[2]);
        def->flags.SetBit(PARTICLE_BIT_FAST, vel.Length() >= 1.0f);
        // Must follow the frame count and texture limits, from which it takes the corner
        // coordinates and the grid.
        def->BuildQuad();
        def->texture = CVTextureMgr::GetInstance().Load(folder.Concat(sprite.texture), 1, 1);
        particles.AddTail(def);

        auto* em = new CVParticleEmitter;
        em->velocity = vel.Scale(0.5f);
        em->speedMin = block.velocityRandom[0], em->speedMax = block.velocityRandom[1];
        em->spread = block.angle;
        em->density = block.density;
        em->life = static_cast<float>(CentisecondsToFrames(block.life, fps));
        em->area.Set(block.areaMin[0], block.areaMax[0], block.areaMin[1], block.areaMax[1], block.areaMin[2],
                     block.areaMax[2]);
        em->limit = block.limit;
        // Loaded emitters use the accumulating mode, in which density means particles per frame.
        em->spawnMode = 3;
        em->particle = def;
        // Emitters from one file share its title, while particles carry their block's name.
        // FindEmitter returns the first match, so it finds the emitter of the first block loaded
        // under that title.
        em->name = title.c_str();
        emitters.AddTail(em);
    }
}

CVParticleEmitter* CVParticleMgr::FindEmitter(const char* name) const
{
    for (CVListBase* e = emitters.GetFirst(); e; e = e->GetNext()) {
        auto* em = static_cast<CVParticleEmitter*>(e);
        if (em->name.GetLength() > 0 && em->name == (name ? name : ""))
            return em;
    }
    return nullptr;
}

CVParticle* CVParticleMgr::FindParticle(const char* name) const
{
    for (CVListBase* e = particles.GetFirst(); e; e = e->GetNext())
        if (static_cast<CVParticle*>(e)->name == (name ? name : ""))
            return static_cast<CVParticle*>(e);
    return nullptr;
}

void CVParticleMgr::Update()
{
    // Emitters run first, so a new particle gets its first step in the same update: at dt 1 it is
    // first drawn with age 1.
    for (CVListBase* e = emitters.GetFirst(); e; e = e->GetNext())
        static_cast<CVParticleEmitter*>(e)->UpdateChips();
    for (CVListBase* e = particles.GetFirst(); e; e = e->GetNext())
        static_cast<CVParticle*>(e)->UpdateChips();
}

void CVParticleMgr::Draw()
{
    for (CVListBase* e = particles.GetFirst(); e; e = e->GetNext())
        static_cast<CVParticle*>(e)->DrawChips();
}

void CVParticleMgr::ClearParticles(int group)
{
    for (CVListBase* e = particles.GetFirst(); e; e = e->GetNext())
        static_cast<CVParticle*>(e)->ClearChips(group);
}

void CVParticleMgr::ClearEmitterChips(int group)
{
    // Removes the emitter instances themselves; StopEmitterChips only rewinds them and keeps them
    // for another start.
    for (CVListBase* e = emitters.GetFirst(); e; e = e->GetNext())
        static_cast<CVParticleEmitter*>(e)->ClearChips(group);
}

void CVParticleMgr::StopEmitterChips(int group)
{
    for (CVListBase* e = emitters.GetFirst(); e; e = e->GetNext())
        static_cast<CVParticleEmitter*>(e)->StopChips(group);
}

void CVParticleMgr::ReleaseGroup(int group)
{
    // Emitters first: their instances clear the owner links in the particles.
    emitters.RemoveAll(group);
    particles.RemoveAll(group);
}

}  // namespace ov::gfx
