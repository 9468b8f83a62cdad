// The draw device: creation, the frame sequence, render targets, viewport,
// render-state presets and stencil.
#include "platform/draw/draw_device_body.h"

#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/screen_size.h"
#include "engine/gfx/vx_shader.h"
#include "host/base/log.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/texture_front.h"
#include "system/media_links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::platform {

// Owns the life of the Direct3D 9 device and the state that drawing depends on: the current
// target, the clear colour, and the blend, filter and stencil settings. CreateDrawDevice builds
// the object, whose constructor opens Direct3D through CreateMainSurface; ReleaseDrawDevice or a
// later creation tears it down. The Direct3D objects and the scene flag are globals, so two device
// objects must not be alive at once. A frame runs BeginFrame, which clears and opens the scene,
// then the draws, then EndScene and Present. SetRenderTarget picks m_current, from which the
// clears learn whether there is depth and the viewport learns its limits.
CDrawDeviceBody* g_pDrawDeviceBody = nullptr;

namespace {

// Process-wide device state.
IDirect3D9* g_d3d = nullptr;
IDirect3DDevice9* g_device = nullptr;
D3DDEVTYPE g_devType = D3DDEVTYPE_HAL;
D3DFORMAT g_backFormat = D3DFMT_X8R8G8B8;
// Kept after creation because ResetDevice starts from a copy of it.
D3DPRESENT_PARAMETERS g_pp;
bool g_created = false;
// True only when the chosen depth format carries stencil bits; the clears ask for stencil only
// then, since Direct3D 9 fails a stencil clear on a depth buffer without one.
bool g_stencil = false;
// 1 between BeginScene and EndScene, otherwise 0.
int g_inScene = 0;
PackedColor g_clearColor;
// Outlives the device: the destructor leaves it set, so the next device draws into the same window
// and the create hook is not called again.
HWND g_mainWindow = nullptr;
HWND (*g_createWindow)() = nullptr;

// Same order as kColorNames, which PrintFormatName reads with the same index; change both tables
// together.
const D3DFORMAT kColorFormats[8] = {D3DFMT_R8G8B8,   D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                    D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4};
const char* const kColorNames[8] = {"D3DFMT_R8G8B8",   "D3DFMT_X8R8G8B8", "D3DFMT_A8R8G8B8",
                                    "D3DFMT_R5G6B5",   "D3DFMT_X1R5G5B5", "D3DFMT_A1R5G5B5",
                                    "D3DFMT_A4R4G4B4", "D3DFMT_X4R4G4B4"};
// Indexes into kColorFormats that try the 16-bit formats first: 3 is D3DFMT_R5G6B5, then 4, 5 and
// 6, then the 24 and 32-bit ones at 0, 1 and 2.
const int kOrder16[8] = {3, 4, 5, 6, 0, 1, 2, 7};
// In order of preference: the three formats with stencil bits come first, so a depth buffer
// without stencil is taken only when none of them is accepted.
const D3DFORMAT kDepthFormats[7] = {D3DFMT_D24S8, D3DFMT_D24X4S4,      D3DFMT_D15S1, D3DFMT_D32,
                                    D3DFMT_D16,   D3DFMT_D16_LOCKABLE, D3DFMT_D24X8};

void identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    // In a 4x4 matrix of 16 floats the diagonal lies 5 apart: 0, 5, 10, 15.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Releasers of caches holding this device's textures (p_texture_on_device_end).
std::mutex g_endHooksLock;
// Hold g_endHooksLock while using the returned list. It is built on the first call, so
// registration works even during static initialisation.
std::vector<void (*)()>& DeviceEndHooks()
{
    static auto* hooks = new std::vector<void (*)()>; // outlives every device
    return *hooks;
}

void meshTextureHook(CDrawSurface* t, int index)
{
    // The hook is installed while the constructor still runs, before CreateDrawDevice sets the
    // global, so null has to be expected here.
    if (g_pDrawDeviceBody)
        g_pDrawDeviceBody->SetMeshTexture(t, index);
}

} // namespace

