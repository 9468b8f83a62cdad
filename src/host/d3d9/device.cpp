// The Direct3D 9 device over OpenGL 3.3 core, and its recording form.
//
// Conventions kept so that pixels come out as Direct3D draws them:
// - Direct3D row 0 (top) is GL row 0 of every framebuffer and texture: we draw
//   "upside down" in GL terms, so textures, render targets and read-back all
//   share one top-down layout; Present flips once when it stretches the
//   1920x1080 back buffer onto the window.
// - Pixel centres sit on integer coordinates (half a pixel off GL's).
// - Clip depth 0..1 (GL's -1..1 is made from it) and LESSEQUAL depth test.
// - Row-vector matrices; the winding seen by GL after the flip is unchanged
//   numerically, so front faces are GL's counter-clockwise ones.
// Consecutive DrawPrimitiveUP calls with the same state are batched into one
// GL draw: llvmpipe pays per draw call far more than per vertex.
#include "host/d3d9/host_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

HostD3DBackend g_backend = HostD3DBackend::OpenGL;
SDL_Window* (*g_resolver)(HWND) = nullptr;
HostDevice* g_device = nullptr;
bool g_logging = false;
std::vector<HostD3DCall> g_log;
std::mutex g_logLock;
std::atomic<uint64_t> g_drawCalls{0};
uint64_t g_serial = 0;
bool g_capturePresent = false;
std::vector<uint8_t> g_presented;
int g_presentedW = 0, g_presentedH = 0;

// The device that owns GL names made under serial s, if it still exists.
HostDevice* ownerOf(uint64_t s)
{
    return g_device && s != 0 && g_device->Serial() == s ? g_device : nullptr;
}
uint64_t currentSerial()
{
    return g_device ? g_device->Serial() : 0;
}

constexpr int BACK_W = 1920, BACK_H = 1080;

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

GLenum glStencilOp(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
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
constexpr DWORD kStencilStates[8] = {
    D3DRS_STENCILWRITEMASK, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, 0, 0, 0, 0};

const char* const kFfVertex = R"(
layout(location = 0) in vec4 a_pos;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_col;
out vec4 v_col;
out vec2 v_uv;
void main()
{
    if (u_rhw != 0) {
        float w = a_pos.w != 0.0 ? 1.0 / a_pos.w : 1.0;
        vec2 ndc = (a_pos.xy + 0.5) / u_target * 2.0 - 1.0;
        gl_Position = vec4(ndc * w, (2.0 * a_pos.z - 1.0) * w, w);
    } else {
        gl_Position = d3dClip(vec4(a_pos.xyz, 1.0));
    }
    v_col = a_col;
    v_uv = a_uv;
}
)";

const char* const kFfFragment = R"(
in vec4 v_col;
in vec2 v_uv;
out vec4 o_col;
void main()
{
    vec4 c = v_col;
    if (u_texOn != 0)
        c *= texture(u_tex, v_uv);
    if (!d3dAlphaPass(c.a))
        discard;
    o_col = c;
}
)";

GLuint compile(GLenum kind, const std::string& body, std::string* log)
{
    std::string src = std::string("#version 330 core\n") + kHostShaderPrelude + body;
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        if (log)
            *log += buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

const char* const kHostShaderPrelude = R"(
uniform vec2 u_half;      // one pixel in clip units of the viewport (half of 2/size)
uniform vec2 u_target;    // size of the render target
uniform int u_rhw;
uniform int u_alphaFunc;  // 0 off, else the Direct3D compare function
uniform float u_alphaRef;
uniform int u_texOn;
uniform sampler2D u_tex;
// Direct3D clip space (y up, depth 0..1, pixel centres on integers) to GL's,
// in our top-down framebuffer layout.
vec4 d3dClip(vec4 c)
{
    return vec4(c.x + c.w * u_half.x, -c.y + c.w * u_half.y, 2.0 * c.z - c.w, c.w);
}
bool d3dAlphaPass(float a)
{
    float v = floor(a * 255.0 + 0.5);
    if (u_alphaFunc == 0 || u_alphaFunc == 8) return true;
    if (u_alphaFunc == 1) return false;
    if (u_alphaFunc == 2) return v < u_alphaRef;
    if (u_alphaFunc == 3) return v == u_alphaRef;
    if (u_alphaFunc == 4) return v <= u_alphaRef;
    if (u_alphaFunc == 5) return v > u_alphaRef;
    if (u_alphaFunc == 6) return v != u_alphaRef;
    return v >= u_alphaRef;
}
)";

