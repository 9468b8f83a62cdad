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
#include "host/d3d9/device_shared.h"
#include "host/d3d9/gl_call_time.h"

#include "host/base/log.h"

#include <EGL/egl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace ov::host {

using namespace host_d3d;

namespace host_d3d {

HostD3DBackend g_backend = HostD3DBackend::OpenGL;
SDL_Window* (*g_resolver)(HWND) = nullptr;
HostDevice* g_device = nullptr;
std::atomic<uint64_t> g_drawCalls{0};

HostDevice* ownerOf(uint64_t s)
{
    return g_device && s != 0 && g_device->Serial() == s ? g_device : nullptr;
}
uint64_t currentSerial()
{
    return g_device ? g_device->Serial() : 0;
}
void setClearColor(DWORD c)
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f,
                 (c >> 24) / 255.0f);
}

} // namespace host_d3d

namespace {

bool g_logging = false;
// The call log. A call is noted in a compact form, its arguments and bytes
// appended to shared arrays, and becomes a HostD3DCall only when the log is
// read: the recording device notes every call, and most frames' logs are
// cleared unread.
struct NotedCall
{
    const char* op; // a literal
    size_t firstArg, argCount;
    size_t firstByte, byteCount;
};
std::vector<HostD3DCall> g_log;
std::vector<NotedCall> g_noted;
std::vector<int64_t> g_notedArgs;
std::vector<uint8_t> g_notedBytes;
std::mutex g_logLock;
uint64_t g_serial = 0;
bool g_capturePresent = false, g_captureWhole = false;
std::vector<uint8_t> g_presented, g_presentedWhole;
int g_presentedW = 0, g_presentedH = 0;

// The window's pixels, RGBA, rows top-down.
void ReadWindow(std::vector<uint8_t>* rgba, int w, int h)
{
    rgba->assign(size_t(w) * h * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    // GL's default framebuffer is bottom-up: turn it top-down.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(rgba->begin() + ptrdiff_t(y) * w * 4, rgba->begin() + ptrdiff_t(y + 1) * w * 4,
                         rgba->begin() + ptrdiff_t(h - 1 - y) * w * 4);
}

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
    std::lock_guard<std::mutex> g(g_logLock);
    g_log.reserve(g_log.size() + g_noted.size());
    for (const NotedCall& n : g_noted) {
        const auto args = g_notedArgs.begin() + std::ptrdiff_t(n.firstArg);
        const auto bytes = g_notedBytes.begin() + std::ptrdiff_t(n.firstByte);
        g_log.push_back(
            {n.op, {args, args + std::ptrdiff_t(n.argCount)}, {bytes, bytes + std::ptrdiff_t(n.byteCount)}});
    }
    g_noted.clear();
    g_notedArgs.clear();
    g_notedBytes.clear();
    return g_log;
}
void HostD3DClearLog()
{
    std::lock_guard<std::mutex> g(g_logLock);
    g_log.clear();
    g_noted.clear();
    g_notedArgs.clear();
    g_notedBytes.clear();
}
uint64_t HostD3DDrawCallCount()
{
    return g_drawCalls.load();
}
void HostD3DResetDrawCallCount()
{
    g_drawCalls = 0;
}
void HostD3DCaptureNextPresent(bool whole)
{
    g_capturePresent = true;
    g_captureWhole = whole;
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
bool HostD3DPresentedWholePixels(std::vector<uint8_t>* rgba, int* width, int* height)
{
    if (g_presentedWhole.empty())
        return false;
    *rgba = g_presentedWhole;
    *width = g_presentedW;
    *height = g_presentedH;
    return true;
}
void HostD3DFinish()
{
    HostGlSection glTime;
    if (g_device && g_device->IsGl()) {
        // Called between frames, it leaves the next frame held as the
        // program's frames are (a frame begun holds nothing yet).
        if (g_device->HoldsDraws())
            g_device->StopResting();
        glFinish();
    }
}
void HostD3DSubmit()
{
    if (g_device && g_device->IsGl())
        g_device->Submit();
}
HostDevice* HostCurrentDevice()
{
    return g_device;
}

}  // namespace ov::host

ULONG IUnknownBase::Release()
{
    ULONG left = --m_refs;
    if (left == 0)
        Destroy();
    return left;
}

namespace ov::host {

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
    if (!m_gl) // GL draws the back buffer; a lock reads it back
        m_backBuffer->pixels.assign(size_t(pp.BackBufferWidth) * pp.BackBufferHeight * 4, 0);
    if (pp.EnableAutoDepthStencil)
        m_autoDepth = new HostSurface(this, HostSurface::DepthStencil, pp.BackBufferWidth,
                                      pp.BackBufferHeight, pp.AutoDepthStencilFormat, nullptr);
    m_target = m_backBuffer;
    m_depth = m_autoDepth;
    FullViewport();

