// Drawing operations of the draw device: the screen-space 2D draws, the quad
// queue, lines and polygons, the camera and matrices, and the mesh draws
// through the built-in effects.
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/vx_shader.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/base/log.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/draw_device_body.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::platform {

namespace {

// Draws through Direct3D 9 in three ways. Textured 2D calls build vertices already in screen
// pixels and send them as strips straight from memory, either at once or through a small queue
// that is drawn on a flush. Lines and polygons are mapped from a 1920x1080 virtual screen to clip
// space instead. The camera and projection setters only store matrices in the object, to be read
// back or combined on request. The mesh calls select a shader technique and load matrices,
// colours, fog and textures from members set beforehand, so that state must be ready before the
// call.
constexpr DWORD SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// These positions are not marked as already transformed, unlike those of SCREEN_FVF, so the
// fixed-function pipeline still applies its transforms to them. Hence the separate mapping in lv.
constexpr DWORD LINE_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Direct3D finds the fields by their offsets, in the order that SCREEN_FVF implies: position with
// rhw, colour, texture coordinates. A reordered or added field would make it read wrong data, and
// the size check catches only the latter.
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28, "screen vertex is 28 bytes");

struct LineVertex
{
    float x, y, z;
    uint32_t color;
};
static_assert(sizeof(LineVertex) == 16, "line vertex is 16 bytes");

IDirect3DDevice9* dev()
{
    // Asked for anew at each use instead of being stored. It can be null, which is why most draws
    // test it first and return 1 without drawing.
    return GetD3DDevice();
}

ScreenVertex sv(float x, float y, uint32_t c, float u, float v)
{
    // With rhw 1 the pixel position is used as it is and the texture is interpolated without
    // perspective.
    return {x, y, 0.0f, 1.0f, c, u, v};
}

// The virtual screen mapped onto clip space -1..1, y upwards.
LineVertex lv(float x, float y, uint32_t c)
{
    // The point 1440, 270 becomes 0.5, 0.5, and the centre 960, 540 becomes 0, 0. The y term is
    // negated because screen rows count downwards.
    return {(x - 960.0f) / 960.0f, -(y - 540.0f) / 540.0f, 0.0f, c};
}

void normalise(float* v)
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided into NaNs, so callers may get back a
    // vector that does not have length 1.
    if (len > 0.0f)
        v[0] /= len, v[1] /= len, v[2] /= len;
}

void cross(const float* a, const float* b, float* out)
{
    // Each component is written while a and b are still being read, so out must not be either of
    // the inputs.
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Rigid inverse: rotation transposed, translation = -(transposed rotation x t);
// the first three rows' fourth column set to 0.
void invertRigid(const float* m, float* out)
{
    // Valid only for a rotation plus a translation held in elements 12 to 14. With scaling in the
    // matrix the transpose is no longer the inverse. Without rotation, a translation of 5, 0, 0
    // simply becomes -5, 0, 0. m and out must be different arrays.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 4 + c] = m[c * 4 + r];
    for (int c = 0; c < 3; ++c)
        out[12 + c] = -(m[12] * m[c * 4] + m[13] * m[c * 4 + 1] + m[14] * m[c * 4 + 2]);
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

} // namespace

void CDrawDeviceBody::DrawScreenStrip(const void* vertices, int count)
{
    // Neither the device nor the count is tested here: the caller must have a device and pass at
    // least 3 vertices, since count - 2 is converted to unsigned. The vertices must be laid out as
    // ScreenVertex. Texture and blending are the caller's to set.
    IDirect3DDevice9* d = dev();
    d->SetVertexShader(nullptr);
    d->SetFVF(SCREEN_FVF);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(count - 2), vertices, sizeof(ScreenVertex));
}

int CDrawDeviceBody::SetTexture(CDrawSurface* texture, int stage)
{
    if (!dev())
        return 1;
    // A null texture clears the stage, so the texture of an earlier draw does not show up in an
    // untextured one.
    if (!texture)
        dev()->SetTexture(static_cast<DWORD>(stage), nullptr);
    else
        texture->BindToStage(stage);
    return 1;
}

