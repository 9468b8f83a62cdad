// Drawing of the Direct3D 9 device over OpenGL: consecutive DrawPrimitiveUP
// calls with the same state are batched into one GL draw, and buffered
// primitives are drawn through the vertex declaration or FVF in force.
#include "host/d3d9/device_shared.h"
#include "host/d3d9/gl_call_time.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ov::host {

using namespace host_d3d;

void HostDevice::FlushBatch()
{
    if (m_batch.empty())
        return;
    if (!m_gl || !m_batchKey.target) {
        m_batch.clear();
        return;
    }
    // Timed only when the batch goes to GL: effects flush at every pass
    // change, mostly with nothing batched, and a batch held for the present
    // does no GL work here (the clock read costs a system call, and an idle
    // frame holds every batch).
    if (!(m_holding && OnMainThread() && HoldBatch())) {
        HostGlSection glTime;
        DrawBatch(m_batchKey, m_batch.data(), m_batch.size());
    }
    m_batch.clear();
}

void HostDevice::DrawBatch(const HostBatchKey& k, const HostBatchVertex* vertices, size_t count)
{
    UploadStream(vertices, count);
    DrawStreamed(k, 0, count);
}

// One upload for many draws: under llvmpipe, filling a buffer that a draw not
// yet rasterised still reads waits for that draw, so a frame held back and
// drawn at its present uploads all its vertices at once.
void HostDevice::UploadStream(const HostBatchVertex* vertices, size_t count)
{
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_stream);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(HostBatchVertex)), vertices,
                 GL_STREAM_DRAW);
    for (GLuint i = 0; i < 6; ++i)
        glDisableVertexAttribArray(i);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(HostBatchVertex), nullptr);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(HostBatchVertex),
                          reinterpret_cast<void*>(offsetof(HostBatchVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(HostBatchVertex),
                          reinterpret_cast<void*>(offsetof(HostBatchVertex, u)));
}

void HostDevice::DrawStreamed(const HostBatchKey& k, size_t first, size_t count)
{
    if (k.copy) {
        DrawCopy(k);
        return;
    }
    ApplyPipelineState(k);
    glUseProgram(m_ffProgram);
    // The key was taken when the batch began; the uniforms follow it.
    DWORD saveTest = m_rs[D3DRS_ALPHATESTENABLE], saveFunc = m_rs[D3DRS_ALPHAFUNC],
          saveRef = m_rs[D3DRS_ALPHAREF];
    D3DVIEWPORT9 saveVp = m_vp;
    HostSurface* saveTarget = m_target;
    m_rs[D3DRS_ALPHATESTENABLE] = k.rs[4];
    m_rs[D3DRS_ALPHAFUNC] = k.rs[5];
    m_rs[D3DRS_ALPHAREF] = k.rs[6];
    m_vp = k.vp;
    m_target = k.target;
    ApplyCommonUniforms(m_ffUniforms, k.rhw != 0, k.tex0 != nullptr);
    m_rs[D3DRS_ALPHATESTENABLE] = saveTest;
    m_rs[D3DRS_ALPHAFUNC] = saveFunc;
    m_rs[D3DRS_ALPHAREF] = saveRef;
    m_vp = saveVp;
    m_target = saveTarget;
    glDrawArrays(k.prim, static_cast<GLint>(first), static_cast<GLsizei>(count));
    ++g_drawCalls;
    NoteDrawnInto(k.target);
}