// Logs nothing for a format outside the table, such as a 10-bit desktop format.
void PrintFormatName(uint32_t format)
{
    for (int i = 0; i < 8; ++i)
        if (kColorFormats[i] == format)
            ov::Log(ov::LogLevel::Info, "draw", "%s", kColorNames[i]);
}

// Has to be set before the first device that wants a window, because CreateMainSurface calls it
// only while g_mainWindow is null.
void SetDrawMainWindowHook(HWND (*create)())
{
    g_createWindow = create;
}

void p_texture_on_device_end(void (*release)())
{
    std::lock_guard<std::mutex> g(g_endHooksLock);
    auto& hooks = DeviceEndHooks();
    // Null and already registered functions are ignored. An entry stays for good and runs at the
    // end of each later device too.
    if (release && std::find(hooks.begin(), hooks.end(), release) == hooks.end())
        hooks.push_back(release);
}

bool CreateDrawDevice(int id, CDrawDevice** out, const DrawTargetDesc* desc, int windowFlag)
{
    // The old device goes first because both objects would share the same Direct3D globals.
    ReleaseDrawDevice();
    auto* body = new CDrawDeviceBody(id, desc, windowFlag);
    // A constructor cannot return a result, so the global device pointer tells whether creation
    // worked. On failure *out is left untouched and both device pointers stay null.
    if (!g_device) {
        delete body;
        return false;
    }
    if (out)
        *out = body;
    g_pDrawDevice = body;
    g_pDrawDeviceBody = body;
    // The map pictures of the game core make their textures on this device.
    ov::system::SetMapTextureLink(p_texture_from_pixels,
                                  [](CDrawSurface* texture) { p_texture_release(texture, 0); });
    return true;
}

int ReleaseDrawDevice()
{
    CDrawDevice* d = g_pDrawDeviceBody ? g_pDrawDeviceBody : g_pDrawDevice;
    // Deleting null does nothing, so a call without a device is harmless.
    delete d;
    g_pDrawDevice = nullptr;
    g_pDrawDeviceBody = nullptr;
    return 1;
}

CDrawDeviceBody::CDrawDeviceBody(int id, const DrawTargetDesc* desc, int windowFlag) : m_id(id)
{
    identity(m_world);
    identity(m_view);
    identity(m_proj);
    identity(m_combined);
    // 30 degrees in radians, about 0.5236. It is set before CreateMainSurface, which passes it to
    // SetPerspective.
    m_fov = 30.0f * 3.1415927f / 180.0f;
    CreateMainSurface(desc, windowFlag);
}

CDrawDeviceBody::~CDrawDeviceBody()
{
    // Both callbacks are unhooked before anything is freed, so no mesh or map picture reaches a
    // device that is half gone.
    SetMeshTextureHook(nullptr);
    // The map pictures' textures go with the others below: the pictures
    // forget them and make new ones on the next device.
    ov::system::SetMapTextureLink(nullptr, nullptr);
    std::vector<void (*)()> hooks;
    {
        std::lock_guard<std::mutex> g(g_endHooksLock);
        // The list is copied so that the releasers run without the lock: one that calls
        // p_texture_on_device_end would otherwise block on this non-recursive mutex.
        hooks = DeviceEndHooks();
    }
    for (void (*release)() : hooks)
        release(); // while the device can still take its textures back
    // The texture objects hold Direct3D objects of this device: they go with it.
    {
        std::lock_guard<std::recursive_mutex> g(m_listLock);
        // Surfaces are deleted before the device is released below, while the Direct3D objects
        // they hold still have their device.
        for (CDrawSurface* s : m_textures)
            delete s;
        m_textures.clear();
        m_pending.clear();
    }
    if (g_device)
        g_device->Release();
    if (g_d3d)
        g_d3d->Release();
    g_device = nullptr;
    g_d3d = nullptr;
    SetD3DDevice(nullptr);
    // Lets the next CreateMainSurface call Direct3DCreate9 again; with the flag still true it
    // would find g_d3d null and return 0.
    g_created = false;
    g_inScene = 0;
    g_clearColor = PackedColor(); // the next device starts with its own (black) clear colour
    if (g_pDrawDeviceBody == this)
        g_pDrawDeviceBody = nullptr;
}

