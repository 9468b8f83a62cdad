// Golden screenshots of the gallery layout (every object kind and animation
// channel) drawn through the real draw device (OpenGL, llvmpipe under
// SDL_VIDEODRIVER=offscreen) at a few animation times: read back and compared
// at full resolution with tests/golden/ui_gallery_<frame>.png (tolerances in
// support/golden.h). A failure writes the actual and the difference image into the
// build folder; OSTREVAN_UPDATE_GOLDEN=1 rewrites the goldens.
#include "gfx/draw_fixture.h"

#include <gtest/gtest.h>

#include "support/golden.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/ui/ui_player_mgr.h"

using namespace ov::ui;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// One scene against its golden (tests/support/golden.h).
void Compare(const std::string& scene)
{
    const std::string problem = GoldenCompare(scene);
    EXPECT_TRUE(problem.empty()) << problem;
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
    BeginGoldenFrame(dev, PackedColor(255, 0, 0, 0));
    mgr->Draw();
    Compare("ui_gallery_" + std::to_string(frames));
    dev->EndScene(0);
    dev->Present();
}

INSTANTIATE_TEST_SUITE_P(Times, GalleryGolden, ::testing::Values(15, 60, 120));

} // namespace
