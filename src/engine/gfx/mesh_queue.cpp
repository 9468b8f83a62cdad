// Deferred mesh queue. Module state: there is one queue for the program.
#include "engine/gfx/mesh_queue.h"

#include "engine/gfx/c_shader.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/d3d9/d3d9.h"

#include <cstring>
#include <mutex>
#include <vector>

using namespace ov::core;

namespace ov::gfx {

namespace {

struct Entry
{
    VXVBuffer* vb;
    int count;
    float world[16];
    PackedColor color;
    CDrawSurface* texture;
    CDrawSurface* extra[3]; // the extra stages as they stood when queued
    uint8_t noDepthWrite;
    int drawType;
    int blend;
    float slot0[16], view[16], proj[16];
    MeshDrawExtras extras; // shading and water, from the slots as they stood when queued
};

// One list: its entries and the first free one past entry 0. Entries are
// only ever freed all at once (flush, clear, reset), so entries 1 .. next - 1
// are the used ones and a new entry takes `next` without a search. A full
// list grows (its size stays for later frames) rather than lose draws.
struct List
{
    std::vector<Entry> entries = std::vector<Entry>(MESH_LIST_SIZE);
    int next = 1;

    // Entry 0 is kept for draw type 5.
    Entry* Take(int drawType)
    {
        if (drawType == 5 && !entries[0].vb)
            return &entries[0];
        if (next == static_cast<int>(entries.size()))
            entries.resize(entries.size() * 2);
        return &entries[static_cast<size_t>(next++)];
    }
    int End() const
    {
        return next;
    }
};

List g_lists[4];
float g_world[16], g_view[16], g_proj[16];
float g_slots[5][16];
float g_params[12][4];
CDrawSurface* g_texture = nullptr;
CDrawSurface* g_extra[3] = {};
CDrawSurface* g_target = nullptr;
int g_blend = 0;
uint8_t g_overlay = 0;
int g_targetMode = 0;
uint8_t g_shading = 0;
uint8_t g_lightPass = 0;
CDrawSurface* g_lightTarget = nullptr;
void (*g_setMeshTexture)(CDrawSurface*, int) = nullptr;

void DrawDeviceSetMeshTexture(CDrawSurface* t, int index)
{
    if (g_setMeshTexture)
        g_setMeshTexture(t, index);
}
// The shading and water extras of a new entry: the main light's direction
// (slot 0) and ambient share (slot 9) while shading is on; for a water
// surface (type 7 with both extra stages), the eye (slot 1), the scrolls of
// the two maps (slots 2 and 3), the deep colour (slot 7) and the fog length
// (slot 8).
MeshDrawExtras ExtrasOf(int drawType)
{
    MeshDrawExtras x;
    if (g_shading && drawType != 4) {
        x.shade = true;
        for (int k = 0; k < 3; ++k)
            x.lightDir[k] = g_params[0][k], x.ambient[k] = g_params[9][k];
    }
    if (drawType == 7 && g_extra[0] && g_extra[1]) {
        x.water = true;
        for (int k = 0; k < 3; ++k)
            x.eye[k] = g_params[1][k];
        x.scroll[0] = g_params[2][0], x.scroll[1] = g_params[2][1];
        x.scroll[2] = g_params[3][0], x.scroll[3] = g_params[3][1];
        x.fogLength = g_params[8][0];
        for (int k = 0; k < 3; ++k)
            x.deep[k] = g_params[7][k];
    }
    // The shadow of the light-view pass for a shaded entry that receives it
    // (slot 6: the depth bias, the receive switch, the map's texel in depth
    // units), from the effect's first
    // own texture (the depth target) and its second light matrix (world to
    // the target's texture space).
    const CShader& set = CShader::GetInstance();
    if (x.shade && !x.water && g_params[6][1] > 0.5f && set.GetTexture(1)) {
        x.shadow = true;
        x.shadowMap = static_cast<CDrawSurface*>(const_cast<void*>(set.GetTexture(1)));
        set.GetLightMatrix(x.shadowMatrix, 1);
        x.shadowBias = g_params[6][0];
        x.shadowSlope = g_params[6][2];
    }
    // A shaded water surface always takes the shadow: the depth target is
    // its third own texture, world to the target's texture space its third
    // light matrix (the sea leaves itself out of the map, so a flat bias).
    if (x.shade && x.water && set.GetTexture(3)) {
        x.shadow = true;
        x.shadowMap = static_cast<CDrawSurface*>(const_cast<void*>(set.GetTexture(3)));
        set.GetLightMatrix(x.shadowMatrix, 2);
        x.shadowBias = g_params[6][0];
    }
    return x;
}

unsigned g_generation = 0;

// The "skinmesh" lock of the flush and the clear.
std::recursive_mutex g_lock;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

List& listOf(int list)
{
    return g_lists[list == MESH_LIST_OVERLAY ? 1 : list == MESH_LIST_TARGET ? 2 : list == MESH_LIST_LIGHT ? 3 : 0];
}

} // namespace

int MeshFogSwitch(int drawType)
{
    switch (drawType) {
    case 4:
        return 2; // the sky: no fog
    case 5:
        return 0;
    case 6:
        return -1;
    default:
        return 1;
    }
}

void MeshMatrixMultiply(const float* a, const float* b, float* out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] +
                             a[r * 4 + 3] * b[12 + c];
}