bool CDrawDeviceBody::IsCreated() const
{
    return g_device != nullptr;
}

// Opens Direct3D, chooses the formats, creates the device and then the entries for the screen. Of
// the description only depth is read: the back buffer is 1920x1080 whatever width and height say.
// Each failure returns 0 with g_d3d and g_device null, which is what CreateDrawDevice checks.
int CDrawDeviceBody::CreateMainSurface(const DrawTargetDesc* desc, int windowFlag)
{
    ov::Log(ov::LogLevel::Debug, "draw", "*** CreateMainSurface THREAD ID = %d",
            static_cast<int>(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0x7FFFFFFF));
    DrawTargetDesc def;
    def.width = 1920;
    def.height = 1080;
    def.formatOrder = 1;
    def.depth = 1;
    if (!g_created) {
        if (!desc)
            desc = &def;
        if (windowFlag && !g_mainWindow && g_createWindow)
            g_mainWindow = g_createWindow();
        g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    g_created = true;
    if (!desc)
        desc = &def;
    if (!g_d3d)
        return 0;
    D3DDISPLAYMODE mode{};
    // The desktop mode is needed because the back buffer takes its format.
    if (FAILED(g_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        g_d3d->Release();
        g_d3d = nullptr;
        return 0;
    }
    // The reference rasteriser is used only when the check answers D3DERR_NOTAVAILABLE; after
    // other errors the hardware type is kept and CreateDevice decides.
    g_devType = g_d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, mode.Format, TRUE) ==
                        D3DERR_NOTAVAILABLE
                    ? D3DDEVTYPE_REF
                    : D3DDEVTYPE_HAL;
    std::memset(&g_pp, 0, sizeof g_pp);
    g_pp.Windowed = TRUE;
    g_pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    g_pp.BackBufferWidth = 1920;
    g_pp.BackBufferHeight = 1080;
    g_pp.BackBufferFormat = g_backFormat = mode.Format;
    g_pp.BackBufferCount = 1;
    g_pp.hDeviceWindow = g_mainWindow;
    g_pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    // Direct3D 9 lets the back buffer be locked for reading by the CPU only with this flag.
    g_pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // Must follow the choice of g_devType and g_backFormat, since the search tests depth formats
    // against both.
    uint32_t depth = desc->depth ? FindDepthStencilFormat() : 0;
    if (depth) {
        g_pp.EnableAutoDepthStencil = TRUE;
        g_pp.AutoDepthStencilFormat = depth;
    }
    if (FAILED(g_d3d->CreateDevice(D3DADAPTER_DEFAULT, g_devType, g_mainWindow,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &g_pp, &g_device))) {
        if (g_device)
            g_device->Release();
        g_device = nullptr;
        g_d3d->Release();
        g_d3d = nullptr;
        return 0;
    }
    SetD3DDevice(g_device);
    // With D3DFMT_D24X8, for example, depth is set but g_stencil is false, so the clears touch
    // colour and depth only.
    g_stencil = depth && (depth == D3DFMT_D24S8 || depth == D3DFMT_D24X4S4 || depth == D3DFMT_D15S1) &&
                SUCCEEDED(g_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, g_devType, g_backFormat,
                                                   D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth));
    // The target size of the back buffer is the window size, not 1920x1080.
    GetWindowSize(&m_targetW, &m_targetH);
    PrintFormatName(g_backFormat);
    m_emptyEntry = new CDrawSurface(CDrawSurface::KIND_SCREEN);
    m_backEntry = new CDrawSurface(CDrawSurface::KIND_SCREEN);
    m_depthEntry = new CDrawSurface(CDrawSurface::KIND_DEPTH);
    g_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, m_backEntry->GetSurfacePtr());
    // The entry keeps the window size, and SetRenderTarget(nullptr) reads it back from here when
    // drawing returns to the screen.
    m_backEntry->SetTextureWidth(m_targetW);
    m_backEntry->SetTextureHeight(m_targetH);
    if (depth) {
        g_device->GetDepthStencilSurface(m_depthEntry->GetSurfacePtr());
        m_depthEntry->SetTextureWidth(m_targetW);
        m_depthEntry->SetTextureHeight(m_targetH);
        m_backEntry->SetDepthSurface(m_depthEntry);
    }
    // The destructor does not delete these three by name: it frees what m_textures holds.
    AppendTexture(m_emptyEntry);
    AppendTexture(m_backEntry);
    AppendTexture(m_depthEntry);
    m_current = m_backEntry;
    SetDefaultRenderStates();
    SetLookAt({0, 0, 300, 0}, {0, 0, 0, 0}, {0, 1, 0, 0});
    SetPerspective(m_fov, m_near, m_far, 0, 960, 544);
    ov::Log(ov::LogLevel::Info, "draw", "DrawDevice OK");
    // Installed only once the device and its entries exist; the failure returns above never reach
    // it.
    SetMeshTextureHook(meshTextureHook);
    vxRendererDefault::GetInstance().Init();
    return 1;
}

