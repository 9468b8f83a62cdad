// Single quads, render targets and the stored viewport (see draw_quad.h).
#include "platform/draw/draw_quad.h"

#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/draw_array.h"

#include <cmath>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::platform {

namespace {

// Keeps a viewport and a one-shot source rectangle in file state and combines them with the
// arguments of p_draw_quad into one device call. Binding a target resets the viewport to the whole
// of it, so a viewport of one's own has to be set after the bind. The viewport is stored even
// without a device, and it also decides the scale of quads of type -1.
int g_viewport[4] = {0, 0, 1920, 1080};
bool g_hasSource = false;
float g_source[4] = {0, 0, 0, 0};

void applyViewport()
{
    if (!g_pDrawDevice)
        return;
    CVRect r;
    r.left = g_viewport[0];
    r.top = g_viewport[1];
    // Right and bottom name the last pixel inside the viewport: x 0 with width 1920 gives right
    // 1919.
    r.right = g_viewport[0] + g_viewport[2] - 1;
    r.bottom = g_viewport[1] + g_viewport[3] - 1;
    g_pDrawDevice->SetViewport(r);
}

} // namespace

CDrawSurface* p_render_target_create(int width, int height)
{
    if (!g_pDrawDevice || width < 1 || height < 1)
        return nullptr;
    DrawTargetDesc desc;
    desc.width = width;
    desc.height = height;
    CDrawSurface* target = nullptr;
    if (!g_pDrawDevice->CreateRenderTarget(&desc, &target))
        return nullptr;
    return target;
}

void p_render_target_release(CDrawSurface* target, int flag)
{
    if (target && flag && g_pDrawDevice)
        g_pDrawDevice->ReleaseTexture(target);
}

void p_render_target_bind(CDrawSurface* target)
{
    if (!g_pDrawDevice)
        return;
    // The target is switched before the viewport is set, because Direct3D 9 puts its viewport back
    // to the full surface when render target 0 changes.
    g_pDrawDevice->SetRenderTarget(target, 1);
    if (target)
        p_draw_set_viewport(0, 0, target->GetTextureWidth(), target->GetTextureHeight());
    else
        p_draw_set_viewport(0, 0, 1920, 1080);
}

void p_render_target_clear(uint32_t colour)
{
    // With no rectangles given, Direct3D clears the area of the current viewport, so a smaller
    // viewport also limits the clear. Depth 1.0 and stencil 0 have no effect without their flags.
    if (IDirect3DDevice9* d = GetD3DDevice())
        d->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

void p_draw_set_viewport(int x, int y, int width, int height)
{
    g_viewport[0] = x;
    g_viewport[1] = y;
    g_viewport[2] = width;
    g_viewport[3] = height;
    applyViewport();
}

void p_draw_get_viewport(int out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = g_viewport[i];
}

void p_draw_set_source(float x, float y, float width, float height)
{
    g_hasSource = true;
    g_source[0] = x;
    g_source[1] = y;
    g_source[2] = width;
    g_source[3] = height;
}

void p_draw_quad(float x, float y, float z, float width, float height, int flags, uint32_t colour,
                 int scaleType)
{
    (void)z;
    const bool fullViewport = g_viewport[2] == 1920 && g_viewport[3] == 1080;
    // The scale applies to position and size alike: at 1.5, a quad at x 200 of width 100 spans 300
    // to 450. Only the viewport's size is compared, not its origin.
    const float s = scaleType == 4 || (scaleType == -1 && !fullViewport) ? 1.5f : 1.0f;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    CDrawSurface* texture = (flags & DRAW_QUAD_TEXTURED) ? p_draw_get_texture() : nullptr;
    // Texels become fractions of the texture: x 64 and width 32 on a texture 256 wide give u from
    // 0.25 to 0.375. The size test keeps the division away from zero.
    if (texture && g_hasSource && texture->GetTextureWidth() > 0 && texture->GetTextureHeight() > 0) {
        const float tw = static_cast<float>(texture->GetTextureWidth());
        const float th = static_cast<float>(texture->GetTextureHeight());
        u0 = g_source[0] / tw, v0 = g_source[1] / th;
        u1 = (g_source[0] + g_source[2]) / tw, v1 = (g_source[1] + g_source[3]) / th;
    }
    // Cleared ahead of the early return, so a rejected quad uses up the rectangle too and it
    // cannot reach a later quad.
    g_hasSource = false;
    if (!g_pDrawDevice || width <= 0 || height <= 0 || !std::isfinite(x) || !std::isfinite(y))
        return;
    // Alpha sits in the top byte but is passed last: 0x80FF2010 is handed over as FF, 20, 10, 80.
    const PackedColor c =
        DrawColorFromBytes(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                           static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 24));
    DrawTransform2D identity;
    g_pDrawDevice->DrawQuad(texture, u0, v0, u1, v1, x * s, y * s, (x + width) * s, (y + height) * s,
                            identity, c, (flags & DRAW_QUAD_OPAQUE) ? 0 : 1, 0);
}

}  // namespace ov::platform