void QueueMeshDraw(VXVBuffer* vb, int count, const float* world, PackedColor color, uint8_t noDepthWrite,
                   int drawType)
{
    List& list = g_lightPass ? g_lists[3] : g_overlay ? g_lists[1] : g_targetMode ? g_lists[2] : g_lists[0];
    if (!g_texture || !vb || (g_lightPass && drawType == 4))
        return;
    uint8_t c[4];
    DrawColorBytes(color, c);
    for (int k = 0; k < 3; ++k) {
        if (drawType == 5)
            c[k] = static_cast<uint8_t>(static_cast<int>(255.0f * g_params[11][k]));
        else
            c[k] = static_cast<uint8_t>(static_cast<int>(255.0f * (c[k] / 255.0f * g_params[10][k])));
    }
    Entry& e = *list.Take(drawType);
    e.vb = vb;
    e.count = count;
    std::memcpy(e.world, world ? world : kIdentity, sizeof e.world);
    e.color = DrawColorFromBytes(c[0], c[1], c[2], c[3]);
    e.texture = g_texture;
    std::memcpy(e.extra, g_extra, sizeof e.extra);
    e.noDepthWrite = noDepthWrite;
    e.drawType = drawType;
    e.blend = g_blend;
    std::memcpy(e.slot0, g_slots[0], sizeof e.slot0);
    std::memcpy(e.view, g_slots[2], sizeof e.view);
    std::memcpy(e.proj, g_slots[3], sizeof e.proj);
    if (g_lightPass) {
        e.extras = MeshDrawExtras{};
        e.extras.depth = true;
    } else {
        e.extras = ExtrasOf(drawType);
    }
}