// Applied after creation and again after a successful Reset, because Reset puts all Direct3D
// states back to their defaults. Needs a live device: g_device is used without a check.
void CDrawDeviceBody::SetDefaultRenderStates()
{
    IDirect3DDevice9* d = g_device;
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // With GREATER, a pixel of alpha 4 is dropped and one of alpha 5 is drawn. Dropped pixels
    // write no depth either.
    d->SetRenderState(D3DRS_ALPHAREF, 4);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    // Texture alpha is multiplied by the vertex alpha, so half of each gives a quarter.
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    d->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    // Only the factors are set here. Blending itself is switched on through SetRenderMode, types
    // 260 and 261.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// Returns the first format the adapter accepts as a render target, or 0 when it accepts none.
// Order 3 walks the table through kOrder16 and so starts at D3DFMT_R5G6B5; other orders start at
// D3DFMT_R8G8B8.
uint32_t CDrawDeviceBody::FindRenderTargetFormat(int order)
{
    for (int i = 0; i < 8; ++i) {
        D3DFORMAT f = kColorFormats[order == 3 ? kOrder16[i] : i];
        if (SUCCEEDED(g_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, g_devType, g_backFormat,
                                               D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, f)))
            return f;
    }
    return 0;
}

uint32_t CDrawDeviceBody::FindDepthStencilFormat()
{
    for (D3DFORMAT f : kDepthFormats)
        if (SUCCEEDED(g_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, g_devType, g_backFormat,
                                               D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, f)))
            return f;
    return 0;
}