int CDrawDeviceBody::DrawStrip2D(int kind, const Strip2DVertex* v, int n)
{
    // Kinds other than 104 are accepted and ignored with a result of 1. Too few vertices or a null
    // array give 0, the only failure value among the draws here.
    if (kind != 104)
        return 1;
    if (n < 3 || !v)
        return 0;
    if (!dev())
        return 1;
    std::vector<ScreenVertex> out(static_cast<size_t>(n));
    DWORD lighting = 0;
    // Lighting would replace the vertex colours, so it is switched off for this draw and switched
    // on again only if it was on before. Texture, blending and culling stay as the caller left
    // them.
    dev()->GetRenderState(D3DRS_LIGHTING, &lighting);
    if (lighting)
        dev()->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = sv(v[i].x, v[i].y, DrawColorD3D(v[i].color), v[i].u, v[i].v);
    dev()->SetVertexShader(nullptr);
    dev()->SetFVF(SCREEN_FVF);
    // A strip of n vertices makes n - 2 triangles, which is why fewer than 3 were turned away
    // above. Direct3D is done with the memory when the call returns, so the local vector may go.
    dev()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(n - 2), out.data(), sizeof(ScreenVertex));
    if (lighting)
        dev()->SetRenderState(D3DRS_LIGHTING, TRUE);
    return 1;
}

int CDrawDeviceBody::DrawTexturedStrip(CDrawSurface* texture, const float c[16], PackedColor color, int, int)
{
    if (!dev() || !c)
        return 1;
    SetTexture(texture, 0);
    // Replaces whatever BindToStage put on stage 0 with the surface's own texture, so the order of
    // these two calls matters.
    if (texture)
        dev()->SetTexture(0, texture->GetTexture());
    uint32_t col = DrawColorD3D(color);
    // The corners arrive in order round the quad, but a strip needs the last two exchanged.
    // Corners 0, 1, 2, 3 are sent as 0, 1, 3, 2; in the given order the two triangles would
    // overlap and leave a gap.
    const int order[4] = {0, 1, 3, 2};
    ScreenVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float* p = c + order[i] * 4;
        v[i] = sv(p[0], p[1], col, p[2], p[3]);
    }
    dev()->SetVertexShader(nullptr);
    dev()->SetFVF(SCREEN_FVF);
    SetRenderMode(260, 0);
    dev()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return 1;
}

namespace {
void quadCorners(float u0, float v0, float u1, float v1, float x0, float y0, float x1, float y1,
                 const DrawTransform2D& m, uint32_t col, ScreenVertex out[4])
{
    // The corners are in strip order: top left, top right, bottom left, bottom right before the
    // transform. Each point becomes x * a + y * c + tx and x * b + y * d + ty, so with a = 2, c =
    // 0 and tx = 100 an x of 10 lands on 120.
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
        out[i] = sv(xs[i] * m.a + ys[i] * m.c + m.tx, xs[i] * m.b + ys[i] * m.d + m.ty, col, us[i], vs[i]);
}
} // namespace

int CDrawDeviceBody::DrawQuad(CDrawSurface* texture, float u0, float v0, float u1, float v1, float x0,
                              float y0, float x1, float y1, const DrawTransform2D& m, PackedColor color,
                              int blend, int)
{
    if (!dev())
        return 1;
    SetTexture(texture, 0);
    ScreenVertex v[4];
    quadCorners(u0, v0, u1, v1, x0, y0, x1, y1, m, DrawColorD3D(color), v);
    // Blending follows the caller's flag for this quad only; it is switched off again after the
    // draw, whatever it was before.
    dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
    SetRenderMode(260, 0);
    DrawScreenStrip(v, 4);
    dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return 1;
}

int CDrawDeviceBody::QueueQuad(CDrawSurface* texture, float u0, float v0, float u1, float v1, float x0,
                               float y0, float x1, float y1, const DrawTransform2D& m, PackedColor color,
                               int blendMode)
{
    // The limit keeps the index inside the queue. The result is 1 here too, so a caller cannot
    // tell from it that the quad was dropped.
    if (m_queueCount >= 32)
        return 1; // a full queue drops the quad
    // Transform and colour are stored by value, but the texture only as a pointer, so the surface
    // must live until the queue is flushed.
    m_queue[m_queueCount++] = {texture, u0, v0, u1, v1, x0, y0, x1, y1, m, color, blendMode};
    return 1;
}

