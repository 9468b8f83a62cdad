// Render targets, the viewport and the pipeline states of the Direct3D 9 device
// over OpenGL: Direct3D's states are kept as set and turned into GL state when
// a batch is drawn.
#include "host/d3d9/device_shared.h"
#include "host/d3d9/gl_call_time.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ov::host {

using namespace host_d3d;

namespace {

// Serves both the depth test and the stencil test in ApplyPipelineState. The default takes
// D3DCMP_ALWAYS together with any value that has no case, so an unset 0 lets everything pass.
GLenum glCompare(DWORD f)
{
    switch (f) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Used for source and destination factors alike. A value with no case of its own comes out as
// GL_ONE, the same as D3DBLEND_ONE.
GLenum glBlendFactor(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

// Subtract is source minus destination in both APIs, and the reverse form is destination minus
// source. GL ignores the blend factors for GL_MIN and GL_MAX. D3DBLENDOP_ADD goes through the
// default.
GLenum glBlendOp(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// This has the same name as GL's own function and hides it inside this namespace, so
// ApplyPipelineState has to write ::glStencilOp to reach GL. D3DSTENCILOP_KEEP and unknown values
// leave the stencil as it is.
GLenum glStencilOp(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    // The names cross over here: Direct3D's SAT forms stop at the limit, as plain GL_INCR and
    // GL_DECR do, while its plain INCR and DECR wrap round and need GL's WRAP forms.
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// Render states that take part in the batch key, in key order.
constexpr DWORD kKeyStates[16] = {
    D3DRS_ZENABLE,         D3DRS_ZWRITEENABLE, D3DRS_ZFUNC,      D3DRS_CULLMODE,
    D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC,    D3DRS_ALPHAREF,   D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,        D3DRS_DESTBLEND,    D3DRS_BLENDOP,    D3DRS_COLORWRITEENABLE,
    D3DRS_STENCILENABLE,   D3DRS_STENCILFUNC,  D3DRS_STENCILREF, D3DRS_STENCILMASK};
// Only the first four entries are states; MakeKey and ApplyPipelineState both stop at index 4, so
// the zeros are never looked up. The position here is also the index into the key's stencil array,
// so both loops must change along with this table.
constexpr DWORD kStencilStates[8] = {
    D3DRS_STENCILWRITEMASK, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, 0, 0, 0, 0};

} // namespace

// Carries out the clear that Clear only noted on a surface. Null surfaces, surfaces owing nothing
// and a device without GL return at once, so callers need not check. It leaves the back buffer's
// framebuffer bound and the scissor and write masks changed, so callers must set their own
// afterwards.
void HostDevice::SettleClear(HostSurface* s)
{
    if (!m_gl || !s || !s->owedClear)
        return;
    // Owed clears are only taken on the back buffer and on depth surfaces of
    // its size, so its framebuffer covers the whole surface either way.
    GLuint fbo = m_backBuffer->Framebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // A depth surface can only be cleared through a framebuffer it is attached to. attachedDepth
    // remembers the last attachment, so GL is asked to change it only when the surface differs.
    if (s->kind == HostSurface::DepthStencil && m_backBuffer->attachedDepth != s->Renderbuffer()) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  s->Renderbuffer());
        m_backBuffer->attachedDepth = s->Renderbuffer();
    }
    // glClear obeys the scissor, so a frame drawn in part clears just the damaged rectangle and
    // keeps the pixels outside it. Otherwise the test must be off, or a rectangle left by an
    // earlier draw would crop the clear.
    if (m_damageOn) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(m_damage.x, m_damage.y, m_damage.w, m_damage.h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    const GLbitfield bits = s->owedClear;
    s->owedClear = 0;
    if (bits & GL_COLOR_BUFFER_BIT) {
        setClearColor(s->owedColor);
    }
    if (bits & GL_DEPTH_BUFFER_BIT) {
        // glClear also obeys the write masks. A previous batch may have left depth writes off, and
        // the clear would then do nothing; the stencil mask below is opened for the same reason.
        glDepthMask(GL_TRUE);
        glClearDepth(s->owedZ);
    }
    if (bits & GL_STENCIL_BUFFER_BIT) {
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(s->owedStencil));
    }
    glClear(bits);
}

// Binds the colour surface's framebuffer with the right depth attachment, after settling what is
// owed. The colour surface must not be null; depth may be.
void HostDevice::BindTarget(HostSurface* color, HostSurface* depth, bool depthUsed)
{
    // A depth surface that is attached but neither tested nor written keeps
    // its owed clear for the first draw that uses it.
    SettleClear(color);
    if (depthUsed)
        SettleClear(depth);
    // Bound after the settling, because SettleClear leaves the back buffer's framebuffer bound,
    // which need not be this target's.
    GLuint fbo = color->Framebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // A depth surface is made in GL by the first draw or clear that uses it.
    GLuint rb = depth && (depthUsed || depth->rbo) ? depth->Renderbuffer() : 0;
    // With no depth surface, or one not yet made in GL and not used here, rb is 0 and any depth
    // surface attached earlier is detached.
    if (color->attachedDepth != rb) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        color->attachedDepth = rb;
    }
}

HRESULT HostDevice::Clear(DWORD, const void*, DWORD flags, DWORD color, float z, DWORD stencil)
{
    HostGlSection glTime;
    // Draws batched so far came before this clear, so they must go out first or they would land on
    // top of it.
    FlushBatch();
    // The log takes integers, so z is written in thousandths: 0.5 becomes 500.
    Log("Clear", {flags, color, static_cast<int64_t>(z * 1000.0f), stencil});
    if (!m_target)
        return D3DERR_INVALIDCALL;
    // Without a depth surface only the colour part is kept. The code below relies on this: it
    // reads m_depth's size whenever a depth or stencil flag is left.
    if (!m_depth)
        flags &= D3DCLEAR_TARGET;
    // HoldClear is asked only while m_holding is set. Whatever it answers, the clear itself still
    // goes on below.
    if (m_holding && !HoldClear(flags, color, z, stencil)) {
        if (DrawsApartFromHeld(m_target, m_depth))
            m_framePure = false; // cleared at once, the held batches kept
        else
            StopResting();
    }
    if (!m_gl) {
        // Pixels kept in memory for read-back tests: fill the viewport.
        // One row of the colour, then copies of it.
        auto& px = m_target == m_backBuffer ? m_backBuffer->pixels : m_target->owner->pixels;
        // The viewport is cropped to the target: X 1900 and Width 100 on a target 1920 wide give
        // x0 = 1900 and x1 = 1920, so 20 pixels or 80 bytes a row. A viewport wholly outside fails
        // x0 < x1 or y0 < y1 and writes nothing.
        const size_t x0 = m_vp.X, y0 = m_vp.Y;
        const size_t x1 = std::min<size_t>(x0 + m_vp.Width, m_target->width);
        const size_t y1 = std::min<size_t>(y0 + m_vp.Height, m_target->height);
        if ((flags & D3DCLEAR_TARGET) && x0 < x1 && y0 < y1) {
            const size_t stride = size_t(m_target->width) * 4, rowBytes = (x1 - x0) * 4;
            uint8_t* first = &px[y0 * stride + x0 * 4];
            for (size_t x = 0; x < rowBytes; x += 4)
                std::memcpy(first + x, &color, 4);
            for (size_t y = y0 + 1; y < y1; ++y)
                std::memcpy(&px[y * stride + x0 * 4], first, rowBytes);
        }
        return D3D_OK;
    }
    // A clear of the whole back buffer and of its depth surface is only noted:
    // it is done in GL when the surface is next drawn into or read. A frame
    // that draws nothing then costs no clear at all, and Present shows the
    // colour without reading the back buffer; a later clear replaces the
    // owed one.
    const bool whole =
        m_vp.X == 0 && m_vp.Y == 0 && m_vp.Width >= m_target->width && m_vp.Height >= m_target->height;
    // Each part that can be noted is taken out of flags, and what remains is cleared at once
    // further down.
    if (whole && m_target == m_backBuffer) {
        if (flags & D3DCLEAR_TARGET) {
            m_backBuffer->owedClear |= GL_COLOR_BUFFER_BIT;
            m_backBuffer->owedColor = color;
            flags &= ~DWORD(D3DCLEAR_TARGET);
        }
        // The sizes must match because SettleClear clears the depth surface through the back
        // buffer's framebuffer. A depth surface of another size keeps its flags and is cleared
        // now.
        if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && m_depth->width == m_backBuffer->width &&
            m_depth->height == m_backBuffer->height) {
            if (flags & D3DCLEAR_ZBUFFER) {
                // The bits are added, not replaced, so a depth clear followed by a separate
                // stencil clear leaves both owed, each with its own value.
                m_depth->owedClear |= GL_DEPTH_BUFFER_BIT;
                m_depth->owedZ = z;
            }
            if (flags & D3DCLEAR_STENCIL) {
                m_depth->owedClear |= GL_STENCIL_BUFFER_BIT;
                m_depth->owedStencil = stencil;
            }
            flags &= ~DWORD(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        }
        if (!flags)
            return D3D_OK;
    }
    // BindTarget settles older owed clears first, so this one lands on top of them. Depth counts
    // as used only if a depth or stencil flag is left.
    BindTarget(m_target, m_depth, (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0);
    // Direct3D limits a clear to the viewport, while glClear ignores the GL viewport and obeys
    // only the scissor, so the viewport becomes the scissor rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(m_vp.X), static_cast<GLint>(m_vp.Y), static_cast<GLsizei>(m_vp.Width),
              static_cast<GLsizei>(m_vp.Height));
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        setClearColor(color);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits)
        glClear(bits);
    NoteDrawnInto(m_target);
    return D3D_OK;
}

