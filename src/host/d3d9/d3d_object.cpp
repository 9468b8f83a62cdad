// The Direct3D 9 object: answers as a HAL device on an X8R8G8B8 desktop and
// makes the one device, on an OpenGL 3.3 core context of the program's window
// or in the recording backend.
#include "host/base/driver_alloc_scope.h"
#include "host/d3d9/device_shared.h"

#include "host/base/log.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace ov::host {

using namespace host_d3d;

// Sets up the Direct3D 9 layer: Direct3DCreate9 hands out a HostD3D, which answers capability
// queries from fixed values and whose CreateDevice finds or makes a window, creates a GL context
// on it and gives both to a HostDevice. That device registers itself in g_device, which
// CreateDevice and HostD3DGetPresentSize consult. HostD3DPrepareWindowFormat has to run after SDL
// video starts and before the program makes its window. HostApplyPresentInterval needs a current
// GL context and returns the interval it settled on.
int HostApplyPresentInterval(DWORD interval)
{
    // The default interval waits for the vertical blank where the driver offers
    // it; a driver that refuses presents at once. The frame loop keeps its own
    // rate either way.
    if (interval != D3DPRESENT_INTERVAL_IMMEDIATE && SDL_GL_SetSwapInterval(1) == 0)
        return 1;
    if (interval != D3DPRESENT_INTERVAL_IMMEDIATE)
        OV_LOG_WARN("d3d9", "no vertical sync from the driver (%s): presenting at once", SDL_GetError());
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
        // The usage flag picks the list: D24S8 passes only with it, the two colour formats only
        // without it.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return f == D3DFMT_D24S8 ? D3D_OK : D3DERR_NOTAVAILABLE;
        return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        // HostDevice::GetDeviceCaps reports the same numbers, so change both together.
        if (!caps)
            return D3DERR_INVALIDCALL;
        *caps = {type, 8192, 8192, 8, 0xFFFE0200, 0xFFFF0200};
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT, D3DDEVTYPE type, HWND focus, DWORD, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** out) override;
};

bool g_sdlVideoUp = false;

} // namespace

void HostD3DPrepareWindowFormat()
{
    // SDL refuses GL attributes until its video subsystem is up.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Present copies only colour to the window, so its own framebuffer needs no depth or stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

namespace {

HRESULT HostD3D::CreateDevice(UINT, D3DDEVTYPE type, HWND focus, DWORD, D3DPRESENT_PARAMETERS* pp,
                              IDirect3DDevice9** out)
{
    // A zero size is refused, not taken from the window as Direct3D would.
    if (!pp || !out || pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    // HostDevice's constructor sets g_device and its destructor clears it, so a new device is
    // possible once the old one has ended.
    if (g_device) {
        OV_LOG_ERROR("d3d9", "a device already exists");
        return D3DERR_NOTAVAILABLE;
    }
    // Returns before any SDL call, so recording needs neither display nor GL driver.
    if (g_backend == HostD3DBackend::Recording) {
        *out = new HostDevice(false, type, *pp, nullptr, false, nullptr);
        return D3D_OK;
    }
    if (!g_sdlVideoUp && !SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            OV_LOG_ERROR("d3d9", "SDL video: %s", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        g_sdlVideoUp = true;
    }
    // SDL reads these attributes while creating the window and context, so they must precede both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = g_resolver && focus ? g_resolver(focus) : nullptr;
    bool own = false;
    HostDriverAllocScope driverLoad;
    if (!window) {
        // The tiny hidden window only carries the context; drawing goes to a back buffer texture
        // sized from pp.
        window = SDL_CreateWindow("Ostrevan", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        own = true;
    }
    if (!window) {
        OV_LOG_ERROR("d3d9", "no window for the GL context: %s", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(window);
    if (!ctx) {
        OV_LOG_ERROR("d3d9", "no OpenGL 3.3 core context: %s", SDL_GetError());
        // A window from the resolver belongs to the program and must survive this failure.
        if (own)
            SDL_DestroyWindow(window);
        return D3DERR_NOTAVAILABLE;
    }
    // The swap interval applies to the current context, and HostDevice's constructor issues GL
    // calls at once and records this thread as the device's.
    SDL_GL_MakeCurrent(window, ctx);
    HostApplyPresentInterval(pp->PresentationInterval);
    *out = new HostDevice(true, type, *pp, window, own, ctx);
    return D3D_OK;
}

} // namespace

}  // namespace ov::host

using namespace ov::host;

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new HostD3D;
}

namespace ov::host {

void HostD3DGetPresentSize(int* width, int* height)
{
    *width = *height = 0;
    // With no device, or a recording one that has no window, the size stays 0 by 0.
    if (g_device && g_device->IsGl()) {
        SDL_GL_GetDrawableSize(g_device->Window(), width, height);
    }
}

}  // namespace ov::host
