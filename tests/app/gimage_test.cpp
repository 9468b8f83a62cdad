// Images by extension, the named image slots with their counts and listener,
// and the PNG-into-texture load, on the recording draw device.
#include "app/gimage.h"

#include "engine/core/data_file.h"
#include "engine/gfx/draw_surface.h"
#include "gfx/draw_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ov::app;
using namespace ov::core;
using namespace ov::host;


namespace {

class Counter : public ImageLoadListener
{
public:
    // The two counts are equal only when as many loads were closed as were announced.
    void OnImageLoad(bool starting) override { (starting ? started : ended)++; }
    int started = 0, ended = 0;
};

struct Images : ::testing::Test
{
    DrawDeviceScope scope{HostD3DBackend::Recording};
    std::filesystem::path root;
    std::string oldRoot;
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok);
        // The data root is shared by the whole process, so the old one is kept for TearDown to put
        // back.
        oldRoot = GetDataRoot();
        // mkdtemp replaces the X's in place, so the template must be a writable array.
        char templ[] = "/tmp/ostrevan-img-XXXXXX";
        root = mkdtemp(templ);
        Write("UI/X.PNG", MakePng(32, 16, 255, 0, 0, 255));
        Write("UI/A.PNG", MakePng(8, 8, 0, 255, 0, 255));
        Write("UI/B.PNG", MakePng(8, 8, 0, 0, 255, 255));
        // Right extension but no PNG signature: reading works, decoding fails.
        Write("UI/NOTPNG.PNG", std::vector<uint8_t>(40, 7));
        SetDataRoot(root.string().c_str());
    }
    void TearDown() override
    {
        SetDataRoot(oldRoot.c_str());
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(Images, LoadChoosesTheLoaderByExtension)
{
    GImage img;
    EXPECT_NE(img.Load("UI/X.PNG"), 0);
    ASSERT_NE(img.GetTexture(), nullptr);
    EXPECT_EQ(img.GetWidth(), 32);
    EXPECT_EQ(img.GetHeight(), 16);
    // A failed load also drops the picture held before it, here the 32 x 16 one.
    EXPECT_EQ(img.Load("UI/X.BMP"), 0);
    EXPECT_EQ(img.GetTexture(), nullptr);
    EXPECT_EQ(img.Load("UI/MISSING.PNG"), 0);
    EXPECT_EQ(img.GetTexture(), nullptr);
}

TEST_F(Images, LoadPngIntoDecodesTheBytesReadIntoATexture)
{
    GImage img;
    EXPECT_GT(img.LoadPngInto("UI/X.PNG", 1 << 16), 0);
    ASSERT_NE(img.GetTexture(), nullptr);
    EXPECT_EQ(img.GetWidth(), 32);
    // The answer tells that bytes were read, not that they became a picture; a caller has to check
    // GetTexture as well.
    EXPECT_GT(img.LoadPngInto("UI/NOTPNG.PNG", 1 << 16), 0);
    EXPECT_EQ(img.GetTexture(), nullptr) << "bytes that are not a picture leave no texture";
    EXPECT_EQ(img.LoadPngInto("UI/X.QVA", 100), 0);
}

TEST_F(Images, SlotsAreSharedByNameCountedAndFreed)
{
    GImageMgrEx mgr(3, 0);
    Counter listener;
    mgr.SetListener(&listener);
    EXPECT_EQ(mgr.Request("UI/A.PNG"), 0);
    EXPECT_EQ(mgr.Register("B", nullptr), 1);
    EXPECT_EQ(mgr.Request("UI/B.PNG"), 2);
    mgr.Release(1); // slots: A, free, B
    EXPECT_EQ(mgr.FindSlot("UI/B.PNG"), 2);
    // For an unknown name FindSlot answers a free slot, here the hole left by "B", so a result of
    // 0 or more does not mean the name is present. FindLoaded answers -1 instead.
    EXPECT_EQ(mgr.FindSlot("C"), 1);
    EXPECT_EQ(mgr.FindSlot(""), -1);
    EXPECT_EQ(mgr.FindLoaded("C"), -1);

    EXPECT_EQ(mgr.Request("UI/A.PNG"), 0);
    EXPECT_EQ(mgr.GetCount(0), 2);
    // The two loads are A.PNG and B.PNG; registering "B" with null and asking for A.PNG a second
    // time start none.
    EXPECT_EQ(listener.started, 2) << "one load per name";
    EXPECT_EQ(listener.ended, 2);
    ASSERT_NE(mgr.GetImage(0), nullptr);
    mgr.Release(0);
    EXPECT_NE(mgr.GetImage(0), nullptr) << "the first release keeps it loaded";
    mgr.Release(0);
    EXPECT_EQ(mgr.GetImage(0), nullptr);
    EXPECT_STREQ(mgr.GetName(0), "");

    mgr.ResetRef(2);
    mgr.Release(2); // count 0: freed, not kept at -1
    EXPECT_EQ(mgr.GetCount(2), 0);
    EXPECT_STREQ(mgr.GetName(2), "");

    // All three slots are free again here. A name whose file is missing still takes a slot, so
    // this one, C1 and C2 fill the table.
    EXPECT_EQ(mgr.Request("UI/MISSING.PNG"), 0) << "a missing file keeps the slot named";
    EXPECT_EQ(mgr.GetImage(0), nullptr);
    EXPECT_EQ(mgr.Request("C1"), 1);
    EXPECT_EQ(mgr.Request("C2"), 2);
    EXPECT_EQ(mgr.Request("C3"), -1) << "full table";
}

TEST(ImageSlots, NamesOfSixtyFourBytesOrMoreAreRefused)
{
    GImageMgrEx mgr(2, 0);
    EXPECT_EQ(mgr.Register(std::string(64, 'n').c_str(), nullptr), -1);
    EXPECT_EQ(mgr.Request(std::string(200, 'n').c_str()), -1);
    // 63 bytes plus the terminator make 64, the longest name that fits. It gets slot 0, so the two
    // refused names took no slot.
    EXPECT_EQ(mgr.Register(std::string(63, 'n').c_str(), nullptr), 0);
}

} // namespace
