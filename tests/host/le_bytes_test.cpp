// Plain little-endian loads and stores.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/base/le_bytes.h"

namespace {

// Reads one byte pattern at several widths, then stores the same values and compares all eight
// bytes, so that loads and stores are checked against each other.
TEST(LeBytes, LoadsAndStoresLeastSignificantByteFirst)
{
    const uint8_t b[8] = {0x01, 0x02, 0x03, 0x84, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ov::LoadU16(b), 0x0201);
    EXPECT_EQ(ov::LoadU32(b), 0x84030201u);
    EXPECT_EQ(ov::LoadI32(b + 4), -1);
    // Bytes 0x03, 0x84 give 0x8403, whose top bit makes the signed value negative.
    EXPECT_EQ(ov::LoadI16(b + 2), int16_t(0x8403));
    EXPECT_EQ(ov::LoadLE<uint64_t>(b), 0xFFFFFFFF84030201ull);
    EXPECT_EQ(ov::LoadU32BE(b), 0x01020384u);

    uint8_t out[8] = {};
    // The three stores fill bytes 0 to 3, 4 to 5 and 6 to 7, which together rebuild b.
    ov::StoreU32(out, 0x84030201u);
    ov::StoreU16(out + 4, 0xFFFF);
    ov::StoreLE<int16_t>(out + 6, -1);
    EXPECT_EQ(0, memcmp(out, b, 8));

    ov::StoreF32(out, 1.5f);
    EXPECT_EQ(ov::LoadU32(out), 0x3FC00000u);
    EXPECT_EQ(ov::LoadF32(out), 1.5f);

    enum class Kind : uint16_t
    {
        A = 0x1234
    };
    ov::StoreLE(out, Kind::A);
    EXPECT_EQ(ov::LoadLE<Kind>(out), Kind::A);
    EXPECT_EQ(out[0], 0x34);
}

} // namespace