// Only stored here; MakeKey copies it into the batch key, and Clear reads it directly. A null
// pointer is refused and leaves the old viewport in place.
HRESULT HostDevice::SetViewport(const D3DVIEWPORT9* vp)
{
    if (!vp)
        return D3DERR_INVALIDCALL;
    Log("SetViewport", {vp->X, vp->Y, vp->Width, vp->Height});
    m_vp = *vp;
    return D3D_OK;
}

HRESULT HostDevice::GetViewport(D3DVIEWPORT9* vp)
{
    if (!vp)
        return D3DERR_INVALIDCALL;
    *vp = m_vp;
    return D3D_OK;
}

// Values are kept raw and unchecked, and the glCompare family translates them when a batch is
// applied. Only the index is checked, since it addresses m_rs.
HRESULT HostDevice::SetRenderState(DWORD state, DWORD value)
{
    Log("SetRenderState", {state, value});
    if (state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    m_rs[state] = value;
    return D3D_OK;
}

HRESULT HostDevice::GetRenderState(DWORD state, DWORD* value)
{
    if (state >= D3DRS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_rs[state];
    return D3D_OK;
}

// The device holds a reference to each texture set, as Direct3D does: one
// the game releases while it is set stays until another takes its stage or
// the device ends, so drawing never meets a texture that has gone.
HRESULT HostDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    Log("SetTexture", {stage, texture ? 1 : 0});
    if (stage >= 8)
        return D3DERR_INVALIDCALL;
    auto* t = static_cast<HostTexture*>(texture);
    // The new reference is taken before the old one is dropped. If the same texture is set again
    // with a count of 1, it goes to 2 and back to 1; the other order would reach 0 and end it.
    if (t)
        t->AddRef();
    // The stage already holds the new texture when the old one is released, so nothing run by that
    // release finds the old pointer here.
    HostTexture* old = std::exchange(m_tex[stage], t);
    if (old)
        old->Release(); // may end it: the batch drawn with it goes first (ForgetTexture)
    return D3D_OK;
}

HRESULT HostDevice::SetTextureStageState(DWORD stage, DWORD type, DWORD value)
{
    Log("SetTextureStageState", {stage, type, value});
    // The limits are the bounds of m_tss: fewer stages are kept than the 8 that SetTexture
    // accepts.
    if (stage >= 2 || type >= 32)
        return D3DERR_INVALIDCALL;
    m_tss[stage][type] = value;
    return D3D_OK;
}

HRESULT HostDevice::SetSamplerState(DWORD sampler, DWORD type, DWORD value)
{
    Log("SetSamplerState", {sampler, type, value});
    if (sampler >= 2 || type >= 16)
        return D3DERR_INVALIDCALL;
    m_samp[sampler][type] = value;
    return D3D_OK;
}

// Snapshots everything ApplyPipelineState needs, so states set later do not alter a batch that
// already has its key. Surfaces and the texture are plain pointers; no reference is added here.
HostBatchKey HostDevice::MakeKey(bool rhw, GLenum prim) const
{
    HostBatchKey k;
    // Zeroing the whole key also clears padding and any field not set below, so equal states give
    // equal bytes.
    std::memset(&k, 0, sizeof k);
    for (int i = 0; i < 16; ++i)
        k.rs[i] = m_rs[kKeyStates[i]];
    for (int i = 0; i < 4; ++i)
        k.stencil[i] = m_rs[kStencilStates[i]];
    k.samp[0] = m_samp[0][D3DSAMP_ADDRESSU];
    k.samp[1] = m_samp[0][D3DSAMP_ADDRESSV];
    k.samp[2] = m_samp[0][D3DSAMP_MAGFILTER];
    k.samp[3] = m_samp[0][D3DSAMP_MINFILTER];
    k.tex0 = m_tex[0];
    k.target = m_target;
    k.depth = m_depth;
    k.vp = m_vp;
    k.rhw = rhw ? 1 : 0;
    k.prim = prim;
    return k;
}

void HostDevice::ApplyPipelineState(const HostBatchKey& k)
{
    // Looks a state up by its place in the two tables and reads the key, not m_rs: D3DRS_ZFUNC is
    // entry 2, so it gives k.rs[2]. A state in neither table reads as 0, so one newly used here
    // must first be added to a table.
    auto rs = [&](DWORD state) {
        for (int i = 0; i < 16; ++i)
            if (kKeyStates[i] == state)
                return k.rs[i];
        for (int i = 0; i < 4; ++i)
            if (kStencilStates[i] == state)
                return k.stencil[i];
        return DWORD(0);
    };
    bool hasDepth = k.depth != nullptr;
    // This has to come first: settling an owed clear changes the scissor, the write masks and the
    // bound framebuffer, and the lines below then set the batch's own values.
    BindTarget(k.target, k.depth, hasDepth && (rs(D3DRS_ZENABLE) || rs(D3DRS_STENCILENABLE)));
    if (hasDepth && rs(D3DRS_ZENABLE)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCompare(rs(D3DRS_ZFUNC)));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(hasDepth && rs(D3DRS_ZENABLE) && rs(D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
    // Front faces are GL counter-clockwise in our layout (see the file comment).
    DWORD cull = rs(D3DRS_CULLMODE);
    if (cull == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        // Triangles that Direct3D calls counter-clockwise arrive clockwise in GL here, which makes
        // them back faces, so D3DCULL_CCW culls GL_BACK.
        glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    if (rs(D3DRS_ALPHABLENDENABLE)) {
        glEnable(GL_BLEND);
        glBlendFunc(glBlendFactor(rs(D3DRS_SRCBLEND)), glBlendFactor(rs(D3DRS_DESTBLEND)));
        glBlendEquation(glBlendOp(rs(D3DRS_BLENDOP)));
    } else {
        glDisable(GL_BLEND);
    }
    DWORD cw = rs(D3DRS_COLORWRITEENABLE);
    // The bits are red 1, green 2, blue 4 and alpha 8, so a value of 7 writes colour and leaves
    // the target's alpha alone.
    glColorMask(cw & 1, cw & 2, cw & 4, cw & 8);
    if (hasDepth && rs(D3DRS_STENCILENABLE)) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(glCompare(rs(D3DRS_STENCILFUNC)), static_cast<GLint>(rs(D3DRS_STENCILREF)),
                      rs(D3DRS_STENCILMASK));
        ::glStencilOp(glStencilOp(rs(D3DRS_STENCILFAIL)), glStencilOp(rs(D3DRS_STENCILZFAIL)),
                    glStencilOp(rs(D3DRS_STENCILPASS)));
        glStencilMask(rs(D3DRS_STENCILWRITEMASK));
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    glEnable(GL_SCISSOR_TEST);
    if (m_damageOn) {
        // A frame drawn in part: only where it differs from the shown one.
        const int64_t l = std::max<int64_t>(k.vp.X, m_damage.x), t = std::max<int64_t>(k.vp.Y, m_damage.y);
        // The scissor is the overlap of viewport and damage: a viewport over x 100 to 400 with
        // damage over 350 to 550 gives l = 350, r = 400 and width 50. Without an overlap r - l is
        // negative, which glScissor rejects, so it becomes 0 and nothing is drawn. Signed 64-bit
        // sums keep the unsigned viewport fields from wrapping.
        const int64_t r = std::min<int64_t>(int64_t(k.vp.X) + k.vp.Width, int64_t(m_damage.x) + m_damage.w);
        const int64_t b = std::min<int64_t>(int64_t(k.vp.Y) + k.vp.Height, int64_t(m_damage.y) + m_damage.h);
        glScissor(static_cast<GLint>(l), static_cast<GLint>(t),
                  static_cast<GLsizei>(std::max<int64_t>(r - l, 0)),
                  static_cast<GLsizei>(std::max<int64_t>(b - t, 0)));
    } else {
        glScissor(static_cast<GLint>(k.vp.X), static_cast<GLint>(k.vp.Y), static_cast<GLsizei>(k.vp.Width),
                  static_cast<GLsizei>(k.vp.Height));
    }
    // Pre-transformed vertices are placed in pixels of the whole target, so the GL viewport spans
    // it; the scissor above still crops them to the Direct3D viewport.
    if (k.rhw)
        glViewport(0, 0, static_cast<GLsizei>(k.target->width), static_cast<GLsizei>(k.target->height));
    else
        glViewport(static_cast<GLint>(k.vp.X), static_cast<GLint>(k.vp.Y), static_cast<GLsizei>(k.vp.Width),
                   static_cast<GLsizei>(k.vp.Height));
    glDepthRange(k.vp.MinZ, k.vp.MaxZ);
    // Stage 0 sampler.
    GLuint s = m_samplers[0];
    auto wrap = [](DWORD a) {
        return a == D3DTADDRESS_CLAMP    ? GL_CLAMP_TO_EDGE
               : a == D3DTADDRESS_MIRROR ? GL_MIRRORED_REPEAT
                                         : GL_REPEAT;
    };
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap(k.samp[0]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap(k.samp[1]));
    // Any filter other than linear becomes nearest. Neither choice is a mipmap filter, so only the
    // base level is sampled.
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, k.samp[2] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, k.samp[3] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, k.tex0 ? k.tex0->GlName() : 0);
    // A bound sampler object overrides the texture's own wrap and filter settings on this unit.
    glBindSampler(0, s);
}

// Reads the device's current states, not a key, and glUniform acts on the program in use, so that
// program must be bound before the call.
void HostDevice::ApplyCommonUniforms(const HostCommonUniforms& u, bool rhw, bool textured)
{
    // Clip space is 2 units wide, so one pixel is 2 / Width and half a pixel is 1 / Width, or
    // 1/1920 for a full-width viewport. The lower limit of 1 prevents division by zero.
    glUniform2f(u.half, 1.0f / static_cast<float>(std::max<DWORD>(m_vp.Width, 1)),
                1.0f / static_cast<float>(std::max<DWORD>(m_vp.Height, 1)));
    if (m_target)
        glUniform2f(u.target, static_cast<float>(m_target->width), static_cast<float>(m_target->height));
    glUniform1i(u.rhw, rhw ? 1 : 0);
    // Direct3D's compare values start at 1, which leaves 0 free to mean that the alpha test is
    // off.
    glUniform1i(u.alphaFunc, m_rs[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(m_rs[D3DRS_ALPHAFUNC]) : 0);
    // Only the low 8 bits count, and the reference stays on a 0 to 255 scale: 0x180 gives 128.
    glUniform1f(u.alphaRef, static_cast<float>(m_rs[D3DRS_ALPHAREF] & 255));
    glUniform1i(u.texOn, textured ? 1 : 0);
    // Unit 0 is where ApplyPipelineState binds the texture and its sampler.
    glUniform1i(u.tex, 0);
}

}  // namespace ov::host