GLuint HostBuildProgram(const std::string& vs, const std::string& fs, std::string* log)
{
    GLuint v = compile(GL_VERTEX_SHADER, vs, log);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, log);
    if (!v || !f) {
        if (v)
            glDeleteShader(v);
        if (f)
            glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, 0, "a_pos");
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        if (log)
            *log += buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void HostCommonLocations(GLuint p, HostCommonUniforms* u)
{
    u->half = glGetUniformLocation(p, "u_half");
    u->target = glGetUniformLocation(p, "u_target");
    u->rhw = glGetUniformLocation(p, "u_rhw");
    u->alphaFunc = glGetUniformLocation(p, "u_alphaFunc");
    u->alphaRef = glGetUniformLocation(p, "u_alphaRef");
    u->texOn = glGetUniformLocation(p, "u_texOn");
    u->tex = glGetUniformLocation(p, "u_tex");
}

// ---- host controls ---------------------------------------------------------

void HostD3DSetBackend(HostD3DBackend backend)
{
    g_backend = backend;
}
HostD3DBackend HostD3DGetBackend()
{
    return g_backend;
}
void HostD3DSetWindowResolver(SDL_Window* (*resolver)(HWND))
{
    g_resolver = resolver;
}
void HostD3DSetLogging(bool on)
{
    g_logging = on;
}
std::vector<HostD3DCall>& HostD3DLog()
{
    return g_log;
}
void HostD3DClearLog()
{
    std::lock_guard<std::mutex> g(g_logLock);
    g_log.clear();
}
uint64_t HostD3DDrawCallCount()
{
    return g_drawCalls.load();
}
void HostD3DResetDrawCallCount()
{
    g_drawCalls = 0;
}
void HostD3DCaptureNextPresent()
{
    g_capturePresent = true;
}
bool HostD3DPresentedPixels(std::vector<uint8_t>* rgba, int* width, int* height)
{
    if (g_presented.empty())
        return false;
    *rgba = g_presented;
    *width = g_presentedW;
    *height = g_presentedH;
    return true;
}
void HostD3DFinish()
{
    if (g_device && g_device->IsGl()) {
        g_device->FlushBatch();
        glFinish();
    }
}
HostDevice* HostCurrentDevice()
{
    return g_device;
}

ULONG IUnknownBase::Release()
{
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// ---- resources ---------------------------------------------------------------

HostSurface::HostSurface(HostDevice*, Kind k, UINT w, UINT h, D3DFORMAT fmt, HostTexture* o)
    : kind(k), width(w), height(h), format(fmt), owner(o)
{
}

HostSurface::~HostSurface()
{
    if (HostDevice* d = HostCurrentDevice())
        d->ForgetSurface(this);
    if (HostDevice* d = ownerOf(glSerial))
        d->DeleteLater(kind == BackBuffer ? colorTex : 0, fbo, rbo, 0);
}

HRESULT HostSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {format,
             D3DRTYPE_SURFACE,
             kind == DepthStencil ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET,
             D3DPOOL_DEFAULT,
             width,
             height};
    return D3D_OK;
}

GLuint HostSurface::Framebuffer()
{
    if (kind != BackBuffer && (fbo || rbo) && glSerial != currentSerial())
        fbo = rbo = attachedDepth = 0; // made under an earlier device
    if (fbo || kind == DepthStencil)
        return fbo;
    glSerial = currentSerial();
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLuint color = kind == BackBuffer ? colorTex : owner->GlName();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    return fbo;
}