// Makes a texture to draw into and, if asked, a depth surface of the same size linked to it. A
// null description, a size below 1, no device or no usable format returns 0 and leaves *out alone.
int CDrawDeviceBody::CreateRenderTarget(const DrawTargetDesc* desc, CDrawSurface** out)
{
    if (!desc || desc->width < 1 || desc->height < 1 || !g_device)
        return 0;
    uint32_t format = FindRenderTargetFormat(desc->formatOrder);
    if (!format)
        return 0;
    auto* rt = new CDrawSurface(CDrawSurface::KIND_RENDER_TARGET);
    AppendTexture(rt);
    if (out)
        *out = rt;
    rt->SetTextureWidth(desc->width);
    rt->SetTextureHeight(desc->height);
    rt->SetImageWidth(desc->width);
    rt->SetImageHeight(desc->height);
    // Direct3D 9 allows render target textures only in the default pool.
    g_device->CreateTexture(static_cast<UINT>(desc->width), static_cast<UINT>(desc->height), 1,
                            D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, rt->GetTexturePtr(), nullptr);
    rt->SetName("RenderTarget");
    PrintFormatName(format);
    uint32_t depth = desc->depth ? FindDepthStencilFormat() : 0;
    if (depth) {
        auto* z = new CDrawSurface(CDrawSurface::KIND_DEPTH);
        AppendTexture(z);
        z->SetTextureWidth(desc->width);
        z->SetTextureHeight(desc->height);
        // No multisampling, to match the colour texture. The FALSE turns discard off, so the depth
        // contents survive while another depth surface is bound.
        g_device->CreateDepthStencilSurface(static_cast<UINT>(desc->width), static_cast<UINT>(desc->height),
                                            depth, 0, 0, FALSE, z->GetSurfacePtr(), nullptr);
        z->SetName("ZBuffer");
        rt->SetDepthSurface(z);
    }
    return 1;
}

// The colour argument is ignored: the frame is cleared to the one stored by SetClearColor. Returns
// 0 only when a scene was already open.
int CDrawDeviceBody::BeginFrame(PackedColor)
{
    // Quads still waiting from the last frame are dropped, even when there is no device.
    m_queueCount = 0;
    if (!g_device)
        return 1;
    if (m_current && !g_inScene) {
        DWORD flags = D3DCLEAR_TARGET;
        if (m_current->HasDepthSurface())
            flags |= D3DCLEAR_ZBUFFER | (g_stencil ? D3DCLEAR_STENCIL : 0);
        uint8_t c[4];
        DrawColorBytes(g_clearColor, c);
        // Builds an opaque ARGB value from the first three bytes: 255, 128, 0 becomes 0xFFFF8000.
        // Depth is cleared to 1.0, the far end.
        g_device->Clear(0, nullptr, flags,
                        0xFF000000u | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2], 1.0f, 0);
    }
    // Direct3D does not allow nested scenes, so a second BeginFrame only clears the target to the
    // default colour and leaves the open scene running.
    if (g_inScene) {
        Clear(0, PackedColor());
        return 0;
    }
    g_device->BeginScene();
    g_inScene = 1;
    return 1;
}

// 0 clears colour and depth, 1 only colour, 2 only depth; stencil goes with depth when g_stencil
// is set. Other values do nothing, and neither does 2 on a target without depth.
int CDrawDeviceBody::Clear(int what, PackedColor color)
{
    if (!g_device || !m_current)
        return 1;
    DWORD flags = 0;
    bool depth = m_current->HasDepthSurface();
    if (what == 0 || what == 1)
        flags |= D3DCLEAR_TARGET;
    if ((what == 0 || what == 2) && depth)
        flags |= D3DCLEAR_ZBUFFER | (g_stencil ? D3DCLEAR_STENCIL : 0);
    if (!flags)
        return 1;
    uint8_t c[4];
    DrawColorBytes(color, c);
    // With no rectangles given, Direct3D clears the current viewport, not the whole target, so a
    // small viewport limits the clear.
    g_device->Clear(0, nullptr, flags, 0xFF000000u | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2],
                    1.0f, 0);
    return 1;
}

int CDrawDeviceBody::EndScene(int)
{
    // The flag makes a second call, or one without BeginFrame, do nothing.
    if (g_device && g_inScene) {
        g_device->EndScene();
        g_inScene = 0;
    }
    return 1;
}

bool CDrawDeviceBody::Present()
{
    if (!g_device)
        return true;
    // False means the device is lost. Other errors count as true, as does having no device.
    return g_device->Present(nullptr, nullptr, nullptr, nullptr) != D3DERR_DEVICELOST;
}

float* CDrawDeviceBody::GetColor(float out[4])
{
    std::memcpy(out, m_color, sizeof m_color);
    return out;
}

