// The map loader's file reader: each reader keeps its own read position, a
// read at the end gives nothing and leaves the position, and the two seek
// modes.
#include "model/map_file_reader.h"

#include "model/data_access.h"
#include "model/map_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::model::test;

namespace ov::model {
namespace {

TEST(MapFileReader, TwoReadersKeepTheirOwnPositions)
{
    SetModelDataRoot(DemoDataRoot());
    MapFileReader loading, preview;
    ASSERT_TRUE(loading.Exists("Map/MAP6.JQM"));
    EXPECT_FALSE(loading.Exists("Map/NO_SUCH.JQM"));
    ASSERT_TRUE(loading.Open("Map/MAP6.JQM"));
    ASSERT_TRUE(preview.Open("Map/MAP6.JQM"));
    uint8_t a[16] = {}, b[4] = {};
    EXPECT_EQ(loading.Read(a, 16), 16);
    EXPECT_EQ(preview.Read(b, 4), 4);
    EXPECT_EQ(loading.Position(), 16u);
    EXPECT_EQ(preview.Position(), 4u);
    EXPECT_EQ(0, std::memcmp(a, b, 4)); // both began at the file's start

    const int64_t size = loading.Size();
    loading.Seek(size - 2, 0);
    EXPECT_EQ(loading.Read(a, 16), 2);
    EXPECT_EQ(loading.Read(a, 16), 0);
    EXPECT_EQ(loading.Position(), uint64_t(size));
    loading.Seek(-6, 1);
    EXPECT_EQ(loading.Position(), uint64_t(size - 6));
    loading.Seek(10, 1); // past the end: reads give nothing, the position stays
    EXPECT_EQ(loading.Read(a, 1), 0);
    EXPECT_EQ(loading.Position(), uint64_t(size + 4));

    EXPECT_FALSE(preview.Open("Map/NO_SUCH.JQM"));
    EXPECT_FALSE(preview.IsOpen());
    EXPECT_EQ(preview.Read(b, 4), 0);
}

} // namespace
} // namespace ov::model