    if (!m_gl)
        return;
    KeepFreedMemory();
    BeginFrameRecord();
    m_backBuffer->glSerial = m_serial;
    glGenTextures(1, &m_backBuffer->colorTex);
    glBindTexture(GL_TEXTURE_2D, m_backBuffer->colorTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(pp.BackBufferWidth),
                 static_cast<GLsizei>(pp.BackBufferHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    std::string log;
    m_ffProgram = HostBuildProgram(kFfVertex, kFfFragment, &log);
    if (!m_ffProgram)
        OV_LOG_ERROR("d3d9", "built-in program failed: %s", log.c_str());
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
    m_windowKeeps = WindowKeepsPixels();
}

// llvmpipe builds each frame's draws in blocks of memory it frees when the
// frame is drawn, and copies the draw state (some 32 KB) into them at every
// change of texture or state. The C library would hand the freed top of the
// heap back to the system at once and take it again the next frame, a page
// fault for every page touched: it keeps that much free memory instead.
void HostDevice::KeepFreedMemory()
{
    static bool kept = false;
    if (!kept)
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    kept = true;
}

// Whether the window's pixels outlast a present, so that one that changes a
// few rectangles need copy only those: an EGL surface that swaps preserving
// its pixels, or a pbuffer (the offscreen video driver's), which a swap
// leaves alone. Anything else (GLX, a window that swaps buffers) is copied
// whole every time.
bool HostDevice::WindowKeepsPixels()
{
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE)
        return false;
    EGLint behaviour = 0, configId = 0;
    if (eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED)
        return true;
    if (!eglQuerySurface(display, surface, EGL_CONFIG_ID, &configId))
        return false;
    const EGLint wanted[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0, types = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &found) || found != 1 ||
        !eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &types))
        return false;
    // A configuration that makes pbuffers only: the surface is one.
    return (types & EGL_PBUFFER_BIT) && !(types & (EGL_WINDOW_BIT | EGL_PIXMAP_BIT));
}

HostDevice::~HostDevice()
{
    FlushBatch();
    // The textures it holds, and those released elsewhere since the last
    // present, end now, while the device can still be told.
    for (HostTexture*& t : m_tex)
        if (HostTexture* held = std::exchange(t, nullptr))
            held->Release();
    EndDeferred();
    {
        std::lock_guard<std::mutex> g(m_jobLock);
        m_ending = true;
    }
    RunQueuedJobs();
    if (m_gl)
        HostTexturesReadBack(this); // while the context still holds them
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
    if (!data)
        bytes = 0;
    std::lock_guard<std::mutex> g(g_logLock);
    g_noted.push_back({op, g_notedArgs.size(), args.size(), g_notedBytes.size(), bytes});
    g_notedArgs.insert(g_notedArgs.end(), args.begin(), args.end());
    if (bytes)
        g_notedBytes.insert(g_notedBytes.end(), static_cast<const uint8_t*>(data),
                            static_cast<const uint8_t*>(data) + bytes);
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

void HostDevice::EndLater(HostTexture* t)
{
    std::lock_guard<std::mutex> g(m_deadLock);
    m_endTextures.push_back(t);
}

void HostDevice::EndLater(HostSurface* s)
{
    std::lock_guard<std::mutex> g(m_deadLock);
    m_endSurfaces.push_back(s);
}

void HostDevice::EndDeferred()
{
    std::vector<HostTexture*> textures;
    std::vector<HostSurface*> surfaces;
    {
        std::lock_guard<std::mutex> g(m_deadLock);
        textures.swap(m_endTextures);
        surfaces.swap(m_endSurfaces);
    }
    // Outside the lock: their ends hand GL names back through it.
    for (HostTexture* t : textures)
        delete t;
    for (HostSurface* s : surfaces)
        delete s;
}

bool HostDevice::RunOnDeviceThread(const std::function<void()>& job)
{
    if (OnMainThread()) {
        job();
        return true;
    }
    // Another thread: the device's thread runs it at its next present. The
    // job's record lives here; whoever finds it waiting takes it out under
    // the lock, so it is never run after this call gave up on it.
    Job mine{&job};
    std::unique_lock<std::mutex> g(m_jobLock);
    if (m_ending)
        return false;
    m_jobs.push_back(&mine);
    if (m_jobDone.wait_for(g, std::chrono::milliseconds(RUN_WAIT_MS), [&] { return mine.done; }))
        return true;
    m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), &mine));
    return false;
}

