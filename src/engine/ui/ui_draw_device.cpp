// The UI's draw device pointer, and the adapter that puts the UI's draws on
// the program's draw device (the global CDrawDevice) when no other device was
// installed.
#include "engine/ui/ui_draw_device.h"

#include <atomic>

#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"

using namespace ov::core;
using namespace ov::gfx;

namespace ov::ui {

namespace {

// Supplies the UI with a draw device and forwards its draws to the global CDrawDevice.
// GetUIDrawDevice returns the pointer stored by SetUIDrawDevice, or the built-in adapter while
// that pointer is null, so its result is never null. The adapter holds no state: on a call it
// looks at g_pDrawDevice afresh, converts the UI's matrix, colour and rectangle to the graphics
// types, and answers 0 when there is no device.
std::atomic<UIDrawDevice*> g_device{nullptr};

// Our packed colour (red in byte 0) as the device's colour record.
PackedColor ToPacked(uint32_t c)
{
    // The arguments go in the order alpha, red, green, blue: 0x80332211 is passed on as 0x80,
    // 0x11, 0x22, 0x33.
    return PackedColor(uint8_t(c >> 24), uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
}

DrawTransform2D ToTransform(const UIMatrix& m)
{
    DrawTransform2D t;
    t.a = m.a;
    t.b = m.b;
    t.c = m.c;
    t.d = m.d;
    t.tx = m.tx;
    t.ty = m.ty;
    return t;
}

class UIGfxDrawDevice final : public UIDrawDevice
{
public:
    int LoadTexture(const char* path, CDrawSurface** out, int a, int b, int keepName) override
    {
        *out = nullptr;
        // Without a device the call answers 0 and *out keeps the null stored above, so the caller
        // is not left with an old pointer.
        return g_pDrawDevice ? g_pDrawDevice->LoadTexture(path, out, a, b, keepName) : 0;
    }
    int ReleaseTexture(CDrawSurface* s) override
    {
        return g_pDrawDevice ? g_pDrawDevice->ReleaseTexture(s) : 0;
    }
    void AddRef(CDrawSurface* s) override
    {
        if (s)
            s->AddRef();
    }
    void DropRef(CDrawSurface* s) override
    {
        if (s)
            s->DropRef();
    }
    // The four size queries answer 0 for a null surface, so a caller that divides by a size has to
    // test it first.
    float GetTextureWidth(CDrawSurface* s) override { return s ? float(s->GetTextureWidth()) : 0.0f; }
    float GetTextureHeight(CDrawSurface* s) override { return s ? float(s->GetTextureHeight()) : 0.0f; }
    float GetImageWidth(CDrawSurface* s) override { return s ? float(s->GetImageWidth()) : 0.0f; }
    float GetImageHeight(CDrawSurface* s) override { return s ? float(s->GetImageHeight()) : 0.0f; }

    int DrawSprite(CDrawSurface* tex, const UIMatrix& m, uint32_t colour, bool blend, bool second) override
    {
        return g_pDrawDevice ? g_pDrawDevice->DrawSprite(tex, ToTransform(m), ToPacked(colour), blend, second)
                             : 0;
    }
    int DrawQuad(CDrawSurface* tex, float tl, float tt, float tr, float tb, float pl, float pt, float pr,
                 float pb, const UIMatrix& m, uint32_t colour, bool blend, bool second) override
    {
        return g_pDrawDevice ? g_pDrawDevice->DrawQuad(tex, tl, tt, tr, tb, pl, pt, pr, pb, ToTransform(m),
                                                       ToPacked(colour), blend, second)
                             : 0;
    }
    int DrawSpriteRect(CDrawSurface* tex, float rx, float ry, float rw, float rh, float x, float y, float sx,
                       float sy, uint32_t colour, bool blend, bool second) override
    {
        if (!g_pDrawDevice)
            return 0;
        CVRect r;
        // Set is given edges, not a size. The sums are formed before the conversion, so a
        // rectangle that begins exactly where another ends gets the same converted edge.
        r.Set(UITruncate(rx), UITruncate(ry), UITruncate(rx + rw), UITruncate(ry + rh));
        return g_pDrawDevice->DrawSpriteRect(tex, r, x, y, sx, sy, ToPacked(colour), blend, second);
    }
    int DrawLine(float x0, float y0, float x1, float y1, uint32_t colour, int width) override
    {
        return g_pDrawDevice ? g_pDrawDevice->DrawLine(x0, y0, x1, y1, ToPacked(colour), width) : 0;
    }
    int SetStencil(int comparison, int reference, bool write) override
    {
        return g_pDrawDevice ? g_pDrawDevice->SetStencil(comparison, reference, write) : 0;
    }
};

UIGfxDrawDevice g_gfxDevice;
UIDrawDevice* const kDefaultDevice = &g_gfxDevice;

} // namespace

UIDrawDevice* GetUIDrawDevice()
{
    // The acquire load pairs with the release store in SetUIDrawDevice: a thread that sees a new
    // pointer also sees the device as it was set up before the store.
    UIDrawDevice* d = g_device.load(std::memory_order_acquire);
    return d ? d : kDefaultDevice;
}

void SetUIDrawDevice(UIDrawDevice* device)
{
    // Only the pointer is kept, so the device must outlive its use by the UI. Storing null brings
    // the built-in adapter back.
    g_device.store(device, std::memory_order_release);
}

}  // namespace ov::ui
