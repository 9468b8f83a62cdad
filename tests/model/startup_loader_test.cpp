// The start-up loader thread fills the memory file cache and raises its flag;
// the main thread reads the cache only after the flag and then empties it.
#include "engine/core/preload_cache.h"
#include "model/game_document.h"
#include "model/model_fixtures.h"
#include "model/startup_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace ov::model;
using namespace ov::model::test;
using namespace ov::core;

namespace {

bool g_finishSawFlag = false;
std::string g_landInCache;

void Finish()
{
    // Runs on the main thread once the flag is up.
    g_finishSawFlag = IsGameDataLoaded();
    int32_t size = 0;
    const uint8_t* data = GetMemoryFileCache().Find("DATA/SLG/LAND.DAT", &size);
    g_landInCache = data ? std::string(reinterpret_cast<const char*>(data), 4) : "";
}

TEST(StartupLoader, ThreadFillsTheCacheAndReportsItsEnd)
{
    TempDataRoot root;
    root.Write("DATA/SLG/LAND.DAT", "land data");
    GetMemoryFileCache().Clear();
    StartGameDataLoading();
    bool finished = false;
    for (int frame = 0; frame < 5000 && !finished; ++frame) {
        finished = WatchGameLoading(Finish);
        if (!finished) {
            // Before the flag the main thread finishes nothing.
            EXPECT_FALSE(g_finishSawFlag);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(finished);
    EXPECT_TRUE(g_finishSawFlag);
    EXPECT_EQ(g_landInCache, "land");
    // Emptied after the document was made from it.
    EXPECT_EQ(GetMemoryFileCache().Find("DATA/SLG/LAND.DAT"), nullptr);
    SetGameDataLoaded(false);
}

TEST(StartupLoader, FileListAndPaths)
{
    std::vector<std::string> files = GetStartupFileList();
    ASSERT_EQ(files.size(), 4u + 4 + 24 + 7 + 4);
    EXPECT_NE(files.front().find("LAND.DAT"), std::string::npos);
    EXPECT_EQ(files.back(), "IMAGE/SLG/SLG_BORDERLINE.QVA");

    char buf[16];
    EXPECT_TRUE(MakeRootPath(buf, sizeof buf, "Map/MAP1.JQM"));
    EXPECT_STREQ(buf, "/Map/MAP1.JQM");
    EXPECT_FALSE(MakeRootPath(buf, sizeof buf, "Map/MAP1234.JQM"));
    char path[260] = "IMAGE/a.b/pic.png";
    InsertBeforeExtension(path, "_n");
    EXPECT_STREQ(path, "IMAGE/a.b/pic_n.png");
    char plain[260] = "noext";
    InsertBeforeExtension(plain, "_n");
    EXPECT_STREQ(plain, "noext_n");
    for (int i = 0; i < 50; ++i) {
        int r = RandomBelow(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
}

} // namespace
