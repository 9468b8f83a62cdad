#include "golden.h"

#include <algorithm>
#include <cstdlib>

#include "engine/gfx/draw_device.h"

#include "host/d3d9/d3d9.h"
#include "host/d3d9/image_codec.h"
#include "platform/draw/draw_device_body.h"

namespace {
constexpr int W = 1920, H = 1080, S = 4;
}

std::vector<uint8_t> GoldenReadBack()
{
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

std::string GoldenCompare(const std::string& scene)
{
    const std::vector<uint8_t> actual = GoldenReadBack();
    const std::string golden = std::string(OSTREVAN_SOURCE_DIR) + "/tests/golden/" + scene + ".png";
    const char* update = std::getenv("OSTREVAN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        return HostWritePngRgba(golden, W / S, H / S, actual.data()) ? "" : "cannot write " + golden;
    }
    int gw = 0, gh = 0;
    std::vector<uint8_t> expected;
    if (!HostReadPngRgba(golden, &gw, &gh, &expected))
        return "missing golden " + golden;
    if (gw != W / S || gh != H / S || expected.size() != actual.size())
        return "golden " + golden + " is not 480x270";
    std::vector<uint8_t> diff(actual.size(), 255);
    int bad = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const int d = std::abs(int(actual[i]) - int(expected[i]));
        if (i % 4 != 3)
            diff[i] = static_cast<uint8_t>(std::min(255, d * 16));
        if (d > 2)
            ++bad;
    }
    if (bad) {
        const std::string out = std::string(OSTREVAN_BINARY_DIR) + "/golden_out/";
        std::system(("mkdir -p " + out).c_str());
        HostWritePngRgba(out + scene + "_actual.png", W / S, H / S, actual.data());
        HostWritePngRgba(out + scene + "_diff.png", W / S, H / S, diff.data());
    }
    return bad ? scene + ": " + std::to_string(bad) + " channel values differ by more than 2" : "";
}