GLuint HostSurface::Renderbuffer()
{
    if (rbo && glSerial != currentSerial())
        rbo = 0;
    if (!rbo && kind == DepthStencil) {
        glSerial = currentSerial();
        glGenRenderbuffers(1, &rbo);
        glBindRenderbuffer(GL_RENDERBUFFER, rbo);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
    }
    return rbo;
}

HRESULT HostSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    if (!locked || kind == DepthStencil || rect)
        return D3DERR_INVALIDCALL;
    HostDevice* d = HostCurrentDevice();
    if (kind == TextureLevel && (!d || !d->IsGl() || !owner->tex)) {
        // A texture nobody drew into yet: its own pixels.
        locked->pBits = owner->pixels.data();
        locked->Pitch = static_cast<INT>(width * 4);
        return D3D_OK;
    }
    pixels.resize(size_t(width) * height * 4);
    if (d && d->IsGl()) {
        d->FlushBatch();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels.data());
    }
    // An X8R8G8B8 surface has no alpha: the fourth byte reads as opaque.
    if (format == D3DFMT_X8R8G8B8)
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    locked->pBits = pixels.data();
    locked->Pitch = static_cast<INT>(width * 4);
    return D3D_OK;
}

HRESULT HostSurface::UnlockRect()
{
    return D3D_OK;
}

HostTexture::HostTexture(UINT w, UINT h, D3DFORMAT fmt, DWORD use)
    : width(w), height(h), format(fmt), usage(use), pixels(size_t(w) * h * 4, 0)
{
}

HostTexture::~HostTexture()
{
    if (HostDevice* d = HostCurrentDevice())
        d->ForgetTexture(this);
    if (HostDevice* d = ownerOf(glSerial))
        d->DeleteLater(tex, 0, 0, 0);
    if (level0)
        level0->Release();
}

GLuint HostTexture::GlName()
{
    if (tex && glSerial != currentSerial())
        tex = 0; // made under an earlier device
    if (!tex) {
        glSerial = currentSerial();
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                     GL_BGRA, GL_UNSIGNED_BYTE, (usage & D3DUSAGE_RENDERTARGET) ? nullptr : pixels.data());
        dirty = false;
    } else if (dirty) {
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                        GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        dirty = false;
    }
    return tex;
}

HRESULT HostTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    *desc = {format, D3DRTYPE_TEXTURE, usage, D3DPOOL_DEFAULT, width, height};
    return D3D_OK;
}

HRESULT HostTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (level != 0 || !surface)
        return D3DERR_INVALIDCALL;
    if (!level0)
        level0 = new HostSurface(HostCurrentDevice(), HostSurface::TextureLevel, width, height, format, this);
    level0->AddRef();
    *surface = level0;
    return D3D_OK;
}

HRESULT HostTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    if (level != 0 || !locked || rect)
        return D3DERR_INVALIDCALL;
    if (HostDevice* d = HostCurrentDevice())
        d->FlushBatch();
    locked->pBits = pixels.data();
    locked->Pitch = static_cast<INT>(width * 4);
    return D3D_OK;
}

HRESULT HostTexture::UnlockRect(UINT)
{
    dirty = true;
    return D3D_OK;
}

HostVertexBuffer::~HostVertexBuffer()
{
    if (HostDevice* d = ownerOf(glSerial))
        d->DeleteLater(0, 0, 0, buf);
}

HRESULT HostVertexBuffer::Lock(UINT offset, UINT size, void** out, DWORD)
{
    if (!out || offset > data.size() || size > data.size() - offset)
        return D3DERR_INVALIDCALL;
    *out = data.data() + offset;
    return D3D_OK;
}