int CDrawDeviceBody::FlushQueue()
{
    if (!dev())
        return 1;
    // Quads are drawn in the order they were queued, so later ones cover earlier ones. Their
    // corners are computed only now, from the stored transform.
    for (int i = 0; i < m_queueCount; ++i) {
        const QueuedQuad& q = m_queue[i];
        SetTexture(q.texture, 0);
        ScreenVertex v[4];
        quadCorners(q.u0, q.v0, q.u1, q.v1, q.x0, q.y0, q.x1, q.y1, q.m, DrawColorD3D(q.color), v);
        dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Blend values 0, 1 and 2 are passed on; any other, negative ones included, becomes 3.
        SetRenderMode(260, q.blend >= 0 && q.blend <= 2 ? q.blend : 3);
        DrawScreenStrip(v, 4);
        dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
    return 1;
}

int CDrawDeviceBody::DrawSprite(CDrawSurface* texture, const DrawTransform2D& m, PackedColor color, int blend,
                                int additive)
{
    // A missing texture (a movie without a frame yet) draws nothing.
    if (!texture || !dev())
        return 1;
    SetTexture(texture, 0);
    // Only the scale factors a and d and the position tx, ty are used. The b and c terms are
    // ignored, so this call cannot rotate or slant a sprite.
    float w = static_cast<float>(texture->GetTextureWidth()) * m.a;
    float h = static_cast<float>(texture->GetTextureHeight()) * m.d;
    float umax = 1.0f, vmax = 1.0f;
    int tw = texture->GetTextureWidth(), th = texture->GetTextureHeight();
    int iw = texture->GetImageWidth(), ih = texture->GetImageHeight();
    // The image may fill only part of its texture. For an image 100 wide in a texture 128 wide,
    // the sprite is 100 * a wide and u ends at 100 / 128 = 0.78125, so the padding is not shown.
    if ((tw != iw || th != ih) && tw > 0 && th > 0) {
        w = static_cast<float>(iw) * m.a;
        h = static_cast<float>(ih) * m.d;
        umax = static_cast<float>(iw) / static_cast<float>(tw);
        vmax = static_cast<float>(ih) / static_cast<float>(th);
    }
    uint32_t col = DrawColorD3D(color);
    ScreenVertex v[4] = {sv(m.tx, m.ty, col, 0, 0), sv(m.tx + w, m.ty, col, umax, 0),
                         sv(m.tx, m.ty + h, col, 0, vmax), sv(m.tx + w, m.ty + h, col, umax, vmax)};
    dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
    uint8_t c[4];
    DrawColorBytes(color, c);
    // Mode 1 is chosen only if the caller asks for additive and the first three colour bytes are
    // all zero. Any other colour uses mode 0 even with the flag set.
    SetRenderMode(260, (c[0] == 0 && c[1] == 0 && c[2] == 0 && additive) ? 1 : 0);
    DrawScreenStrip(v, 4);
    return 1;
}

int CDrawDeviceBody::DrawSpriteRect(CDrawSurface* texture, const CVRect& r, float x, float y, float sx,
                                    float sy, PackedColor color, uint8_t flagA, uint8_t)
{
    // The rectangle's area, scaled, at (x, y); the UI uses it untextured to
    // mark the stencil buffer. A texture is mapped over its image part.
    if (!dev())
        return 1;
    SetTexture(texture, 0);
    // The rectangle is in texels and also sets the size on screen. With left 10, right 74 and sx
    // 2, the width is 64 * 2 = 128; on a texture 128 wide, u runs from 0.078125 to 0.578125.
    float w = static_cast<float>(r.right - r.left) * sx, h = static_cast<float>(r.bottom - r.top) * sy;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture && texture->GetTextureWidth() > 0 && texture->GetTextureHeight() > 0) {
        float tw = static_cast<float>(texture->GetTextureWidth()),
              th = static_cast<float>(texture->GetTextureHeight());
        u0 = static_cast<float>(r.left) / tw, v0 = static_cast<float>(r.top) / th;
        u1 = static_cast<float>(r.right) / tw, v1 = static_cast<float>(r.bottom) / th;
    }
    uint32_t col = DrawColorD3D(color);
    ScreenVertex v[4] = {sv(x, y, col, u0, v0), sv(x + w, y, col, u1, v0), sv(x, y + h, col, u0, v1),
                         sv(x + w, y + h, col, u1, v1)};
    dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, flagA ? TRUE : FALSE);
    SetRenderMode(260, 0);
    // The mask colour is 0 (alpha 0): the alpha test would drop every pixel,
    // and the stencil must still be marked over the whole rectangle.
    DWORD alphaTest = 0;
    dev()->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    dev()->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    DrawScreenStrip(v, 4);
    // The saved value is put back, not simply TRUE, so a caller that had the alpha test off keeps
    // it off.
    dev()->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    return 1;
}