// A copy is a blit between the two framebuffers (the same top-down layout),
// cut to the rectangle being drawn when a frame is drawn in part. Under
// llvmpipe an unscaled blit of one format is a copy of memory, where a quad
// would run a shader for every pixel.
void HostDevice::DrawCopy(const HostBatchKey& k)
{
    if (!k.tex0 || !k.tex0->level0 || !k.target)
        return;
    int64_t l = k.vp.X, t = k.vp.Y, r = int64_t(k.vp.X) + k.vp.Width, b = int64_t(k.vp.Y) + k.vp.Height;
    if (m_damageOn) {
        l = std::max<int64_t>(l, m_damage.x), t = std::max<int64_t>(t, m_damage.y);
        r = std::min<int64_t>(r, int64_t(m_damage.x) + m_damage.w);
        b = std::min<int64_t>(b, int64_t(m_damage.y) + m_damage.h);
    }
    const GLuint source = k.tex0->level0->Framebuffer();
    BindTarget(k.target, k.depth, false); // settles what the target owes first
    if (r <= l || b <= t)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glDisable(GL_SCISSOR_TEST);
    const auto L = GLint(l), T = GLint(t), R = GLint(r), B = GLint(b);
    const auto DX = GLint(k.copyDX), DY = GLint(k.copyDY);
    glBlitFramebuffer(L + DX, T + DY, R + DX, B + DY, L, T, R, B, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, k.target->Framebuffer());
    ++g_drawCalls;
    NoteDrawnInto(k.target);
}

HRESULT HostDevice::StretchRect(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst,
                                const RECT* dstRect, DWORD)
{
    auto* s = static_cast<HostSurface*>(src);
    auto* t = static_cast<HostSurface*>(dst);
    Log("StretchRect", {s ? 1 : 0, t == m_backBuffer ? 0 : 1});
    if (!s || !t || s == t || s->kind != HostSurface::TextureLevel || !s->owner || s->owner->level0 != s ||
        t->kind == HostSurface::DepthStencil || s->width != t->width || s->height != t->height)
        return D3DERR_INVALIDCALL;
    RECT r{0, 0, LONG(s->width), LONG(s->height)};
    if (srcRect)
        r = *srcRect;
    RECT to = dstRect ? *dstRect : r;
    if (to.right - to.left != r.right - r.left || to.bottom - to.top != r.bottom - r.top)
        return D3DERR_INVALIDCALL; // no scaling
    auto outside = [](const RECT& q, const HostSurface* on) {
        return q.left < 0 || q.top < 0 || q.right > LONG(on->width) || q.bottom > LONG(on->height) ||
               q.right < q.left || q.bottom < q.top;
    };
    if (outside(r, s) || outside(to, t))
        return D3DERR_INVALIDCALL;
    if (!m_gl)
        return D3D_OK;
    // After the batch being built, as one held operation of the frame (its
    // texture's version in the frame's hash), or at once.
    FlushBatch();
    HostBatchKey k;
    std::memset(&k, 0, sizeof k);
    k.tex0 = s->owner;
    k.target = t;
    k.depth = m_depth; // kept attached as the batches keep it, neither tested nor written
    k.vp = {DWORD(to.left), DWORD(to.top), DWORD(to.right - to.left), DWORD(to.bottom - to.top), 0.0f, 1.0f};
    k.prim = GL_TRIANGLES;
    k.copy = 1;
    k.copyDX = r.left - to.left;
    k.copyDY = r.top - to.top;
    m_batchKey = k;
    if (!(m_holding && OnMainThread() && HoldBatch())) {
        HostGlSection glTime;
        DrawCopy(k);
    }
    return D3D_OK;
}

// A texture drawn into is another picture: frames that rest compare the
// versions of the textures they draw with.
void HostDevice::NoteDrawnInto(HostSurface* target)
{
    if (target && target->kind == HostSurface::TextureLevel && target->owner)
        target->owner->version = nextTextureVersion();
}