void HostDevice::RunQueuedJobs()
{
    {
        // The waiting threads hold no lock of the device's while they wait,
        // so running their jobs under this one blocks nobody else.
        std::lock_guard<std::mutex> g(m_jobLock);
        if (m_jobs.empty())
            return;
        for (Job* j : m_jobs) {
            (*j->run)();
            j->done = true;
        }
        m_jobs.clear();
    }
    m_jobDone.notify_all();
}

void HostDevice::ForgetTexture(HostTexture* t)
{
    // A texture ends on the device's thread (Destroy hands one released
    // elsewhere to it); should one end elsewhere all the same, the frame's
    // state and batches are not that thread's to change.
    if (!OnMainThread())
        return;
    bool held = false;
    {
        std::lock_guard<std::mutex> g(m_heldLock);
        for (const HeldBatch& h : m_held)
            held = held || h.key.tex0 == t;
    }
    if (held)
        StopResting(); // drawn before the texture goes, as it would have been
    if (m_batchKey.tex0 == t && !m_batch.empty())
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
    if (!OnMainThread())
        return; // as ForgetTexture
    for (const HeldBatch& h : m_held)
        if (h.key.target == s || h.key.depth == s) {
            StopResting();
            break;
        }
    if (m_shownDepth == s)
        m_shownDepth = nullptr, m_shownHash = 0;
    if (m_clearedDepth == s)
        m_clearedDepth = nullptr, m_depthCleared = 0;
    if ((m_batchKey.target == s || m_batchKey.depth == s) && !m_batch.empty())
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
    HostGlSection glTime;
    FlushBatch();
    Log("Present", {});
    if (!m_gl) {
        EndDeferred();
        return D3D_OK;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    // A frame equal to the one shown rests: nothing is drawn or swapped.
    if (RestOnPresent(w, h) && !g_capturePresent) {
        RunQueuedJobs();
        EndDeferred();
        DeleteDead();
        BeginFrameRecord();
        return D3D_OK;
    }
    glDisable(GL_SCISSOR_TEST);
    if (m_backBuffer->owedClear & GL_COLOR_BUFFER_BIT) {
        // The back buffer holds one colour only (a clear nothing drew over):
        // the window gets that colour at once, the back buffer stays unread.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        setClearColor(m_backBuffer->owedColor);
        glClear(GL_COLOR_BUFFER_BIT);
    } else if (m_partDrawn && m_windowKeeps && w == int(m_backBuffer->width) && h == int(m_backBuffer->height)) {
        // Drawn only inside a few rectangles against the frame the window
        // still shows, at the same size: only those go to the window.
        CopyDamageToWindow(w, h);
    } else {
        BlitWhole(w, h);
    }
    if (g_capturePresent) {
        g_capturePresent = false;
        ReadWindow(&g_presented, w, h);
        g_presentedW = w, g_presentedH = h;
        g_presentedWhole.clear();
        if (g_captureWhole && m_partDrawn) {
            DrawDrawnWhole();
            BlitWhole(w, h);
            ReadWindow(&g_presentedWhole, w, h);
        }
        g_captureWhole = false;
    }
    SDL_GL_SwapWindow(m_window);
    NoteShown(w, h);
    RunQueuedJobs();
    EndDeferred();
    DeleteDead();
    BeginFrameRecord();
    return D3D_OK;
}

// The damaged rectangles to a window of the back buffer's size, in one draw
// of the quads DrawHeldIn uploaded with the frame's vertices: a blit a
// rectangle would cost GL a draw of its own with all its state saved and
// restored. Sampled at texel centres and written unblended, each pixel is
// the back buffer's, as a blit copies it.
void HostDevice::CopyDamageToWindow(int w, int h)
{
    if (m_damageRects.empty())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, w, h);
    glUseProgram(m_ffProgram);
    glUniform2f(m_ffUniforms.target, float(w), float(h));
    glUniform1i(m_ffUniforms.rhw, 1);
    glUniform1i(m_ffUniforms.alphaFunc, 0);
    glUniform1i(m_ffUniforms.texOn, 1);
    glUniform1i(m_ffUniforms.tex, 0);
    const GLuint s = m_samplers[0]; // every batch sets its own
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_backBuffer->colorTex);
    glBindSampler(0, s);
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(m_windowCopyFirst),
                 static_cast<GLsizei>(m_damageRects.size() * 6));
    glBindTexture(GL_TEXTURE_2D, 0); // no draw into the back buffer finds it bound
}

void HostDevice::BlitWhole(int w, int h)
{
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backBuffer->Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Our back buffer is stored top row first: flip while stretching.
    glBlitFramebuffer(0, 0, static_cast<GLint>(m_backBuffer->width), static_cast<GLint>(m_backBuffer->height), 0, h,
                      w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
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

}  // namespace ov::host