GLuint HostVertexBuffer::GlName()
{
    if (buf && glSerial != currentSerial())
        buf = 0, dirty = true;
    if (!buf)
        glGenBuffers(1, &buf), glSerial = currentSerial();
    glBindBuffer(GL_ARRAY_BUFFER, buf);
    if (dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), GL_STATIC_DRAW);
        dirty = false;
    }
    return buf;
}

HostIndexBuffer::~HostIndexBuffer()
{
    if (HostDevice* d = ownerOf(glSerial))
        d->DeleteLater(0, 0, 0, buf);
}

HRESULT HostIndexBuffer::Lock(UINT offset, UINT size, void** out, DWORD)
{
    if (!out || offset > data.size() || size > data.size() - offset)
        return D3DERR_INVALIDCALL;
    *out = data.data() + offset;
    return D3D_OK;
}

GLuint HostIndexBuffer::GlName()
{
    if (buf && glSerial != currentSerial())
        buf = 0, dirty = true;
    if (!buf)
        glGenBuffers(1, &buf), glSerial = currentSerial();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buf);
    if (dirty) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(),
                     GL_STATIC_DRAW);
        dirty = false;
    }
    return buf;
}

// ---- the device ------------------------------------------------------------

HostDevice::HostDevice(bool gl, D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& pp, SDL_Window* window,
                       bool ownWindow, void* context)
    : m_gl(gl), m_serial(++g_serial), m_type(type), m_pp(pp), m_window(window), m_ownWindow(ownWindow),
      m_context(context), m_mainThread(std::this_thread::get_id())
{
    g_device = this;
    // Direct3D's initial states, those the game relies on.
    m_rs[D3DRS_ZENABLE] = pp.EnableAutoDepthStencil ? 1 : 0;
    m_rs[D3DRS_ZWRITEENABLE] = 1;
    m_rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    m_rs[D3DRS_COLORWRITEENABLE] = 0xF;
    m_rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    m_rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    m_rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    m_rs[D3DRS_STENCILFAIL] = m_rs[D3DRS_STENCILZFAIL] = m_rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    m_rs[D3DRS_LIGHTING] = 1;
    m_rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    for (auto& s : m_samp) {
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    }
    m_tss[0][D3DTSS_COLOROP] = m_tss[0][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;

    m_backBuffer = new HostSurface(this, HostSurface::BackBuffer, pp.BackBufferWidth, pp.BackBufferHeight,
                                   pp.BackBufferFormat, nullptr);
    m_backBuffer->pixels.assign(size_t(pp.BackBufferWidth) * pp.BackBufferHeight * 4, 0);
    if (pp.EnableAutoDepthStencil)
        m_autoDepth = new HostSurface(this, HostSurface::DepthStencil, pp.BackBufferWidth,
                                      pp.BackBufferHeight, pp.AutoDepthStencilFormat, nullptr);
    m_target = m_backBuffer;
    m_depth = m_autoDepth;
    FullViewport();

    if (!m_gl)
        return;
    m_backBuffer->glSerial = m_serial;
    glGenTextures(1, &m_backBuffer->colorTex);
    glBindTexture(GL_TEXTURE_2D, m_backBuffer->colorTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(pp.BackBufferWidth),
                 static_cast<GLsizei>(pp.BackBufferHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    std::string log;
    m_ffProgram = HostBuildProgram(kFfVertex, kFfFragment, &log);
    if (!m_ffProgram)
        std::fprintf(stderr, "d3d9: built-in program failed: %s\n", log.c_str());
    HostCommonLocations(m_ffProgram, &m_ffUniforms);
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_stream);
    glGenSamplers(2, m_samplers);
    glGenSamplers(1, &m_effectSampler);
    glSamplerParameteri(m_effectSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_effectSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_effectSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(m_effectSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

HostDevice::~HostDevice()
{
    FlushBatch();
    if (m_autoDepth)
        m_autoDepth->Release();
    m_backBuffer->Release();
    if (m_gl) {
        DeleteDead();
        glDeleteProgram(m_ffProgram);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteBuffers(1, &m_stream);
        glDeleteSamplers(2, m_samplers);
        glDeleteSamplers(1, &m_effectSampler);
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        if (m_ownWindow)
            SDL_DestroyWindow(m_window);
    }
    if (g_device == this)
        g_device = nullptr;
}

void HostDevice::Log(const char* op, std::initializer_list<int64_t> args, const void* data, size_t bytes)
{
    if (m_gl && !g_logging)
        return;
    std::lock_guard<std::mutex> g(g_logLock);
    HostD3DCall c{op, args, {}};
    if (data)
        c.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    g_log.push_back(std::move(c));
}

void HostDevice::DeleteLater(GLuint tex, GLuint fbo, GLuint rbo, GLuint buf)
{
    if (!m_gl)
        return;
    std::lock_guard<std::mutex> g(m_deadLock);
    if (tex)
        m_deadTex.push_back(tex);
    if (fbo)
        m_deadFbo.push_back(fbo);
    if (rbo)
        m_deadRbo.push_back(rbo);
    if (buf)
        m_deadBuf.push_back(buf);
}

void HostDevice::DeleteDead()
{
    std::lock_guard<std::mutex> g(m_deadLock);
    if (!m_deadFbo.empty())
        glDeleteFramebuffers(static_cast<GLsizei>(m_deadFbo.size()), m_deadFbo.data());
    if (!m_deadTex.empty())
        glDeleteTextures(static_cast<GLsizei>(m_deadTex.size()), m_deadTex.data());
    if (!m_deadRbo.empty())
        glDeleteRenderbuffers(static_cast<GLsizei>(m_deadRbo.size()), m_deadRbo.data());
    if (!m_deadBuf.empty())
        glDeleteBuffers(static_cast<GLsizei>(m_deadBuf.size()), m_deadBuf.data());
    m_deadFbo.clear();
    m_deadTex.clear();
    m_deadRbo.clear();
    m_deadBuf.clear();
}

void HostDevice::ForgetTexture(HostTexture* t)
{
    if (m_batchKey.tex0 == t && !m_batch.empty() && OnMainThread())
        FlushBatch();
    if (m_batchKey.tex0 == t)
        m_batchKey.tex0 = nullptr;
    for (auto& s : m_tex)
        if (s == t)
            s = nullptr;
    if (m_target && m_target->owner == t) {
        m_target = m_backBuffer;
        FullViewport();
    }
}

void HostDevice::ForgetSurface(HostSurface* s)
{
    if ((m_batchKey.target == s || m_batchKey.depth == s) && !m_batch.empty() && OnMainThread())
        FlushBatch();
    if (m_target == s)
        m_target = m_backBuffer == s ? nullptr : m_backBuffer;
    if (m_depth == s)
        m_depth = nullptr;
    if (m_autoDepth == s)
        m_autoDepth = nullptr;
}

void HostDevice::FullViewport()
{
    m_vp = {0, 0, m_target ? m_target->width : 0, m_target ? m_target->height : 0, 0.0f, 1.0f};
}

HRESULT HostDevice::TestCooperativeLevel()
{
    return D3D_OK;
}

HRESULT HostDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = {m_type, 8192, 8192, 8, 0xFFFE0200, 0xFFFF0200};
    return D3D_OK;
}

HRESULT HostDevice::Reset(D3DPRESENT_PARAMETERS* params)
{
    Log("Reset", {});
    if (!params)
        return D3DERR_INVALIDCALL;
    // The back buffer keeps its fixed size; only the presentation changes.
    m_pp.Windowed = params->Windowed;
    m_pp.PresentationInterval = params->PresentationInterval;
    if (m_gl)
        HostApplyPresentInterval(params->PresentationInterval);
    return D3D_OK;
}

HRESULT HostDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    FlushBatch();
    Log("Present", {});
    if (!m_gl)
        return D3D_OK;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backBuffer->Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Our back buffer is stored top row first: flip while stretching.
    glBlitFramebuffer(0, 0, static_cast<GLint>(m_backBuffer->width), static_cast<GLint>(m_backBuffer->height),
                      0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    if (g_capturePresent) {
        g_capturePresent = false;
        g_presented.assign(size_t(w) * h * 4, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, g_presented.data());
        // GL's default framebuffer is bottom-up: turn it top-down.
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(g_presented.begin() + ptrdiff_t(y) * w * 4,
                             g_presented.begin() + ptrdiff_t(y + 1) * w * 4,
                             g_presented.begin() + ptrdiff_t(h - 1 - y) * w * 4);
        g_presentedW = w, g_presentedH = h;
    }
    SDL_GL_SwapWindow(m_window);
    DeleteDead();
    return D3D_OK;
}

HRESULT HostDevice::GetBackBuffer(UINT, UINT, DWORD, IDirect3DSurface9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *out = m_backBuffer;
    return D3D_OK;
}

HRESULT HostDevice::CreateTexture(UINT w, UINT h, UINT, DWORD usage, D3DFORMAT format, D3DPOOL,
                                  IDirect3DTexture9** out, HANDLE*)
{
    Log("CreateTexture", {w, h, usage, format});
    if (!out || w == 0 || h == 0 || w > 8192 || h > 8192)
        return D3DERR_INVALIDCALL;
    *out = new HostTexture(w, h, format, usage);
    return D3D_OK;
}

HRESULT HostDevice::CreateVertexBuffer(UINT bytes, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** out,
                                       HANDLE*)
{
    if (!out || bytes == 0)
        return D3DERR_INVALIDCALL;
    *out = new HostVertexBuffer(bytes);
    return D3D_OK;
}

HRESULT HostDevice::CreateIndexBuffer(UINT bytes, DWORD, D3DFORMAT format, D3DPOOL,
                                      IDirect3DIndexBuffer9** out, HANDLE*)
{
    if (!out || bytes == 0 || format != D3DFMT_INDEX16)
        return D3DERR_INVALIDCALL;
    *out = new HostIndexBuffer(bytes);
    return D3D_OK;
}

HRESULT HostDevice::CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT format, DWORD, DWORD, BOOL,
                                              IDirect3DSurface9** out, HANDLE*)
{
    Log("CreateDepthStencilSurface", {w, h, format});
    if (!out || w == 0 || h == 0)
        return D3DERR_INVALIDCALL;
    *out = new HostSurface(this, HostSurface::DepthStencil, w, h, format, nullptr);
    return D3D_OK;
}

HRESULT HostDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    auto* s = static_cast<HostSurface*>(surface);
    Log("SetRenderTarget", {index, s == m_backBuffer ? 0 : (s ? 1 : -1)});
    if (index != 0 || !s || s->kind == HostSurface::DepthStencil)
        return D3DERR_INVALIDCALL;
    m_target = s;
    FullViewport();
    return D3D_OK;
}

HRESULT HostDevice::GetRenderTarget(DWORD, IDirect3DSurface9** out)
{
    if (!out || !m_target)
        return D3DERR_INVALIDCALL;
    m_target->AddRef();
    *out = m_target;
    return D3D_OK;
}

HRESULT HostDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    Log("SetDepthStencilSurface", {surface ? 1 : 0});
    m_depth = static_cast<HostSurface*>(surface);
    return D3D_OK;
}

HRESULT HostDevice::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = m_depth;
    if (!m_depth)
        return D3DERR_NOTAVAILABLE;
    m_depth->AddRef();
    return D3D_OK;
}