HRESULT HostDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primCount, const void* data, UINT stride)
{
    UINT n = 0;
    GLenum prim = GL_TRIANGLES;
    switch (type) {
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        n = primCount + 2;
        break;
    case D3DPT_TRIANGLELIST:
        n = primCount * 3;
        break;
    case D3DPT_LINELIST:
        n = primCount * 2, prim = GL_LINES;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    Log("DrawPrimitiveUP", {type, primCount, stride, m_fvf}, data, data ? size_t(n) * stride : 0);
    if (!data || primCount == 0)
        return D3DERR_INVALIDCALL;
    bool rhw = (m_fvf & 0x00E) == D3DFVF_XYZRHW;
    bool hasDiffuse = (m_fvf & D3DFVF_DIFFUSE) != 0;
    bool hasTex = (m_fvf & 0xF00) != 0;
    bool hasNormal = (m_fvf & D3DFVF_NORMAL) != 0;
    if (!m_gl || !m_target)
        return D3D_OK;
    HostBatchKey key = MakeKey(rhw, prim);
    if (!hasTex)
        key.tex0 = nullptr;
    if (!m_batch.empty() && std::memcmp(&key, &m_batchKey, sizeof key) != 0)
        FlushBatch();
    m_batchKey = key;
    // Vertex layout of the flexible format: position, [normal], [diffuse], [specular], [uv].
    size_t posBytes = rhw ? 16 : 12;
    size_t off = posBytes + (hasNormal ? 12 : 0);
    size_t colorOff = off;
    if (hasDiffuse)
        off += 4;
    if (m_fvf & D3DFVF_SPECULAR)
        off += 4;
    size_t uvOff = off;
    const auto* base = static_cast<const uint8_t*>(data);
    auto vertex = [&](UINT i) {
        const uint8_t* p = base + size_t(i) * stride;
        HostBatchVertex v{};
        std::memcpy(&v.x, p, 12);
        v.w = 1.0f;
        if (rhw)
            std::memcpy(&v.w, p + 12, 4);
        v.color = 0xFFFFFFFFu;
        if (hasDiffuse)
            std::memcpy(&v.color, p + colorOff, 4);
        if (hasTex)
            std::memcpy(&v.u, p + uvOff, 8);
        m_batch.push_back(v);
    };
    if (type == D3DPT_TRIANGLESTRIP) {
        for (UINT t = 0; t < primCount; ++t) {
            // Odd triangles of a strip swap two corners to keep the winding.
            if (t & 1)
                vertex(t + 1), vertex(t), vertex(t + 2);
            else
                vertex(t), vertex(t + 1), vertex(t + 2);
        }
    } else if (type == D3DPT_TRIANGLEFAN) {
        for (UINT t = 0; t < primCount; ++t)
            vertex(0), vertex(t + 1), vertex(t + 2);
    } else {
        for (UINT i = 0; i < n; ++i)
            vertex(i);
    }
    return D3D_OK;
}

void HostDevice::SetupAttributes(const std::vector<D3DVERTEXELEMENT9>& elems, UINT stride, size_t base)
{
    for (GLuint i = 0; i < 6; ++i)
        glDisableVertexAttribArray(i);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    for (const auto& e : elems) {
        GLint loc = -1;
        switch (e.Usage) {
        case D3DDECLUSAGE_POSITION:
            loc = 0;
            break;
        case D3DDECLUSAGE_NORMAL:
            loc = 1;
            break;
        case D3DDECLUSAGE_TEXCOORD:
            loc = e.UsageIndex == 0 ? 2 : -1;
            break;
        case D3DDECLUSAGE_COLOR:
            loc = e.UsageIndex == 0 ? 3 : -1;
            break;
        case D3DDECLUSAGE_BLENDINDICES:
            loc = 4;
            break;
        case D3DDECLUSAGE_BLENDWEIGHT:
            loc = 5;
            break;
        default:
            break;
        }
        if (loc < 0 || e.Stream != 0)
            continue;
        auto* ptr = reinterpret_cast<void*>(base + e.Offset);
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        switch (e.Type) {
        case D3DDECLTYPE_FLOAT1:
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_FLOAT3:
        case D3DDECLTYPE_FLOAT4:
            glVertexAttribPointer(static_cast<GLuint>(loc), e.Type + 1, GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(stride), ptr);
            break;
        case D3DDECLTYPE_D3DCOLOR:
            glVertexAttribPointer(static_cast<GLuint>(loc), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE,
                                  static_cast<GLsizei>(stride), ptr);
            break;
        case D3DDECLTYPE_UBYTE4:
            glVertexAttribPointer(static_cast<GLuint>(loc), 4, GL_UNSIGNED_BYTE, GL_FALSE,
                                  static_cast<GLsizei>(stride), ptr);
            break;
        default:
            glDisableVertexAttribArray(static_cast<GLuint>(loc));
            break;
        }
    }
}

HRESULT HostDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT numVertices,
                                         UINT startIndex, UINT primCount)
{
    Log("DrawIndexedPrimitive", {type, baseVertex, numVertices, startIndex, primCount});
    if (!m_vb || !m_ib || primCount == 0)
        return D3DERR_INVALIDCALL;
    UINT count = type == D3DPT_TRIANGLELIST ? primCount * 3 : primCount + 2;
    if (size_t(startIndex + count) * 2 > m_ib->data.size())
        return D3DERR_INVALIDCALL;
    if (!m_gl || !m_target)
        return D3D_OK;
    HostGlSection glTime; // the GL part only: the recording device draws no buffers
    StopResting();
    ApplyPipelineState(MakeKey(false, GL_TRIANGLES));
    std::vector<D3DVERTEXELEMENT9> elems;
    if (m_decl) {
        elems = m_decl->elements;
    } else {
        WORD off = 12;
        elems.push_back({0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0});
        if (m_fvf & D3DFVF_NORMAL)
            elems.push_back({0, off, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0}), off += 12;
        if (m_fvf & D3DFVF_DIFFUSE)
            elems.push_back({0, off, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}), off += 4;
        if (m_fvf & D3DFVF_SPECULAR)
            off += 4;
        if (m_fvf & 0xF00)
            elems.push_back({0, off, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0});
    }
    glBindVertexArray(m_vao);
    m_vb->GlName();
    SetupAttributes(elems, m_vbStride, m_vbOffset + size_t(std::max(baseVertex, 0)) * m_vbStride);
    m_ib->GlName();
    if (!m_effect) {
        glUseProgram(m_ffProgram);
        ApplyCommonUniforms(m_ffUniforms, false, m_tex[0] != nullptr);
    }
    GLenum mode = type == D3DPT_TRIANGLELIST  ? GL_TRIANGLES
                  : type == D3DPT_TRIANGLEFAN ? GL_TRIANGLE_FAN
                                              : GL_TRIANGLE_STRIP;
    extern void HostEffectPrepareDraw(HostEffect*, int);
    if (m_effect)
        HostEffectPrepareDraw(m_effect, m_effectPass);
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(size_t(startIndex) * 2));
    ++g_drawCalls;
    NoteDrawnInto(m_target);
    return D3D_OK;
}

