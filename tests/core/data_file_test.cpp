// Data-file access on disk: ranges, name folding, the data-root fence, the
// preload cache and the small path helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/data_file.h"
#include "engine/core/pack.h"
#include "engine/core/preload_cache.h"
#include "support/pack_builder.h"

using namespace ov::core;

namespace {

using Bytes = std::vector<uint8_t>;

class DataFileTest : public ovtest::DataRootTest
{
};

TEST_F(DataFileTest, DiskReadsTakeWholeRangesOnly)
{
    Bytes data = ovtest::RandomBytes(300, 2);
    root.Write("DATA/SLG/T300.DAT", data);
    EXPECT_EQ(GetDataFileSize("DATA/SLG/T300.DAT"), 300);

    Bytes out(300);
    ASSERT_EQ(ReadDataFile("DATA/SLG/T300.DAT", out.data(), 100, 0), 200);
    EXPECT_TRUE(std::equal(data.begin() + 100, data.end(), out.begin()));
    EXPECT_EQ(ReadDataFile("DATA/SLG/T300.DAT", out.data(), 0, 301), -1); // a short file counts as missing
    EXPECT_EQ(ReadDataFile("DATA/SLG/T300.DAT", out.data(), 301, 0), -1);
    EXPECT_EQ(ReadDataFile("DATA/SLG/T300.DAT", out.data(), 300, 0), 0);
    EXPECT_EQ(GetDataFileSize("DATA/SLG/NONE.DAT"), -1);
    EXPECT_EQ(ReadDataFile("DATA/SLG/NONE.DAT", out.data(), 0, 0), -1);
    EXPECT_EQ(GetDataFileSize("DATA/SLG"), -1); // a folder is no file
}

TEST_F(DataFileTest, DiskNamesFoldSeparatorsAndCase)
{
    root.Write("Data/Slg/Land.dat", "land");
    for (const char* name : {"Data/Slg/Land.dat", "DATA/SLG/LAND.DAT", "data\\slg\\land.dat",
                             "/DATA\\Slg/LAND.DAT", "//Data//SLG/./land.DAT"}) {
        EXPECT_EQ(GetDataFileSize(name), 4) << name;
        char buf[4] = {};
        EXPECT_EQ(ReadDataFile(name, buf, 0, 0), 4) << name;
        EXPECT_EQ(std::string(buf, 4), "land") << name;
    }
    std::string host;
    ASSERT_TRUE(ResolveDiskPath("DATA\\SLG\\LAND.DAT", host));
    EXPECT_EQ(host, root.Path() + "Data/Slg/Land.dat");
}

TEST_F(DataFileTest, NamesNeverLeaveTheDataRoot)
{
    // A file beside the root that a name from data must not reach.
    const std::filesystem::path outside =
        std::filesystem::path(root.Path()).parent_path().parent_path() /
        (std::filesystem::path(root.Path()).parent_path().filename().string() + "-x");
    std::filesystem::create_directories(outside);
    {
        FILE* f = std::fopen((outside / "SECRET.DAT").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("secret", f);
        std::fclose(f);
    }
    root.Write("DATA/IN.DAT", "in");
    const std::string escape = "../" + outside.filename().string() + "/SECRET.DAT";
    const std::string absolute = (outside / "SECRET.DAT").string();
    char buf[16];
    for (const std::string& name :
         {escape, "DATA/../" + escape, "DATA\\..\\..\\" + outside.filename().string() + "\\SECRET.DAT",
          std::string("C:/SECRET.DAT"), std::string("c:\\SECRET.DAT")}) {
        EXPECT_EQ(GetDataFileSize(name.c_str()), -1) << name;
        EXPECT_EQ(ReadDataFile(name.c_str(), buf, 0, 0), -1) << name;
    }
    // A leading separator only anchors the name at the root.
    EXPECT_EQ(GetDataFileSize(absolute.c_str()), -1);
    EXPECT_EQ(GetDataFileSize("/DATA/IN.DAT"), 2);
    std::filesystem::remove_all(outside);
}

TEST_F(DataFileTest, PreloadCacheServesFirstAndKeysNamesAsGiven)
{
    root.Write("UI/A.MNU", "abcde"); // 5 bytes: cached as 8
    FilePreloadCache& cache = GetFilePreloadCache();
    cache.Add("/UI/A.MNU");
    cache.Add("UI/A.MNU"); // same key after the separator: one entry
    int32_t size = 0;
    const uint8_t* data = cache.Find("UI/A.MNU", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(cache.Find("\\UI/A.MNU"), data);
    EXPECT_EQ(cache.Find("ui/a.mnu"), nullptr);  // no case folding
    EXPECT_EQ(cache.Find("UI\\A.MNU"), nullptr); // nor separator folding

    // Served from the cache even after the disk file changed; a whole read
    // gives the file's own size, never the rounded one.
    root.Write("UI/A.MNU", "ABCDE");
    char buf[16] = {};
    EXPECT_EQ(ReadDataFile("UI/A.MNU", buf, 0, 0), 5);
    EXPECT_EQ(std::string(buf), "abcde");
    EXPECT_EQ(ReadDataFile("UI/A.MNU", buf, 3, 2), 2);
    // A range the cached file cannot hold falls through to the packs and disk.
    EXPECT_EQ(ReadDataFile("UI/A.MNU", buf, 4, 4), -1);

    cache.Add("UI/MISSING.MNU");
    EXPECT_EQ(cache.Find("UI/MISSING.MNU"), nullptr);
    root.Write("UI/MISSING.MNU", "late");
    cache.Add("UI/MISSING.MNU"); // the entry exists: no retry
    EXPECT_EQ(cache.Find("UI/MISSING.MNU"), nullptr);

    cache.Clear();
    EXPECT_EQ(cache.Find("UI/A.MNU"), nullptr);
    EXPECT_EQ(ReadDataFile("UI/A.MNU", buf, 0, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "ABCDE");
}

TEST_F(DataFileTest, LayoutPreloadWaitsForItsHook)
{
    root.Write("UI/600_LOADING.MNU", "UIOJ....");
    static int calls;
    static int32_t seenSize;
    calls = 0;
    FilePreloadCache& cache = GetFilePreloadCache();
    cache.AddLayout("UI/600_LOADING.MNU");
    EXPECT_EQ(cache.Find("UI/600_LOADING.MNU"), nullptr); // no layout manager yet: nothing
    cache.SetLayoutHook([](const uint8_t*, int32_t size) {
        ++calls;
        seenSize = size;
    });
    cache.AddLayout("/UI/600_LOADING.MNU");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenSize, 8);
    EXPECT_NE(cache.Find("UI/600_LOADING.MNU"), nullptr);
    cache.SetLayoutHook(nullptr);
}

TEST(DataPaths, Helpers)
{
    char out[32];
    struct
    {
        const char* in;
        const char* out;
    } const textures[] = {
        {"UI/A.GTF", "UI/A.png"}, {"ui/b.gxt", "ui/b.png"}, {"C.GnF", "C.png"},
        {"D.PNG", "D.PNG"},       {"GTF", "png"},           {"XY", "XY"},
    };
    for (const auto& t : textures)
        EXPECT_STREQ(MapTextureExtension(t.in, out, sizeof(out)), t.out) << t.in;

    EXPECT_STREQ(GetSystemSaveName(), "SYSTEM.SAV");
    EXPECT_STREQ(GetGameDataSaveName(7), "GAMEDATA07.SAV");
    EXPECT_STREQ(GetGameDataSaveName(12), "GAMEDATA12.SAV");

    SetDataRoot("/tmp/root");
    EXPECT_STREQ(GetDataRoot(), "/tmp/root/");
    char disk[16];
    EXPECT_TRUE(MakeDiskPath(disk, "//A.DAT", sizeof(disk)));
    EXPECT_STREQ(disk, "/tmp/root/A.DAT");
    EXPECT_FALSE(MakeDiskPath(disk, "LONGER/NAME.DAT", sizeof(disk))); // never past the buffer
    EXPECT_STREQ(disk, "");

    const std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

} // namespace
