// The small tools of the window kit: the animation counters,
// the image cell grid, the file and ini fronts and the bitmap helpers.
#include "app/anim_counter.h"
#include "app/file_io.h"
#include "app/gimage.h"
#include "app/image_grid.h"
#include "engine/core/data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ov::app;
using namespace ov::core;


namespace {

TEST(AnimCounter, LinearRunsStopRepeatAndBounce)
{
    struct Case
    {
        int endMode, bounce;
        std::vector<uint32_t> values;
        bool runningAfter;
    };
    // Ten values (0-9) share a run of 1000, so each Update(100) moves on by one. The tenth update
    // ends the run: end mode 0 stops on 9, end mode 1 starts over at 0 and keeps running.
    const Case cases[] = {
        {0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, false},
        {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, true},
    };
    for (const Case& c : cases) {
        CAnimLinearCounter counter(0, 9, 1000, c.endMode, c.bounce);
        counter.Start(0);
        std::vector<uint32_t> values;
        for (int i = 0; i < 10; ++i) {
            counter.Update(100);
            values.push_back(counter.GetValue());
        }
        EXPECT_EQ(values, c.values) << "end mode " << c.endMode;
        EXPECT_EQ(counter.IsRunning(), c.runningAfter);
    }
    // With bounce the end of the run turns the direction to 1 and holds 9. Another 300 gives 7,
    // and seven more updates complete the 1000 of the way down at 0.
    CAnimLinearCounter bounce(0, 9, 1000, 1, 1);
    bounce.Start(0);
    for (int i = 0; i < 10; ++i)
        bounce.Update(100);
    EXPECT_EQ(bounce.GetValue(), 9u);
    EXPECT_EQ(bounce.GetDirection(), 1);
    bounce.Update(300);
    EXPECT_EQ(bounce.GetValue(), 7u);
    for (int i = 0; i < 7; ++i)
        bounce.Update(100);
    EXPECT_EQ(bounce.GetValue(), 0u);
    EXPECT_EQ(bounce.GetDirection(), 0) << "turns up again at the bottom";
    EXPECT_TRUE(bounce.IsRunning());
}

TEST(AnimCounter, PairTweenLinearDelayedAndDecelerating)
{
    PairTween t;
    EXPECT_FALSE(t.IsRunning());
    // The arguments are the start pair, the target pair, the step count and the delay. After nine
    // of ten steps the pair is -200 + 180 = -20 and 255 * 9 / 10 = 229, cut down from 229.5; the
    // last step sets the target itself and returns false.
    t.Start(-200, 0, 0, 255, 10, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(t.Step()) << i;
    EXPECT_EQ(t.current[0], -20);
    EXPECT_EQ(t.current[1], 229);
    EXPECT_FALSE(t.Step());
    EXPECT_EQ(t.current[0], 0);
    EXPECT_EQ(t.current[1], 255);

    // The three delay steps return true and leave the pair at its start; the fourth is the first
    // to move, by 10 / 2 = 5.
    t.Start(0, 0, 10, 10, 2, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(t.Step());
        EXPECT_EQ(t.current[0], 0);
    }
    EXPECT_TRUE(t.Step());
    EXPECT_EQ(t.current[0], 5);

    PairTween d;
    d.mode = 1;
    d.Start(0, 0, 100, 0, 4, 0); // weights 4, 3, 2, 1 of 10
    std::vector<int> xs;
    while (d.Step())
        xs.push_back(d.current[0]);
    // Step returns false on the very step that lands, so the loop body misses the final value and
    // it is added here.
    xs.push_back(d.current[0]);
    EXPECT_EQ(xs, (std::vector<int>{40, 70, 90, 100}));
}

TEST(ImageGrid, CellsAreCountedInHalfTheImageAndClamped)
{
    GImage img;
    // Half of 256 x 64 is 128 x 32, which holds four columns and one row of 32 x 32 cells. Cell 5
    // lies past the end and is clamped to cell 3, at x = 3 * 32 = 96.
    img.SetSizeForTest(256, 64);
    img.SetCellLayout(32, 32, 0, 0);
    EXPECT_EQ(img.GetColumns(), 4);
    EXPECT_EQ(img.GetRows(), 1);
    int x, y, w, h;
    img.GetCellRect(5, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{96, 0, 32, 32}));

    img.SetSizeForTest(128, 128);
    // The border of 2 lies on both sides of a cell, so cells are 28 + 2 * 2 = 32 apart and cell 1
    // starts at 32 + 2 = 34.
    img.SetCellLayout(28, 28, 2, 2);
    img.GetCellRect(1, &x, &y, &w, &h);
    EXPECT_EQ(x, 34);
    EXPECT_EQ(y, 2);

    // A zero cell size must not lead to a division by zero: there are no columns and the rectangle
    // sits at the origin.
    img.SetCellLayout(0, 0, 0, 0);
    EXPECT_EQ(img.GetColumns(), 0);
    img.GetCellRect(3, &x, &y, &w, &h);
    EXPECT_EQ(x + y, 0);

    // A cell larger than the image still counts as one column and one row.
    img.SetCellLayout(500, 500, 0, 0);
    EXPECT_EQ(img.GetColumns(), 1);
    EXPECT_EQ(img.GetRows(), 1);
}

// A data root of its own with a few files.
struct FileFront : ::testing::Test
{
    std::filesystem::path root;
    std::string oldRoot;
    void SetUp() override
    {
        // The data root is shared by the whole process, so it is kept as a copy and put back in
        // TearDown for the tests that follow.
        oldRoot = GetDataRoot();
        // mkdtemp writes the folder's final name over the X characters, so this must be a writable
        // array.
        char templ[] = "/tmp/ostrevan-app-XXXXXX";
        root = mkdtemp(templ);
        Write("LINES.TXT", "AB\r\nC");
        Write("DIGITS.BIN", "0123456789abcdefghij");
        Write("EMPTY.BIN", "");
        Write("SUB/B.TXT", "b");
        SetDataRoot(root.string().c_str());
    }
    void TearDown() override
    {
        SetDataRoot(oldRoot.c_str());
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories((root / name).parent_path());
        // Binary mode keeps the bytes as given; the line test needs its \r\n and the seek test its
        // exact offsets.
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
};

TEST_F(FileFront, ReadsLinesSeeksAndReportsMissingFiles)
{
    AFileIO f;
    f.SetBaseDir(nullptr);
    EXPECT_EQ(f.Open("MISSING.BIN", 1), -1);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetSize(), -1);
    char buf[32];
    EXPECT_EQ(f.Read(buf, 4), 0);