HRESULT HostDevice::BeginScene()
{
    Log("BeginScene", {});
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT HostDevice::EndScene()
{
    Log("EndScene", {});
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    FlushBatch();
    m_inScene = false;
    return D3D_OK;
}

void HostDevice::BindTarget(HostSurface* color, HostSurface* depth)
{
    GLuint fbo = color->Framebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLuint rb = depth ? depth->Renderbuffer() : 0;
    if (color->attachedDepth != rb) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        color->attachedDepth = rb;
    }
}

HRESULT HostDevice::Clear(DWORD, const void*, DWORD flags, DWORD color, float z, DWORD stencil)
{
    FlushBatch();
    Log("Clear", {flags, color, static_cast<int64_t>(z * 1000.0f), stencil});
    if (!m_target)
        return D3DERR_INVALIDCALL;
    if (!m_depth)
        flags &= D3DCLEAR_TARGET;
    if (!m_gl) {
        // Pixels kept in memory for read-back tests: fill the viewport.
        auto& px = m_target == m_backBuffer ? m_backBuffer->pixels : m_target->owner->pixels;
        if (flags & D3DCLEAR_TARGET)
            for (DWORD y = m_vp.Y; y < m_vp.Y + m_vp.Height && y < m_target->height; ++y)
                for (DWORD x = m_vp.X; x < m_vp.X + m_vp.Width && x < m_target->width; ++x)
                    std::memcpy(&px[(size_t(y) * m_target->width + x) * 4], &color, 4);
        return D3D_OK;
    }
    BindTarget(m_target, m_depth);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(m_vp.X), static_cast<GLint>(m_vp.Y), static_cast<GLsizei>(m_vp.Width),
              static_cast<GLsizei>(m_vp.Height));
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                     (color >> 24) / 255.0f);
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
    return D3D_OK;
}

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