HRESULT HostDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count)
{
    Log("DrawPrimitive", {type, start, count});
    return D3DERR_INVALIDCALL; // the game draws its buffers indexed
}

HRESULT HostDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** out)
{
    if (!elements || !out)
        return D3DERR_INVALIDCALL;
    auto* d = new HostVertexDecl;
    for (int i = 0; i < 32 && elements[i].Stream != 0xFF; ++i)
        d->elements.push_back(elements[i]);
    *out = d;
    return D3D_OK;
}

HRESULT HostDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
{
    m_decl = static_cast<HostVertexDecl*>(decl);
    return D3D_OK;
}

HRESULT HostDevice::SetFVF(DWORD fvf)
{
    Log("SetFVF", {fvf});
    m_fvf = fvf;
    m_decl = nullptr;
    return D3D_OK;
}

HRESULT HostDevice::SetVertexShader(IDirect3DVertexShader9*)
{
    return D3D_OK;
}

HRESULT HostDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* vb, UINT offset, UINT stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    m_vb = static_cast<HostVertexBuffer*>(vb);
    m_vbOffset = offset;
    m_vbStride = stride;
    return D3D_OK;
}

HRESULT HostDevice::SetIndices(IDirect3DIndexBuffer9* ib)
{
    m_ib = static_cast<HostIndexBuffer*>(ib);
    return D3D_OK;
}

}  // namespace ov::host