    f.SetBaseDir(nullptr);
    ASSERT_EQ(f.Open("LINES.TXT", 1), 0);
    // The result is 3 although the buffer holds two letters, so it is not the length of the text.
    // The last line has no line end and gives 1.
    EXPECT_EQ(f.ReadLine(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "AB");
    EXPECT_EQ(f.ReadLine(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "C");

    AFileIO d;
    d.SetBaseDir(nullptr);
    ASSERT_EQ(d.Open("DIGITS.BIN", 1), 0);
    d.SeekEx(10, 0);
    ASSERT_EQ(d.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    // Seeking to the end returns the file length, 20, but the reported position stays at 14, where
    // the read of four bytes from 10 stopped.
    EXPECT_EQ(d.SeekEx(0, 2), 20);
    EXPECT_EQ(d.GetPosition(), 14u);
    // The base folder became the full path: a second name is appended to it.
    EXPECT_EQ(d.Open("SUB/B.TXT", 1), -1);
    EXPECT_STREQ(d.GetPath(), "/DIGITS.BIN");
    EXPECT_THROW(d.Open("DIGITS.BIN", 2), AErr_NotOpenFile);

    EXPECT_TRUE(AFileIO::Exists("DIGITS.BIN"));
    // An empty file counts as not existing.
    EXPECT_FALSE(AFileIO::Exists("EMPTY.BIN"));
    EXPECT_FALSE(AFileIO::Exists("MISSING.BIN"));

    AFileHookRecord rec;
    EXPECT_EQ(AFileIOOpenHook(&rec, "DIGITS.BIN", 1, 0), nullptr) << "only read-only opens";
    ASSERT_NE(AFileIOOpenHook(&rec, "DIGITS.BIN", V_FILE_OP_READONLY, 5), nullptr);
    EXPECT_EQ(rec.offset, 5);
    EXPECT_EQ(AFileIOReadHook(&rec, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "01") << "the hook records the offset; the read starts at 0";
    EXPECT_EQ(AFileIOCloseHook(&rec), 0);
    // The first close empties the record, so closing again fails with -1.
    EXPECT_EQ(AFileIOCloseHook(&rec), -1);

    AIniFile ini("Kerno.ini");
    ini.SetSection("System");
    EXPECT_EQ(ini.GetInt("SoftEmu", 1), 0);
    EXPECT_STREQ(ini.GetPath(), "\\Kerno.ini");
}

TEST(Bitmap, HeadersSizesAndColourSwap)
{
    EXPECT_EQ(GetBitmapImageSize(4, 3, 32), 48);
    // A negative height counts by its absolute value: 4 * 3 * 4 = 48 bytes of pixels plus 14 + 40
    // bytes of headers make 102.
    EXPECT_EQ(GetBitmapFileSize(4, -3, 32), 102);
    uint8_t file[14], info[40];
    ASSERT_TRUE(InitBitmapFileHeader(file, 4, 3, 32));
    ASSERT_TRUE(InitBitmapInfoHeader(info, 4, 3, 32));
    int32_t size, offset, height, image;
    // Copied with memcpy because fields at offsets such as 2 and 10 are not aligned for a 32-bit
    // read.
    std::memcpy(&size, file + 2, 4);
    std::memcpy(&offset, file + 10, 4);
    std::memcpy(&height, info + 8, 4);
    std::memcpy(&image, info + 20, 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(size, 102);
    EXPECT_EQ(offset, 54);
    // A negative height in a bitmap header means that the rows are stored from the top down.
    EXPECT_EQ(height, -3);
    EXPECT_EQ(image, 48);
    // The top byte is cleared as well as red and blue being swapped.
    EXPECT_EQ(SwapRedBlue(0xAA112233u), 0x00332211u);
}

} // namespace