HRESULT HostDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    Log("SetTexture", {stage, texture ? 1 : 0});
    if (stage >= 8)
        return D3DERR_INVALIDCALL;
    m_tex[stage] = static_cast<HostTexture*>(texture);
    return D3D_OK;
}

HRESULT HostDevice::SetTextureStageState(DWORD stage, DWORD type, DWORD value)
{
    Log("SetTextureStageState", {stage, type, value});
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

HostBatchKey HostDevice::MakeKey(bool rhw, GLenum prim) const
{
    HostBatchKey k;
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
    auto rs = [&](DWORD state) {
        for (int i = 0; i < 16; ++i)
            if (kKeyStates[i] == state)
                return k.rs[i];
        for (int i = 0; i < 4; ++i)
            if (kStencilStates[i] == state)
                return k.stencil[i];
        return DWORD(0);
    };
    BindTarget(k.target, k.depth);
    bool hasDepth = k.depth != nullptr;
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
    glColorMask(cw & 1, cw & 2, cw & 4, cw & 8);
    if (hasDepth && rs(D3DRS_STENCILENABLE)) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(glCompare(rs(D3DRS_STENCILFUNC)), static_cast<GLint>(rs(D3DRS_STENCILREF)),
                      rs(D3DRS_STENCILMASK));
        glStencilOp(glStencilOp(rs(D3DRS_STENCILFAIL)), glStencilOp(rs(D3DRS_STENCILZFAIL)),
                    glStencilOp(rs(D3DRS_STENCILPASS)));
        glStencilMask(rs(D3DRS_STENCILWRITEMASK));
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(k.vp.X), static_cast<GLint>(k.vp.Y), static_cast<GLsizei>(k.vp.Width),
              static_cast<GLsizei>(k.vp.Height));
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
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, k.samp[2] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, k.samp[3] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, k.tex0 ? k.tex0->GlName() : 0);
    glBindSampler(0, s);
}

