// Back-buffer read-back.
#include "engine/gfx/readback.h"

#include "engine/gfx/draw_device.h"
#include "host/d3d9/d3d9.h"

std::vector<uint8_t> ReadBackQuarter()
{
    constexpr int W = 1920, H = 1080, S = 4;
    std::vector<uint8_t> out(size_t(W / S) * (H / S) * 4);
    IDirect3DDevice9* d = GetD3DDevice();
    IDirect3DSurface9* bb = nullptr;
    if (!d || d->GetBackBuffer(0, 0, 0, &bb) != 0 || !bb)
        return out;
    D3DLOCKED_RECT lr{};
    bb->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    const auto* px = static_cast<const uint8_t*>(lr.pBits);
    for (int y = 0; y < H / S; ++y)
        for (int x = 0; x < W / S; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < S; ++dy)
                for (int dx = 0; dx < S; ++dx) {
                    const uint8_t* p = px + size_t(y * S + dy) * lr.Pitch + size_t(x * S + dx) * 4;
                    sum[0] += p[2], sum[1] += p[1], sum[2] += p[0], sum[3] += p[3];
                }
            for (int c = 0; c < 4; ++c)
                out[(size_t(y) * (W / S) + x) * 4 + c] = static_cast<uint8_t>((sum[c] + S * S / 2) / (S * S));
        }
    bb->UnlockRect();
    bb->Release();
    return out;
}
