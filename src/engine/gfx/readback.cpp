// Back-buffer read-back.
#include "engine/gfx/readback.h"

#include "engine/gfx/draw_device.h"
#include "host/d3d9/d3d9.h"

namespace ov::gfx {

// Copies the device's back buffer into a fresh byte vector, turning each pixel from BGRA into
// RGBA; without a device or a back buffer the zero-filled vector comes back, still at full size.
std::vector<uint8_t> ReadBackRgba()
{
    constexpr int W = READBACK_WIDTH, H = READBACK_HEIGHT;
    std::vector<uint8_t> out(size_t(W) * H * 4);
    IDirect3DDevice9* d = GetD3DDevice();
    IDirect3DSurface9* bb = nullptr;
    if (!d || d->GetBackBuffer(0, 0, 0, &bb) != 0 || !bb)
        return out;
    D3DLOCKED_RECT lr{};
    bb->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    const auto* px = static_cast<const uint8_t*>(lr.pBits);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Source rows are Pitch bytes apart, which may exceed W * 4, while the output rows are
            // packed.
            const uint8_t* p = px + size_t(y) * lr.Pitch + size_t(x) * 4; // BGRA
            uint8_t* o = &out[(size_t(y) * W + x) * 4];
            o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = p[3];
        }
    bb->UnlockRect();
    bb->Release();
    return out;
}

}  // namespace ov::gfx