int CDrawDeviceBody::DrawLine(float x0, float y0, float x1, float y1, PackedColor color, int width)
{
    if (!dev())
        return 1;
    // Widths outside 1 to 3 are pulled into that range, so 0 still draws a thin line and 10 draws
    // a line of width 3.
    width = std::max(1, std::min(width, 3));
    // The first offset is 0 for widths 1 and 2 and -1 for width 3. A width of 3 is therefore
    // centred on the line, while 2 grows to the right and down.
    int o = -((width - 1) / 2);
    uint32_t col = DrawColorD3D(color);
    std::vector<LineVertex> v;
    // Thickness comes from drawing the line width x width times, shifted by whole units in both
    // directions so that it works at any slope. Width 3 gives 9 lines from 18 vertices, matching
    // the primitive count below.
    for (int r = 0; r < width; ++r)
        for (int c = 0; c < width; ++c) {
            v.push_back(lv(x0 + static_cast<float>(o + c), y0 + static_cast<float>(o + r), col));
            v.push_back(lv(x1 + static_cast<float>(o + c), y1 + static_cast<float>(o + r), col));
        }
    dev()->SetVertexShader(nullptr);
    dev()->SetFVF(LINE_FVF);
    SetTexture(nullptr, 0);
    dev()->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev()->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(width * width), v.data(), sizeof(LineVertex));
    return 1;
}

int CDrawDeviceBody::DrawPolygon(const DrawVec4* points, PackedColor color, int n)
{
    if (!dev() || !points || n < 1)
        return 1;
    // n counts triangles, not points: the strip reads n + 2 points, so 2 needs four of them in
    // strip order. At the limit of 16 the caller's array must hold 18.
    n = std::min(n, 16);
    uint32_t col = DrawColorD3D(color);
    std::vector<LineVertex> v;
    for (int i = 0; i < n + 2; ++i)
        v.push_back(lv(points[i].x, points[i].y, col));
    dev()->SetVertexShader(nullptr);
    dev()->SetFVF(LINE_FVF);
    SetTexture(nullptr, 0);
    dev()->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(n), v.data(), sizeof(LineVertex));
    return 1;
}

// ---- camera and matrices ----------------------------------------------------------

int CDrawDeviceBody::SetCamera(const float* cam)
{
    if (!cam)
        return 1;
    invertRigid(cam, m_view);
    // The view matrix uses the camera as given, but the stored eye and target have z negated. With
    // cam[14] = 5 and cam[10] = 1, the eye is at z = -5 and the target at z = -6. The target's w
    // keeps its earlier value.
    m_eye = {cam[12], cam[13], -cam[14], 1.0f};
    m_target = {m_eye.x + cam[8], m_eye.y + cam[9], m_eye.z - cam[10], m_target.w};
    return 1;
}

