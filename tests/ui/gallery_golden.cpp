// Golden screenshots of the gallery layout (every object kind and animation
// channel) drawn through the real draw device (OpenGL, llvmpipe under
// SDL_VIDEODRIVER=offscreen) at a few animation times: read back, box-filtered
// to 480x270 and compared with tests/golden/ui_gallery_<frame>.png within 2
// per channel. A failure writes the actual and the difference image into the
// build folder; OSTREVAN_UPDATE_GOLDEN=1 rewrites the goldens.
// Built once the draw device and its test fixture are part of the tree.
#if __has_include("gfx/draw_fixture.h") && __has_include("platform/draw/draw_device_body.h")
#include "gfx/draw_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/ui/ui_player_mgr.h"

namespace {

constexpr int W = 1920, H = 1080, S = 4;

std::vector<uint8_t> ReadBack()
{
    IDirect3DDevice9* d = GetD3DDevice();
    IDirect3DSurface9* bb = nullptr;
    d->GetBackBuffer(0, 0, 0, &bb);
    D3DLOCKED_RECT lr{};
    bb->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    const auto* px = static_cast<const uint8_t*>(lr.pBits);
    std::vector<uint8_t> out(size_t(W / S) * (H / S) * 4);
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

void Compare(const std::string& scene)
{
    const std::vector<uint8_t> actual = ReadBack();
    const std::string golden = std::string(OSTREVAN_SOURCE_DIR) + "/tests/golden/" + scene + ".png";
    const char* update = std::getenv("OSTREVAN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(HostWritePngRgba(golden, W / S, H / S, actual.data()));
        return;
    }
    int gw = 0, gh = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(HostReadPngRgba(golden, &gw, &gh, &expected)) << "missing golden " << golden;
    ASSERT_EQ(gw, W / S);
    ASSERT_EQ(gh, H / S);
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
    EXPECT_EQ(bad, 0) << scene << ": " << bad << " channel values differ by more than 2";
}

class GalleryGolden : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
        CreateUIPlayerMgr();
    }
    void TearDown() override { DestroyUIPlayerMgr(); }
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
};

// Frames after the opening starts: mid-opening, early idle, late idle.
TEST_P(GalleryGolden, GalleryAtFrame)
{
    const int frames = GetParam();
    const char* path = "UI/990_GALLERY.MNU";
    const int32_t size = GetDataFileSize(path);
    ASSERT_GT(size, 0) << path;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ASSERT_EQ(ReadDataFile(path, bytes.data(), 0, 0), size);

    UIPlayerMgr* mgr = GetUIPlayerMgr();
    UIPlayer* p = mgr->CreatePlayer(bytes.data(), bytes.size(), 0);
    ASSERT_TRUE(p && p->IsLoaded());
    p->Resume();
    p->SetShown(true);
    p->SetAnimState(0);
    for (int i = 0; i < frames; ++i)
        mgr->Update(1.0f);

    CDrawDevice* dev = scope.device;
    dev->SetClearColor(PackedColor(255, 0, 0, 0));
    dev->BeginFrame(PackedColor());
    dev->SetRenderMode(7, 0);
    dev->SetRenderMode(14, 0);
    mgr->Draw();
    Compare("ui_gallery_" + std::to_string(frames));
    dev->EndScene(0);
    dev->Present();
}

INSTANTIATE_TEST_SUITE_P(Times, GalleryGolden, ::testing::Values(15, 60, 120));

} // namespace

#endif
