// The sea surface and the underwater plane: 8 x 8 tiles of 160 units built
// into the empty model the actor manager gives them. The normal maps belong
// to the texture manager (released with its lists at the battle's end).
#include "battle3d/battle_actors.h"

#include "engine/core/engine_scene.h"
#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_actor_shape.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/mesh_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::battle3d {

// Shared by all sea actors and advanced by Draw, so each further draw in a frame moves the waves
// on as well.
CVVector3 CActSeaSimple::scrollA;
CVVector3 CActSeaSimple::scrollB;

// Grows evenly from 0 at the centre to 255 at distance 640 and beyond; 320 gives 127.
int UnderwaterShade(float distance)
{
    return static_cast<int>(std::min(std::max(distance / 640.0f, 0.0f), 1.0f) * 255.0f);
}

namespace {

constexpr int kSide = WATER_QUADS + 1; // vertices per tile side

CVTexture* LoadWaterMap(const char* path)
{
    return CVTextureMgr::GetInstance().Load(CVPath(path), 1, 1);
}

// One tile node of the water model, with one shape at level 0.
CVShape* AddTile(CVModel* model, CVShader* effect, CVMaterial* material)
{
    // Node and shape are handed to the model's lists and not freed here. The box starts out reset
    // so that the caller can grow it vertex by vertex.
    auto* node = new CVNode;
    node->owner = model;
    node->flags.SetBit(NODE_BIT_DRAWN, 1).SetBit(NODE_BIT_HAS_SHAPES, 1).SetBit(5, 0);
    node->box.Reset();
    auto* shape = new CVShape(node);
    shape->SetMaterial(material);
    shape->effect = effect;
    node->shapes.AddTail(shape);
    model->nodes.AddTail(node);
    return shape;
}

// Columns run towards +x and rows towards -z, so the tiles together cover -640 to 640 both ways.
// Tile j = 2, k = 3 starts at x -160, z 320.
void TileOrigin(int j, int k, float* x, float* z)
{
    *x = WATER_TILE_SIZE * float(k) - 640.0f;
    *z = 640.0f - WATER_TILE_SIZE * float(j);
}

} // namespace

// ---- CActSeaSimple ----

CActSeaSimple::CActSeaSimple(int32_t kind) : CVActor(kind)
{
    flags.SetBit(BATTLE_BIT_NOT_PASS1, 1);
}

CActSeaSimple::~CActSeaSimple() = default;

// Also creates the shader, so it has to run before the tiles are built with it.
void CActSeaSimple::LoadTextures()
{
    normalMap[0] = LoadWaterMap("BG/sea01.tga");
    normalMap[1] = LoadWaterMap("BG/6185-NORMAL.TGA");
    shader = CVShaderMgr::GetInstance().Create("", "sea_simple", 0);
}

// Loads the maps even without a model; with one, it fills the model with tiles. Each call adds a
// full set, so the model has to be empty beforehand.
int CActSeaSimple::Update(CVScript*)
{
    LoadTextures();
    if (!model)
        return 1;
    model->userFloat = 10.0f;
    model->userValue = 10;
    std::vector<uint16_t> indices;
    for (int r = 0; r < WATER_QUADS; ++r)
        for (int c = 0; c < WATER_QUADS; ++c) {
            // a is a corner and b the one in the next row. The first quad gives 0, 1, kSide + 1
            // and kSide + 1, kSide, 0. The numbering is local to a tile, so one index list serves
            // them all.
            const uint16_t a = uint16_t(kSide * r + c), b = uint16_t(kSide * (r + 1) + c);
            indices.insert(indices.end(), {a, uint16_t(a + 1), uint16_t(b + 1), uint16_t(b + 1), b, a});
        }
    for (int j = 0; j < WATER_TILES; ++j)
        for (int k = 0; k < WATER_TILES; ++k) {
            CVMaterial* material = CVMaterialMgr::GetInstance().Create();
            // The sea's look: the first map as the surface picture.
            material->textures[0] = normalMap[0];
            CVShape* shape = AddTile(model, shader, material);
            float ox = 0, oz = 0;
            TileOrigin(j, k, &ox, &oz);
            std::vector<float> v;
            v.reserve(size_t(kSide) * kSide * 10);
            for (int r = 0; r < kSide; ++r)
                for (int c = 0; c < kSide; ++c) {
                    const float x = ox + float(c) * WATER_TILE_SIZE / WATER_QUADS;
                    const float z = oz - float(r) * WATER_TILE_SIZE / WATER_QUADS;
                    // Ten floats: position, normal and two texture coordinate pairs. The
                    // coordinates come from the position on the whole sheet, not within the tile,
                    // so the pattern runs on across the seams and repeats every 100 units.
                    v.insert(v.end(), {x, 0.0f, z, 0.0f, 1.0f, 0.0f, x * 0.01f, z * 0.01f, x * 0.01f, z * 0.01f});
                    shape->node->box.Expand(x, 0.0f, z);
                }
            shape->vbuffer.flags |= 1;
            shape->vbuffer.SetPlainVertices(v.data(), kSide * kSide);
            shape->vbuffer.AddPrimInfo(2, 0, int32_t(indices.size()) - 2, 0, 0, true);
            shape->vbuffer.Build(indices.data(), int(indices.size()));
        }
    // Comes after the tiles are in the model, since Draw reaches the shader through the actor's
    // nodes and shapes.
    SetModel(model);
    return 1;
}