namespace {

// The light-view list's depth into the light target: both faces, no blend.
void FlushLightList(CDrawDevice* dev)
{
    List& list = g_lists[3];
    if (!list.entries[0].vb && list.next == 1)
        return;
    if (g_lightTarget && dev) {
        dev->SetRenderTarget(g_lightTarget, 1);
        dev->SetRenderMode(D3DRS_ZENABLE, 1);
        dev->SetRenderMode(D3DRS_ZWRITEENABLE, 1);
        dev->SetRenderMode(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->Clear(0, DrawColorFromBytes(255, 255, 255, 255));
    }
    for (int i = 0; i < list.End(); ++i) {
        Entry& e = list.entries[static_cast<size_t>(i)];
        if (!e.vb)
            continue;
        if (g_lightTarget && dev && e.drawType != 1) {
            std::memcpy(g_view, e.view, sizeof g_view);
            dev->SetCamera(e.view);
            std::memcpy(g_proj, e.proj, sizeof g_proj);
            dev->SetProjectionMatrix(e.proj);
            std::memcpy(g_world, e.world, sizeof g_world);
            DrawDeviceSetMeshTexture(e.texture, 0);
            dev->SetMeshExtras(&e.extras);
            dev->DrawMeshB(e.vb, e.count, e.color, 1, 0, MeshFogSwitch(4), 0, 1);
            dev->SetMeshExtras(nullptr);
        }
        e.vb = nullptr;
    }
    list.next = 1;
    if (g_lightTarget && dev)
        dev->SetRenderTarget(nullptr, 1);
}

} // namespace

void FlushMeshQueue(int listNo)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    ++g_generation;
    if (listNo == MESH_LIST_MAIN)
        FlushLightList(g_pDrawDevice);
    List& list = listOf(listNo);
    CDrawDevice* dev = g_pDrawDevice;
    if ((!list.entries[0].vb && list.next == 1) || !dev)
        return;
    bool toTarget = listNo == MESH_LIST_TARGET;
    dev->SetRenderTarget(toTarget ? g_target : nullptr, 1);
    dev->SetRenderMode(259, 0);
    dev->SetRenderMode(D3DRS_ZENABLE, 1);
    for (int i = 0; i < list.End(); ++i) {
        Entry& e = list.entries[static_cast<size_t>(i)];
        if (!e.vb)
            continue;
        std::memcpy(g_view, e.view, sizeof g_view);
        dev->SetCamera(e.view);
        std::memcpy(g_proj, e.proj, sizeof g_proj);
        dev->SetProjectionMatrix(e.proj);
        std::memcpy(g_slots[1], e.slot0, sizeof g_slots[1]);
        dev->SetRenderMode(D3DRS_CULLMODE, e.drawType == 4 ? D3DCULL_NONE : D3DCULL_CCW);
        // Stage 0 of types 2, 3 and 4 falls back on the entry's own texture
        // when their stage is empty (a sky dome, the underwater plane).
        CDrawSurface* own = e.texture;
        switch (e.drawType) {
        case 2:
            DrawDeviceSetMeshTexture(g_target ? g_target : own, 0);
            DrawDeviceSetMeshTexture(e.extra[0], 1);
            DrawDeviceSetMeshTexture(e.extra[1], 2);
            break;
        case 3:
            DrawDeviceSetMeshTexture(e.extra[0] ? e.extra[0] : own, 0);
            DrawDeviceSetMeshTexture(e.extra[1], 1);
            break;
        case 4:
            DrawDeviceSetMeshTexture(e.extra[2] ? e.extra[2] : own, 0);
            break;
        case 7:
            DrawDeviceSetMeshTexture(e.extra[0], 0);
            DrawDeviceSetMeshTexture(e.extra[1], 1);
            break;
        default:
            DrawDeviceSetMeshTexture(e.texture, 0);
            if (e.texture) {
                e.texture->SetOptionA(0);
                e.texture->SetOptionB(0);
            }
            break;
        }
        dev->SetRenderMode(D3DRS_ZWRITEENABLE, e.noDepthWrite ? 0 : 1);
        std::memcpy(g_world, e.world, sizeof g_world);
        if (e.drawType != 1) {
            dev->SetMeshExtras(&e.extras);
            dev->DrawMeshB(e.vb, e.count, e.color, 1, e.blend, MeshFogSwitch(e.drawType), 0, 1);
            dev->SetMeshExtras(nullptr);
        }
        e.vb = nullptr;
    }
    list.next = 1;
    dev->SetRenderTarget(nullptr, 1);
    dev->SetRenderMode(D3DRS_ZENABLE, 0);
    dev->SetRenderMode(D3DRS_ZWRITEENABLE, 0);
}

void ClearMeshQueues()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    ++g_generation;
    for (int l : {0, 2, 3}) {
        for (auto& e : g_lists[l].entries)
            e = Entry{};
        g_lists[l].next = 1;
    }
}

void ResetMeshQueues()
{
    ++g_generation;
    for (auto& list : g_lists) {
        for (auto& e : list.entries)
            e.vb = nullptr;
        list.next = 1;
    }
}

void SetMeshTextureHook(void (*hook)(CDrawSurface*, int))
{
    g_setMeshTexture = hook;
}

