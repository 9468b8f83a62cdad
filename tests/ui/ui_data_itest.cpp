// The demo layouts through the data-file layer: the loading layout driven as
// the program's start-up does, and the preload of a layout's pictures.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "engine/core/preload_cache.h"
#include "engine/ui/ui_player_mgr.h"
#include "recording_device.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

std::vector<uint8_t> ReadLayout(const char* path)
{
    std::vector<uint8_t> bytes;
    const int32_t size = GetDataFileSize(path);
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        if (ReadDataFile(path, bytes.data(), 0, 0) != size)
            bytes.clear();
    }
    return bytes;
}

struct DataRoot : ::testing::Test
{
    void SetUp() override
    {
        SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
        CreateUIPlayerMgr();
    }
    void TearDown() override
    {
        DestroyUIPlayerMgr();
        GetFilePreloadCache().Clear();
    }
    RecordingDevice dev;
};

TEST_F(DataRoot, LoadingLayoutOpensWithThePushPromptHidden)
{
    std::vector<uint8_t> bytes = ReadLayout("UI/600_LOADING.MNU");
    ASSERT_FALSE(bytes.empty());
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    UIPlayer* p = mgr->CreatePlayer(bytes.data(), bytes.size(), 8);
    ASSERT_TRUE(p && p->IsLoaded());
    bytes.clear(); // the instance keeps nothing of the data
    SetUITreeVisible(p->FindObject(CalcNameHash("LOAD_CNT_PUSH")), false, true);
    p->Resume();
    p->SetShown(true);
    p->SetAnimState(0);
    for (int frame = 0; frame < 30; ++frame) {
        mgr->Update(1.0f);
        dev.draws.clear();
        mgr->Draw();
    }
    EXPECT_EQ(p->GetAnimState(), -1); // opened
    // The background (listed last) first, then the spinner's current frame.
    const std::vector<std::string> drawn = dev.DrawnTextures();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "/UI/DEMO/LOAD_BG.QVA");
    EXPECT_EQ(drawn[1].rfind("/UI/DEMO/DIAL0", 0), 0u) << drawn[1];
    mgr->DeletePlayer(p);
}

TEST_F(DataRoot, PreloadReadsTheLayoutAndItsPictures)
{
    FilePreloadCache& cache = GetFilePreloadCache();
    cache.AddLayout("/UI/990_GALLERY.MNU");
    EXPECT_NE(cache.Find("UI/990_GALLERY.MNU"), nullptr);
    int32_t size = 0;
    EXPECT_NE(cache.Find("UI/DEMO/CHECKER.QVA", &size), nullptr);
    EXPECT_GT(size, 32);
    EXPECT_NE(cache.Find("UI/DEMO/PLATE_C.QVA"), nullptr);
    EXPECT_EQ(cache.Find("UI/DEMO/DIAL00.QVA"), nullptr); // movies are not preloaded
}

} // namespace
