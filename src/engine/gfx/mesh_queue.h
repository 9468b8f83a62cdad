// The deferred mesh queue: mesh draws are copied with their transform and
// texture state into one of three lists (500 entries at first, growing when
// a frame queues more, so no draw is lost) and drawn once per frame at fixed
// points of the main loop. Also keeps the transform globals of the mesh
// pipeline and the shader parameter slots.
#pragma once

#include "engine/gfx/draw_types.h"

namespace ov::gfx {

class VXVBuffer;
class CDrawSurface;

enum
{
    MESH_LIST_MAIN = 0,
    MESH_LIST_OVERLAY = 1,
    MESH_LIST_TARGET = 2,
    MESH_LIST_LIGHT = 3,
    MESH_LIST_SIZE = 500 // a list's first size
};

void QueueMeshDraw(VXVBuffer* vb, int count, const float* world, ov::core::PackedColor color,
                   uint8_t noDepthWrite, int drawType);
void FlushMeshQueue(int list);
void ClearMeshQueues();
void ResetMeshQueues();
bool HasQueuedMeshes(int list);
void SetQueueTexture(CDrawSurface* texture);
void SetQueueExtraTexture(int index, CDrawSurface* texture);
void SetQueueTargetMode(int unused, int mode);
int GetQueueTargetMode();
void SetQueueOverlay(uint8_t on);
// While on, new entries carry the main light's directional shading (the
// battle view's renderer turns it on around its passes).
void SetQueueShading(uint8_t on);
// The light-view pass: while on, new entries go to the light-view list
// (the sky, type 4, left out); flushing the main list first draws that list's
// depth into the light target (cleared to the farthest depth) and empties
// it. Without a target the list is dropped undrawn.
void SetQueueLightPass(uint8_t on);
void SetQueueLightTarget(CDrawSurface* target);
CDrawSurface* GetQueueLightTarget();
void SetQueueBlend(int blend);
int GetQueueBlend();
void CreateQueueTarget();
void BindQueueTarget();
CDrawSurface* GetQueueTarget();
void SetMeshWorldMatrix(const float* m);
void SetMeshViewMatrix(const float* m);
void SetMeshProjMatrix(const float* m);
void GetMeshWorldMatrix(float* out);
void GetMeshViewMatrix(float* out);
void GetMeshWorldViewProj(float* out);
void GetMeshViewProj(float* out);
void SetMeshMatrixSlot(const float* m, int slot);
void GetMeshMatrixSlot(float* out, int slot);
void SetShaderParamSlot(float x, float y, float z, float w, int slot);
const float* GetShaderParamSlot(int slot);

// Grows with every flush, clear and reset: the entries queued before a
// change of it are gone, so a producer may then rewrite the buffers they used.
unsigned MeshQueueGeneration();
// One past the last entry in use of a list (at least 1): the bound for
// GetMeshQueueEntry.
int MeshQueueEnd(int list);
// A look at one entry (tests): null when the entry is free.
struct MeshQueueEntryView
{
    VXVBuffer* vb;
    int count;
    ov::core::PackedColor color;
    CDrawSurface* texture;
    CDrawSurface* extra[3];
    int drawType;
    int blend;
    MeshDrawExtras extras;
};
bool GetMeshQueueEntry(int list, int index, MeshQueueEntryView* out);

// The draw device's stage texture setter for the next mesh draw (set by the device).
void SetMeshTextureHook(void (*hook)(CDrawSurface* texture, int index));

// The fog switch a draw type hands DrawMeshB: 1 distance fog, 0 and -1 fog
// by height (types 5 and 6), 2 none (type 4, the sky).
int MeshFogSwitch(int drawType);

// Row-vector 4x4 product: out = a x b (out may alias neither).
void MeshMatrixMultiply(const float* a, const float* b, float* out);

}  // namespace ov::gfx