int CDrawDeviceBody::SetColorRGB(uint8_t r, uint8_t g, uint8_t b)
{
    m_color[0] = r / 255.0f, m_color[1] = g / 255.0f, m_color[2] = b / 255.0f, m_color[3] = 1.0f;
    return 1;
}

int CDrawDeviceBody::SetColor(PackedColor color)
{
    uint8_t c[4];
    DrawColorBytes(color, c);
    // Bytes become 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    for (int i = 0; i < 4; ++i)
        m_color[i] = c[i] / 255.0f;
    return 1;
}

int CDrawDeviceBody::SetDrawParams(float a, float b, float c)
{
    m_params[0] = a, m_params[1] = b, m_params[2] = c;
    return 1;
}

// Takes effect at the next BeginFrame that opens a scene; Clear uses its own argument instead.
int CDrawDeviceBody::SetClearColor(PackedColor color)
{
    g_clearColor = color;
    return 1;
}

// Switches colour and depth together and records the target's size. Null means the back buffer,
// and that path returns 0 although the switch is made, so 0 alone does not mean failure.
int CDrawDeviceBody::SetRenderTarget(CDrawSurface* target, int)
{
    if (!g_device)
        return 0;
    if (!target) {
        m_targetW = m_backEntry->GetTextureWidth();
        m_targetH = m_backEntry->GetTextureHeight();
        m_current = m_backEntry;
        CDrawSurface* z = m_backEntry->GetDepthSurface();
        g_device->SetDepthStencilSurface(z ? z->GetSurface() : nullptr);
        // Direct3D 9 resets the viewport to the whole new target here, so a viewport set earlier
        // has to be set again.
        g_device->SetRenderTarget(0, m_backEntry->GetSurface());
        return 0;
    }
    m_targetW = target->GetTextureWidth();
    m_targetH = target->GetTextureHeight();
    m_current = target;
    CDrawSurface* z = target->GetDepthSurface();
    if (target->GetKind() == CDrawSurface::KIND_SCREEN) {
        g_device->SetDepthStencilSurface(z ? z->GetSurface() : nullptr);
        g_device->SetRenderTarget(0, target->GetSurface());
        return 1;
    }
    if (target->GetKind() == CDrawSurface::KIND_RENDER_TARGET && target->GetTexture()) {
        IDirect3DSurface9* level = nullptr;
        target->GetTexture()->GetSurfaceLevel(0, &level);
        g_device->SetDepthStencilSurface(z ? z->GetSurface() : nullptr);
        g_device->SetRenderTarget(0, level);
        // GetSurfaceLevel added a reference and the device holds its own once bound, so this one
        // is given back; otherwise the texture would leak.
        if (level)
            level->Release();
        return 1;
    }
    return 0;
}

int CDrawDeviceBody::SetViewport(const CVRect& r)
{
    // Clamped to the render target (the 1920x1080 back buffer for the screen),
    // not to the window: the device's 2D coordinates are back-buffer pixels.
    int w = 1920, h = 1080;
    if (m_current && m_current != m_backEntry)
        w = m_current->GetTextureWidth(), h = m_current->GetTextureHeight();
    auto clampTo = [](int v, int hi) { return std::max(0, std::min(v, hi - 1)); };
    // Right and bottom are the last pixel inside. On the screen, 0 to 1920 clamps to 1919 and
    // gives a width of 1919 - 0 + 1 = 1920. When right is less than left, both end up at right and
    // the width is 1.
    int left = clampTo(std::min(r.left, r.right), w), right = clampTo(r.right, w);
    int top = clampTo(std::min(r.top, r.bottom), h), bottom = clampTo(r.bottom, h);
    D3DVIEWPORT9 vp{static_cast<DWORD>(left),
                    static_cast<DWORD>(top),
                    static_cast<DWORD>(std::max(right - left + 1, 0)),
                    static_cast<DWORD>(std::max(bottom - top + 1, 0)),
                    0.0f,
                    1.0f};
    if (g_device)
        g_device->SetViewport(&vp);
    SetProjectionMatrix(m_proj);
    return 1;
}