int CDrawDeviceBody::SetLookAt(const DrawVec4& eye, const DrawVec4& target, const DrawVec4& up)
{
    float u[3] = {up.x, up.y, up.z}, z[3] = {eye.x - target.x, eye.y - target.y, eye.z - target.z}, x[3],
          y[3];
    // The z axis points from the target back to the eye, so the camera looks along -z. x is up
    // cross z, and y is rebuilt from both, so up need not be perpendicular. It must not be
    // parallel to the view, nor may eye equal target: an axis would then be zero and the view
    // collapse.
    normalise(u);
    normalise(z);
    cross(u, z, x);
    normalise(x);
    cross(z, x, y);
    normalise(y);
    float cam[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, eye.x, eye.y, eye.z, 1};
    invertRigid(cam, m_view);
    m_eye = eye, m_target = target, m_up = up;
    return 1;
}

int CDrawDeviceBody::SetProjectionMatrix(const float* m)
{
    // A null matrix keeps the current projection. The second test skips copying the member onto
    // itself, which memcpy does not allow.
    if (m && m != m_proj)
        std::memcpy(m_proj, m, sizeof m_proj);
    return 1;
}

int CDrawDeviceBody::SetPerspective(float fov, float nearZ, float farZ, int, float aw, float ah)
{
    // This is the cotangent of half the vertical angle, in radians: 90 degrees gives 1. Dividing
    // by the aspect 1920 / 1080 then makes the first element 0.5625. A zero height counts as
    // aspect 1.
    float f = std::tan(3.1415927f / 2.0f - fov / 2.0f);
    float aspect = ah != 0.0f ? aw / ah : 1.0f;
    float r = 1.0f / (nearZ - farZ);
    // Depth runs from -1 at the near plane to 1 at the far one. With near 1 and far 3 the two
    // depth terms are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3. Equal planes would
    // divide by zero above.
    float p[16] = {f / aspect,           0, 0, 0, 0, f, 0, 0, 0, 0, (nearZ + farZ) * r, -1, 0, 0,
                   2 * nearZ * farZ * r, 0};
    std::memcpy(m_proj, p, sizeof p);
    return 1;
}

int CDrawDeviceBody::ApplyPerspective(float aw, float ah)
{
    // Takes angle and planes from the members. SetPerspective does not store its arguments, so
    // values passed to it directly have no effect here.
    return SetPerspective(m_fov, m_near, m_far, 0, aw, ah);
}

int CDrawDeviceBody::SetWorldMatrix(const float* m)
{
    if (m)
        std::memcpy(m_world, m, sizeof m_world);
    return 1;
}

int CDrawDeviceBody::GetWorldMatrix(float* out)
{
    // Copies 16 floats without testing out, as the two getters below also do.
    std::memcpy(out, m_world, sizeof m_world);
    return 1;
}

int CDrawDeviceBody::GetViewMatrix(float* out)
{
    std::memcpy(out, m_view, sizeof m_view);
    return 1;
}

int CDrawDeviceBody::GetProjectionMatrix(float* out)
{
    std::memcpy(out, m_proj, sizeof m_proj);
    return 1;
}

const float* CDrawDeviceBody::GetWorldViewProjMatrix()
{
    float wv[16];
    // World is applied first, then view, then projection. The product is computed anew on each
    // call into one member, so the returned pointer sees the next call's result; copy it to keep
    // it.
    MeshMatrixMultiply(m_world, m_view, wv);
    MeshMatrixMultiply(wv, m_proj, m_combined);
    return m_combined;
}

// ---- mesh draws ---------------------------------------------------------------------