bool HasQueuedMeshes(int list)
{
    const List& l = listOf(list);
    return l.entries[0].vb || l.next > 1;
}
void SetQueueTexture(CDrawSurface* t)
{
    g_texture = t;
}
void SetQueueExtraTexture(int i, CDrawSurface* t)
{
    if (i >= 0 && i < 3)
        g_extra[i] = t;
}
void SetQueueTargetMode(int, int mode)
{
    if (mode == 0 || mode == 1)
        g_targetMode = mode;
}
int GetQueueTargetMode()
{
    return g_targetMode;
}
void SetQueueShading(uint8_t on)
{
    g_shading = on;
}
void SetQueueLightPass(uint8_t on)
{
    g_lightPass = on;
}
void SetQueueLightTarget(CDrawSurface* target)
{
    g_lightTarget = target;
}
CDrawSurface* GetQueueLightTarget()
{
    return g_lightTarget;
}
void SetQueueOverlay(uint8_t on)
{
    g_overlay = on;
}
void SetQueueBlend(int b)
{
    g_blend = b;
}
int GetQueueBlend()
{
    return g_blend;
}

void CreateQueueTarget()
{
    if (g_target || !g_pDrawDevice)
        return;
    DrawTargetDesc d;
    d.width = d.height = 1024;
    d.formatOrder = 1;
    d.depth = 0;
    g_pDrawDevice->CreateRenderTarget(&d, &g_target);
    if (g_target) {
        g_target->SetOptionA(0);
        g_target->SetOptionB(0);
    }
}

void BindQueueTarget()
{
    if (g_target && g_pDrawDevice)
        g_pDrawDevice->SetRenderTarget(g_target, 1);
}

CDrawSurface* GetQueueTarget()
{
    return g_target;
}
void SetMeshWorldMatrix(const float* m)
{
    std::memcpy(g_world, m, sizeof g_world);
}
void SetMeshViewMatrix(const float* m)
{
    std::memcpy(g_view, m, sizeof g_view);
}
void SetMeshProjMatrix(const float* m)
{
    std::memcpy(g_proj, m, sizeof g_proj);
}
void GetMeshWorldMatrix(float* out)
{
    std::memcpy(out, g_world, sizeof g_world);
}
void GetMeshViewMatrix(float* out)
{
    std::memcpy(out, g_view, sizeof g_view);
}

void GetMeshWorldViewProj(float* out)
{
    float wv[16];
    MeshMatrixMultiply(g_world, g_view, wv);
    MeshMatrixMultiply(wv, g_proj, out);
}

void GetMeshViewProj(float* out)
{
    MeshMatrixMultiply(g_view, g_proj, out);
}

void SetMeshMatrixSlot(const float* m, int slot)
{
    if (slot >= 0 && slot < 5)
        std::memcpy(g_slots[slot], m, sizeof g_slots[slot]);
}

void GetMeshMatrixSlot(float* out, int slot)
{
    std::memcpy(out, slot >= 0 && slot < 5 ? g_slots[slot] : kIdentity, 16 * sizeof(float));
}

void SetShaderParamSlot(float x, float y, float z, float w, int slot)
{
    if (slot < 0 || slot >= 12)
        return;
    g_params[slot][0] = x, g_params[slot][1] = y, g_params[slot][2] = z, g_params[slot][3] = w;
}

const float* GetShaderParamSlot(int slot)
{
    return slot >= 0 && slot < 12 ? g_params[slot] : nullptr;
}

unsigned MeshQueueGeneration()
{
    return g_generation;
}

int MeshQueueEnd(int list)
{
    return listOf(list).End();
}

bool GetMeshQueueEntry(int list, int index, MeshQueueEntryView* out)
{
    const List& l = listOf(list);
    if (index < 0 || index >= l.End())
        return false;
    const Entry& e = l.entries[static_cast<size_t>(index)];
    if (!e.vb)
        return false;
    *out = {e.vb, e.count, e.color, e.texture, {e.extra[0], e.extra[1], e.extra[2]}, e.drawType, e.blend, e.extras};
    return true;
}

}  // namespace ov::gfx