void HostDevice::ApplyCommonUniforms(const HostCommonUniforms& u, bool rhw, bool textured)
{
    glUniform2f(u.half, 1.0f / static_cast<float>(std::max<DWORD>(m_vp.Width, 1)),
                1.0f / static_cast<float>(std::max<DWORD>(m_vp.Height, 1)));
    if (m_target)
        glUniform2f(u.target, static_cast<float>(m_target->width), static_cast<float>(m_target->height));
    glUniform1i(u.rhw, rhw ? 1 : 0);
    glUniform1i(u.alphaFunc, m_rs[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(m_rs[D3DRS_ALPHAFUNC]) : 0);
    glUniform1f(u.alphaRef, static_cast<float>(m_rs[D3DRS_ALPHAREF] & 255));
    glUniform1i(u.texOn, textured ? 1 : 0);
    glUniform1i(u.tex, 0);
}

void HostDevice::FlushBatch()
{
    if (m_batch.empty())
        return;
    if (!m_gl || !m_batchKey.target) {
        m_batch.clear();
        return;
    }
    const HostBatchKey& k = m_batchKey;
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

    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_stream);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_batch.size() * sizeof(HostBatchVertex)),
                 m_batch.data(), GL_STREAM_DRAW);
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
    glDrawArrays(k.prim, 0, static_cast<GLsizei>(m_batch.size()));
    ++g_drawCalls;
    m_batch.clear();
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
    FlushBatch();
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