int CDrawDeviceBody::DrawMeshB(VXVBuffer* vb, int count, PackedColor color, int, int blend, int sign,
                               int shading, int list)
{
    vxShader* fx = vxRendererDefault::GetInstance().GetMeshShader();
    CDrawSurface* second = m_meshTexture2;
    // The second texture serves one draw. It is cleared before the early return, so it cannot
    // carry over into a later mesh even if nothing is drawn now.
    m_meshTexture2 = nullptr;
    if (!fx || !vb)
        return 1;
    SetRenderMode(260, blend);
    const MeshDrawExtras& x = m_extras;
    // Depth wins over water if both are set, and 0 is the plain technique. Both early returns lie
    // before this line, so Begin is always matched by the End below.
    fx->Begin(x.depth ? 4 : x.water ? 3 : 0);
    if (m_meshTexture) {
        fx->SetTexture(VXP_Tex, m_meshTexture);
        m_meshTexture = nullptr;
    } else {
        ov::Log(ov::LogLevel::Error, "draw", "error");
        fx->SetTexture(VXP_Tex, nullptr);
    }
    fx->SetTexture(VXP_Tex2, x.water ? second : nullptr);
    float wvp[16];
    GetMeshWorldViewProj(wvp);
    fx->SetMatrix(VXP_mWVP, wvp);
    fx->SetColor(VXP_colDiffuse, color);
    fx->SetVector(VXP_tex_offset, 0, 0, 0, 0);
    // Reduces sign to one of four values: negative gives -1, 0 gives 0, 1 gives 1, and anything
    // larger gives 2. It travels in the fourth component beside the fog colour.
    float s = sign < 0 ? -1.0f : sign > 1 ? 2.0f : sign > 0 ? 1.0f : 0.0f;
    fx->SetVector(VXP_fog_color, m_color[0], m_color[1], m_color[2], s);
    fx->SetVector(VXP_fog_param, m_params[0], 2.0f * m_params[1], 0, 0);
    if (shading || x.shade || x.water) {
        float world[16];
        GetMeshWorldMatrix(world);
        fx->SetMatrix(VXP_mWorld, world);
    }
    fx->SetVector(VXP_light_dir, x.lightDir[0], x.lightDir[1], x.lightDir[2], x.shade ? 1.0f : 0.0f);
    fx->SetVector(VXP_ambient_col, x.ambient[0], x.ambient[1], x.ambient[2], 1.0f);
    if (x.water) {
        // Overwrites the light direction set just above, with 0 as its fourth component, so the
        // shade flag has no effect on water. The scroll likewise replaces the zero texture offset,
        // so this block must come after both.
        fx->SetVector(VXP_light_dir, x.lightDir[0], x.lightDir[1], x.lightDir[2], 0.0f);
        fx->SetVector(VXP_tex_offset, x.scroll[0], x.scroll[1], x.scroll[2], x.scroll[3]);
        fx->SetVector(VXP_eye_pos, x.eye[0], x.eye[1], x.eye[2], x.fogLength);
        fx->SetVector(VXP_color_under, x.deep[0], x.deep[1], x.deep[2], 1.0f);
    }
    // Without a shadow the map is cleared and the second component of the parameter is 0, so the
    // values of an earlier mesh do not stay in the effect. The shadow matrix is then left as it
    // was.
    fx->SetTexture(VXP_Tex3, x.shadow ? x.shadowMap : nullptr);
    fx->SetVector(VXP_shadow_param, x.shadowBias, x.shadow ? 1.0f : 0.0f, x.shadowSlope, 0);
    if (x.shadow)
        fx->SetMatrix(VXP_mShadow, x.shadowMatrix);
    if (shading) {
        float view[16];
        GetMeshViewMatrix(view);
        fx->SetVector(VXP_shadow_col, 0, 0, 0, 1);
        // The third column of the view matrix is the camera's z axis in world space, because the
        // view holds the camera's rotation transposed.
        float e[3] = {view[2], view[6], view[10]};
        normalise(e);
        fx->SetVector(VXP_eye_vec, e[0], e[1], e[2], 1);
    }
    fx->CommitChanges();
    vb->Bind();
    // With list set, three vertices make a triangle; otherwise they form a strip. 36 vertices are
    // 12 triangles as a list and 34 as a strip.
    vb->Draw(list ? 0 : 2, list ? count / 3 : count - 2);
    fx->End();
    return 1;
}

namespace {
void outlineParams(vxShader* fx, const float* o)
{
    // Expects 11 floats: the bound, two parameters, then two colours of four. A null pointer
    // leaves the effect's present values in place.
    if (!o)
        return;
    fx->SetVector(VXP_tex_offset, 0, 0, 0, 0);
    fx->SetFloat(VXP_bound, o[0]);
    fx->SetVector(VXP_color, o[3], o[4], o[5], o[6]);
    fx->SetVector(VXP_color_under, o[7], o[8], o[9], o[10]);
    fx->SetVector(VXP_color_param, o[1], o[2], 0, 0);
}
} // namespace

