// Links the frame loop to the Direct3D 9 draw device: the device makes its GL
// context on the shell's main window, the 3D queues and the window-size
// conversions come from the 3D layer. The entry registers this link; tests that
// register their own device or hooks first keep theirs.
#include "platform/frame_hooks.h"

#include "engine/gfx/draw_device.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/screen_size.h"
#include "host/d3d9/d3d9.h"
#include "host/window/host_window.h"
#include "platform/draw/draw_device_body.h"
#include "platform/main_window.h"

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace ov::platform {

namespace {

// Adapts the shell's device interface to a CDrawDevice, mostly by passing calls straight on. It
// does not delete the device; what it holds itself is the surface locked for reading, which its
// destructor gives back.
class DrawDeviceLink : public ShellDrawDevice
{
public:
    explicit DrawDeviceLink(CDrawDevice* device) : device_(device) {}
    ~DrawDeviceLink() override { Unlock(); }

    void StubH() override { device_->StubH(); }
    void BeginFrame(uint32_t) override { device_->BeginFrame(PackedColor()); }
    void FlushQueue() override { device_->FlushQueue(); }
    void SetRenderMode(int mode, int value) override { device_->SetRenderMode(mode, value); }
    void EndScene(int flags) override { device_->EndScene(flags); }
    void Present() override { device_->Present(); }
    void ReleaseDeferredTextures() override
    {
        if (g_pDrawDeviceBody)
            g_pDrawDeviceBody->ReleasePendingTextures();
    }
    void* CreateRenderTarget(int width, int height, int formatOrder, int depth) override
    {
        DrawTargetDesc desc;
        desc.width = width;
        desc.height = height;
        desc.formatOrder = formatOrder;
        desc.depth = depth;
        // Starts null, so the caller gets null if the device stores no surface.
        CDrawSurface* target = nullptr;
        device_->CreateRenderTarget(&desc, &target);
        return target;
    }
    // The pointer must come from a CDrawSurface, as those of CreateRenderTarget do; the cast from
    // void* checks nothing.
    void SetTexture(void* texture) override { device_->SetTexture(static_cast<CDrawSurface*>(texture), 0); }
    void DrawStrip2D(int kind, const ShellVertex2D* v, int count) override
    {
        // A strip that exceeds the local array is dropped whole, not shortened: 64 vertices are
        // drawn, 65 draw nothing.
        if (count <= 0 || count > 64)
            return;
        Strip2DVertex out[64];
        for (int i = 0; i < count; ++i) {
            out[i].x = v[i].x;
            out[i].y = v[i].y;
            out[i].z = v[i].z;
            out[i].u = v[i].u;
            out[i].v = v[i].v;
            out[i].color = PackedColor(v[i].a, v[i].r, v[i].g, v[i].b);
        }
        device_->DrawStrip2D(kind, out, count);
    }
    bool LockRenderTarget0(const uint8_t** bits, int* pitch, int* width, int* height) override
    {
        IDirect3DDevice9* d3d = GetD3DDevice();
        // GetRenderTarget adds a reference, which surface_ keeps until Unlock. Each successful
        // lock must be unlocked before the next one, because this call overwrites surface_.
        if (!d3d || FAILED(d3d->GetRenderTarget(0, &surface_)) || !surface_)
            return false;
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        // The description is read before locking, so on either failure the surface is not locked
        // and only needs releasing. The output values are written on success alone.
        if (FAILED(surface_->GetDesc(&desc)) ||
            FAILED(surface_->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            surface_->Release();
            surface_ = nullptr;
            return false;
        }
        *bits = static_cast<const uint8_t*>(locked.pBits);
        *pitch = locked.Pitch;
        *width = static_cast<int>(desc.Width);
        *height = static_cast<int>(desc.Height);
        return true;
    }
    void UnlockRenderTarget0() override { Unlock(); }

private:
    void Unlock()
    {
        // Does nothing without a held surface, so the destructor can call it after a normal
        // unlock. The rectangle is unlocked first, while the reference still keeps the surface
        // alive.
        if (surface_) {
            surface_->UnlockRect();
            surface_->Release();
            surface_ = nullptr;
        }
    }
    CDrawDevice* device_;
    IDirect3DSurface9* surface_ = nullptr;
};

HWND MakeMainWindow()
{
    // The window format is prepared only if video starts, and before the window that is to use it
    // is created.
    if (HostWindowVideoInit())
        HostD3DPrepareWindowFormat();
    return CreateMainWindow(nullptr, ShellWindowWidth(), ShellWindowHeight());
}

ShellDrawDevice* MakeDevice(int width, int height)
{
    // Both hooks are set before CreateDrawDevice, so the main window can be made and resolved
    // while the device is being created.
    SetDrawMainWindowHook(MakeMainWindow);
    HostD3DSetWindowResolver(HostWindowSdl);
    DrawTargetDesc desc;
    desc.width = width;
    desc.height = height;
    desc.depth = 1;
    CDrawDevice* device = nullptr;
    // Success needs both a true result and a device; otherwise null tells the caller that there is
    // none.
    if (!CreateDrawDevice(0, &device, &desc, 1) || !device)
        return nullptr;
    return new DrawDeviceLink(device);
}

} // namespace

void RegisterDefaultDrawLink()
{
    // The factory and the graphics hooks are decided separately, so a test can replace one and
    // still get the default for the other.
    if (!DrawDeviceFactoryForInit())
        RegisterDrawDeviceFactory(MakeDevice);
    const ShellGraphicsHooks& now = GraphicsHooks();
    // These two fields stand for the whole set: if either is filled, the registered hooks stay as
    // they are; otherwise all seven are registered together, so drawing and window conversion come
    // from the same layer.
    if (!now.setWindowSize && !now.drawDeferredPrimitives) {
        ShellGraphicsHooks hooks;
        hooks.clearDeferredPrimitives = ClearMeshQueues;
        hooks.drawDeferredPrimitives = FlushMeshQueue;
        hooks.setWindowSize = SetWindowSize;
        hooks.windowToVirtualX = WindowToVirtualX;
        hooks.windowToVirtualY = WindowToVirtualY;
        hooks.setFullScreen = SetScreenFullScreenFlag;
        hooks.setFullScreenSize = SetFullScreenSize;
        RegisterGraphicsHooks(hooks);
    }
}

}  // namespace ov::platform