// ---- the Direct3D object -----------------------------------------------------

int HostApplyPresentInterval(DWORD interval)
{
    // The default interval waits for the vertical blank where the driver offers
    // it; a driver that refuses presents at once. The frame loop keeps its own
    // rate either way.
    if (interval != D3DPRESENT_INTERVAL_IMMEDIATE && SDL_GL_SetSwapInterval(1) == 0)
        return 1;
    if (interval != D3DPRESENT_INTERVAL_IMMEDIATE)
        std::fprintf(stderr, "d3d9: no vertical sync from the driver (%s): presenting at once\n",
                     SDL_GetError());
    SDL_GL_SetSwapInterval(0);
    return 0;
}

namespace {

class HostD3D : public IDirect3D9
{
public:
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        if (adapter != 0 || !mode)
            return D3DERR_INVALIDCALL;
        *mode = {BACK_W, BACK_H, 60, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT, BOOL) override
    {
        return type == D3DDEVTYPE_HAL && display == D3DFMT_X8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    // Answers as a HAL device on an X8R8G8B8 desktop: 32-bit colour targets and
    // textures, D24S8 depth-stencil.
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT f) override
    {
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return f == D3DFMT_D24S8 ? D3D_OK : D3DERR_NOTAVAILABLE;
        return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (!caps)
            return D3DERR_INVALIDCALL;
        *caps = {type, 8192, 8192, 8, 0xFFFE0200, 0xFFFF0200};
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT, D3DDEVTYPE type, HWND focus, DWORD, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** out) override;
};

bool g_sdlVideoUp = false;

HRESULT HostD3D::CreateDevice(UINT, D3DDEVTYPE type, HWND focus, DWORD, D3DPRESENT_PARAMETERS* pp,
                              IDirect3DDevice9** out)
{
    if (!pp || !out || pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    if (g_device) {
        std::fprintf(stderr, "d3d9: a device already exists\n");
        return D3DERR_NOTAVAILABLE;
    }
    if (g_backend == HostD3DBackend::Recording) {
        *out = new HostDevice(false, type, *pp, nullptr, false, nullptr);
        return D3D_OK;
    }
    if (!g_sdlVideoUp && !SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "d3d9: SDL video: %s\n", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        g_sdlVideoUp = true;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = g_resolver && focus ? g_resolver(focus) : nullptr;
    bool own = false;
    if (!window) {
        window = SDL_CreateWindow("Ostrevan", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        own = true;
    }
    if (!window) {
        std::fprintf(stderr, "d3d9: no window for the GL context: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(window);
    if (!ctx) {
        std::fprintf(stderr, "d3d9: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        if (own)
            SDL_DestroyWindow(window);
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GL_MakeCurrent(window, ctx);
    HostApplyPresentInterval(pp->PresentationInterval);
    *out = new HostDevice(true, type, *pp, window, own, ctx);
    return D3D_OK;
}

} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new HostD3D;
}

void HostD3DGetPresentSize(int* width, int* height)
{
    *width = *height = 0;
    if (g_device && g_device->IsGl()) {
        SDL_GL_GetDrawableSize(g_device->Window(), width, height);
    }
}