// Sets the shader up once, through the first shape, because the tiles share it. Without a shape or
// shader the setup and the scrolling are skipped, but the base class still draws.
void CActSeaSimple::Draw(CVRendState& state, int prepare)
{
    if (!flags.GetBit(ACTOR_BIT_VISIBLE) || !flags.GetBit(ACTOR_BIT_ACTIVE))
        return;
    if (prepare)
        UpdateShapeMatrices();
    CVActorNode* first = GetFirstNode();
    CVActorShape* firstShape = first ? static_cast<CVActorShape*>(first->shapes.GetFirst()) : nullptr;
    if (model && firstShape && firstShape->shape && firstShape->shape->effect) {
        CVShader* sh = firstShape->shape->effect;
        CVScreen& screen = CVScreen::GetInstance();
        CVRendererDefault& renderer = CVRendererDefault::GetInstance();
        const CVColor& hf = renderer.heightFogColor;
        // Three colours in a row: the fog, the height fog and a fixed dark blue.
        float colours[12] = {screen.fogColor.r, screen.fogColor.g, screen.fogColor.b, screen.fogColor.a,
                             hf.r, hf.g, hf.b, hf.a, 20, 20, 50, 255};
        sh->SetColorArray(19, colours);
        // These stay set for whatever is drawn next, so they are taken out again after the draw
        // below.
        for (int i = 0; i < 2; ++i)
            SetQueueExtraTexture(i, normalMap[i] ? normalMap[i]->GetSurface() : nullptr);
        if (g_pDrawDevice) {
            g_pDrawDevice->SetDrawParams(screen.fogNear, screen.fogFar, 0.5f);
            g_pDrawDevice->SetColorRGB(uint8_t(screen.fogColor.r), uint8_t(screen.fogColor.g),
                                       uint8_t(screen.fogColor.b));
        }
        sh->SetTexture(10, renderer.target);
        if (state.kindWord == 2) {
            // The light view: its view-projection and the texture-space form
            // the shadow is looked up with; the depth allowance is the
            // actors' (the light view's depth spans 3000 units).
            sh->SetMatrix(4, renderer.texMatrix[0].m, 0);
            sh->SetMatrix(5, renderer.texMatrix[1].m, 0);
            sh->SetFloat(30, 0.0001f);
            sh->SetFloat(31, 0.0f);
        }
        if (CVCamera* cam = CVCameraMgr::GetInstance().GetCurrent()) {
            const CVVector3 dir = cam->GetTarget().Subtract(cam->GetEye()).Normalized();
            sh->SetVector(14, dir.x, dir.y);
        }
        sh->SetVector(15, scrollA.x, scrollA.y);
        sh->SetVector(16, scrollB.x, scrollB.y);
        SetShaderParamSlot(scrollA.x, scrollA.y, scrollA.z, 1.0f, 2);
        SetShaderParamSlot(scrollB.x, scrollB.y, scrollB.z, 1.0f, 3);
        const float f = GetFrameClock().frameRate;
        // Moved on after the values were handed over, so the change shows at the next draw.
        // Dividing by the frame rate keeps the speed per second the same: at 50 frames a step of
        // 0.02 / 50 = 0.0004.
        scrollA.x += 0.02f / f, scrollA.y += 0.02f / f;
        scrollB.x -= 0.04f / f, scrollB.y += 0.02f / f;
        // Without fog the far distance is 640, half the width of the sheet.
        sh->SetFloat(32, flags.GetBit(BATTLE_BIT_FOG) ? screen.fogFar : 640.0f);
        sh->SetFloat(33, flags.GetBit(BATTLE_BIT_HEIGHT_FOG) ? 1.0f : 0.0f);
        sh->SetTexture(11, renderer.heightFogTexture);
    }
    // Passes 0 because the shape matrices were already updated above when the caller asked for it.
    CVActor::Draw(state, 0);
    for (int i = 0; i < 2; ++i)
        SetQueueExtraTexture(i, nullptr);
}

// ---- CActUnderWater ----