// Types 256 to 261 are presets of this device, numbered above the Direct3D 9 render states. Other
// types go to SetRenderState as they are.
int CDrawDeviceBody::SetRenderMode(int type, int value)
{
    IDirect3DDevice9* d = g_device;
    if (!d)
        return 1;
    switch (type) {
    case 256: {
        DWORD f = value == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, f);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, f);
        break;
    }
    case 257:
    case 258:
        break;
    case 259: {
        DWORD a = value == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, a);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, a);
        break;
    }
    case 260:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // 0 mixes by source alpha, 1 adds the source times its alpha, and 2 subtracts that from
        // the target. Other values only switch blending on and keep the earlier factors.
        if (value == 0 || value == 1 || value == 2) {
            d->SetRenderState(D3DRS_BLENDOP, value == 2 ? D3DBLENDOP_REVSUBTRACT : D3DBLENDOP_ADD);
            d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            d->SetRenderState(D3DRS_DESTBLEND, value == 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
        }
        break;
    case 261:
        // One call sets all three switches: a value of 0x60 turns fog and blending on and line
        // smoothing off.
        d->SetRenderState(D3DRS_FOGENABLE, (value & 0x20) ? TRUE : FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, (value & 0x40) ? TRUE : FALSE);
        d->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, (value & 0x80) ? TRUE : FALSE);
        break;
    default:
        d->SetRenderState(static_cast<DWORD>(type), static_cast<DWORD>(value));
        break;
    }
    return 1;
}

// Turns the stencil test on and leaves it on; SetDefaultRenderStates turns it off. A func other
// than 514 or 519 keeps the comparison set before.
int CDrawDeviceBody::SetStencil(int func, int ref, int write)
{
    IDirect3DDevice9* d = g_device;
    if (!d)
        return 1;
    d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    if (func == 514)
        d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    else if (func == 519)
        d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    d->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(ref));
    // The reference value is written only where both stencil and depth tests pass; the two failure
    // cases below keep what is there.
    d->SetRenderState(D3DRS_STENCILPASS, write ? D3DSTENCILOP_REPLACE : D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILMASK, 255);
    return 1;
}

// Switches between windowed (mode 0) and full screen (mode 1). The description must not be null,
// but its fields are not read.
int CDrawDeviceBody::ResetDevice(const DrawTargetDesc* desc, int mode)
{
    if (!desc || (mode != 0 && mode != 1) || !g_device)
        return 0;
    SetScreenFullScreenFlag(mode == 1);
    // Works on a copy, so g_pp keeps the windowed values of creation.
    D3DPRESENT_PARAMETERS pp = g_pp;
    pp.Windowed = mode == 0;
    pp.SwapEffect = mode == 0 ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_FLIP;
    if (FAILED(g_device->Reset(&pp)))
        return 0;
    SetDefaultRenderStates();
    return 1;
}

// Indexes 0 and 1 are the two texture stages of a mesh draw; others are ignored.
void CDrawDeviceBody::SetMeshTexture(CDrawSurface* texture, int index)
{
    if (index == 0)
        m_meshTexture = texture;
    else if (index == 1)
        m_meshTexture2 = texture;
}

void CDrawDeviceBody::SetMeshExtras(const MeshDrawExtras* extras)
{
    // The struct is copied, so the caller's may go away; null restores the defaults.
    m_extras = extras ? *extras : MeshDrawExtras{};
}

int CDrawDeviceBody::SetSkinMatrices(const float* palette, int count)
{
    // Only the pointer is kept, so the palette must stay valid until the draws that use it are
    // done.
    m_skin = palette;
    m_skinCount = count;
    return 1;
}

}  // namespace ov::platform