int CDrawDeviceBody::DrawMesh(CDrawSurface* texture, int, int, PackedColor color, int, int blend)
{
    vxShader* fx = vxRendererDefault::GetInstance().GetMeshShader();
    if (!fx)
        return 1;
    SetRenderMode(260, blend);
    fx->Begin(0);
    float wvp[16];
    GetMeshWorldViewProj(wvp);
    fx->SetMatrix(VXP_mWVP, wvp);
    fx->SetColor(VXP_colDiffuse, color);
    // A null texture leaves the effect's current one in place, unlike DrawMeshB, which sets null
    // explicitly.
    if (texture)
        fx->SetTexture(VXP_Tex, texture);
    fx->CommitChanges();
    return 1;
}

int CDrawDeviceBody::DrawMeshC(CDrawSurface* texture, int, int, PackedColor color, const float* outline, int,
                               int blend)
{
    vxShader* fx = vxRendererDefault::GetInstance().GetMeshShader();
    if (!fx)
        return 1;
    SetRenderMode(260, blend);
    fx->Begin(2);
    float wvp[16];
    GetMeshWorldViewProj(wvp);
    fx->SetMatrix(VXP_mWVP, wvp);
    fx->SetColor(VXP_colDiffuse, color);
    outlineParams(fx, outline);
    if (texture)
        fx->SetTexture(VXP_Tex, texture);
    fx->CommitChanges();
    return 1;
}

int CDrawDeviceBody::DrawSkinMeshB(int, int, PackedColor color, int, int blend, int, int pass)
{
    vxShader* fx = vxRendererDefault::GetInstance().GetSkinShader();
    if (!fx)
        return 1;
    SetRenderMode(260, blend);
    fx->Begin(pass);
    float wvp[16];
    GetMeshWorldViewProj(wvp);
    fx->SetMatrix(VXP_mWVP, wvp);
    // The bone matrices come from members, so they and their count must be filled for this mesh
    // before the call.
    fx->SetMatrixArray(VXP_mSkin, m_skin, m_skinCount);
    fx->SetColor(VXP_colDiffuse, color);
    fx->SetVector(VXP_tex_offset, 0, 0, 0, 0);
    // The texture is taken from the member and then cleared, so it has to be set again for each
    // call. If it was not set, the effect receives null.
    fx->SetTexture(VXP_Tex, m_meshTexture);
    m_meshTexture = nullptr;
    // Pass 0 needs no view direction, so the camera axis is fetched and normalised only for the
    // others.
    if (pass != 0) {
        float view[16];
        GetMeshViewMatrix(view);
        float e[3] = {view[2], view[6], view[10]};
        normalise(e);
        fx->SetVector(VXP_shadow_col, 0, 0, 0, 1);
        fx->SetVector(VXP_eye_vec, e[0], e[1], e[2], 1);
    }
    fx->CommitChanges();
    return 1;
}

int CDrawDeviceBody::DrawSkinMesh(CDrawSurface* texture, int, int, PackedColor color, const float* outline,
                                  int, int blend)
{
    vxShader* fx = vxRendererDefault::GetInstance().GetSkinShader();
    if (!fx)
        return 1;
    SetRenderMode(260, blend);
    fx->Begin(2);
    float wvp[16];
    GetMeshWorldViewProj(wvp);
    fx->SetMatrix(VXP_mWVP, wvp);
    // The combined matrix contains no bone transforms, so the skin matrices are passed beside it;
    // this is what sets the call apart from DrawMeshC.
    fx->SetMatrixArray(VXP_mSkin, m_skin, m_skinCount);
    fx->SetColor(VXP_colDiffuse, color);
    outlineParams(fx, outline);
    if (texture)
        fx->SetTexture(VXP_Tex, texture);
    fx->CommitChanges();
    return 1;
}

}  // namespace ov::platform