CActUnderWater::CActUnderWater(int32_t kind) : CVActor(kind)
{
    flags.SetBit(BATTLE_BIT_NOT_PASS1, 1);
}

CActUnderWater::~CActUnderWater() = default;

void CActUnderWater::LoadTextures()
{
    normalMap[0] = LoadWaterMap("BG/4141-NORMAL.TGA");
    normalMap[1] = LoadWaterMap("BG/6185-NORMAL.TGA");
}

int CActUnderWater::Update(CVScript*)
{
    LoadTextures();
    if (!model)
        return 1;
    model->userFloat = 10.0f;
    model->userValue = 10;
    // One strip winds through the tile, even rows forwards and odd rows backwards. With 2 quads a
    // side it would read 0 3 1 4 2 5, then 8 5 7 4 6 3; the triangles at the turn have no area.
    std::vector<uint16_t> strip;
    for (int r = 0; r < WATER_QUADS; ++r)
        for (int c = 0; c <= WATER_QUADS; ++c)
            for (int k = 0; k < 2; ++k)
                strip.push_back(r % 2 == 0 ? uint16_t((r + k) * kSide + c)
                                           : uint16_t((r + 1 - k) * kSide + WATER_QUADS - c));
    // The strip as a triangle list for the mesh queue (alternate windings
    // turned back).
    std::vector<uint16_t> list;
    for (size_t i = 2; i < strip.size(); ++i) {
        // Every second triangle of a strip has the opposite winding, so its first two corners are
        // swapped: 0 3 1 4 becomes 0 3 1 and 1 3 4.
        if (i % 2 == 0)
            list.insert(list.end(), {strip[i - 2], strip[i - 1], strip[i]});
        else
            list.insert(list.end(), {strip[i - 1], strip[i - 2], strip[i]});
    }
    for (int j = 0; j < WATER_TILES; ++j)
        for (int k = 0; k < WATER_TILES; ++k) {
            CVMaterial* material = CVMaterialMgr::GetInstance().Create();
            // Unlike the sea, which hands its maps to the mesh queue in Draw, this plane carries
            // both in the material.
            material->textures[0] = normalMap[0];
            material->textures[1] = normalMap[1];
            CVShape* shape = AddTile(model, shader, material);
            float ox = 0, oz = 0;
            TileOrigin(j, k, &ox, &oz);
            // 48 bytes per vertex: 24 for position and normal, 8 for two colours and 16 for two
            // coordinate pairs. The copy offsets below depend on this layout.
            std::vector<uint8_t> bytes(size_t(kSide) * kSide * 48);
            for (int r = 0; r < kSide; ++r)
                for (int c = 0; c < kSide; ++c) {
                    const float x = ox + float(c) * WATER_TILE_SIZE / WATER_QUADS;
                    const float z = oz - float(r) * WATER_TILE_SIZE / WATER_QUADS;
                    // Darkest at the centre and white from 640 outwards. At distance 320 the shade
                    // is 127, which packs to 0xFF7F7F7F.
                    const uint32_t d = uint32_t(UnderwaterShade(std::sqrt(x * x + z * z)));
                    const float head[6] = {x, 0.0f, z, 0.0f, 1.0f, 0.0f};
                    const uint32_t colours[2] = {0xFF000000u | d << 16 | d << 8 | d, 0xFFFFFFFFu};
                    const float uv[4] = {x * 0.001f, z * 0.001f, x * 0.001f, z * 0.001f};
                    uint8_t* p = &bytes[(size_t(r) * kSide + c) * 48];
                    std::memcpy(p, head, sizeof head);
                    std::memcpy(p + 24, colours, sizeof colours);
                    std::memcpy(p + 32, uv, sizeof uv);
                    shape->node->box.Expand(x, 0.0f, z);
                }
            shape->vbuffer.SetThirdVertices(bytes.data(), kSide * kSide);
            // The count of strip entries less 2 is also the number of triangles in the list: 12
            // entries make 10 triangles and 30 indices.
            shape->vbuffer.AddPrimInfo(2, 0, int32_t(strip.size()) - 2, 0, 0, false);
            shape->vbuffer.Build(list.data(), int(list.size()));
        }
    SetModel(model);
    return 1;
}

void CActUnderWater::Draw(CVRendState& state, int prepare)
{
    if (!flags.GetBit(ACTOR_BIT_VISIBLE) || !flags.GetBit(ACTOR_BIT_ACTIVE))
        return;
    if (prepare)
        UpdateShapeMatrices();
    // The flag is global to the shader object, so it is raised for this draw alone and put back to
    // 0, whatever it was before.
    CShader::GetInstance().SetFlagB(1);
    CVActor::Draw(state, 0);
    CShader::GetInstance().SetFlagB(0);
}

}  // namespace ov::battle3d
