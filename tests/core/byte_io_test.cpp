// Bounded byte reads, the front-to-back reader and record layouts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/byte_io.h"

using namespace ov::core;

namespace {

TEST(ByteSpan, ReadsOnlyWhatIsThere)
{
    const std::vector<uint8_t> bytes = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    const ov::core::ByteSpan span(bytes);
    struct Case
    {
        size_t offset;
        bool u32Ok;
        bool u16Ok;
    };
    // Six bytes hold a uint32_t up to offset 2 and a uint16_t up to offset 4. The SIZE_MAX rows
    // guard the bounds check against wrapping: SIZE_MAX - 1 + 4 comes out as 2, which a test of
    // offset + width against the size would accept.
    const Case cases[] = {
        {0, true, true},   {2, true, true},   {3, false, true},         {4, false, true},
        {5, false, false}, {6, false, false}, {SIZE_MAX, false, false}, {SIZE_MAX - 1, false, false},
    };
    for (const Case& c : cases) {
        uint32_t v32 = 7;
        uint16_t v16 = 7;
        EXPECT_EQ(span.get(c.offset, v32), c.u32Ok) << c.offset;
        EXPECT_EQ(span.get(c.offset, v16), c.u16Ok) << c.offset;
        if (!c.u32Ok) {
            EXPECT_EQ(v32, 7u) << "untouched on failure";
        }
    }
    uint32_t v = 0;
    ASSERT_TRUE(span.get(2, v));
    // Lowest byte first: 0x30 at offset 2 becomes the low byte.
    EXPECT_EQ(v, 0x60504030u);
    EXPECT_NE(span.at(6, 0), nullptr); // an empty read at the end is fine
    EXPECT_EQ(span.at(7, 0), nullptr);
    EXPECT_EQ(span.sub(4, 2).size(), 2u);
    // Only byte 5 is left of the two asked for; the result is empty, not cut to one byte.
    EXPECT_EQ(span.sub(5, 2).size(), 0u);
}

TEST(ByteReader, FailsAtTheEndAndStaysPut)
{
    const uint8_t bytes[] = {1, 0, 2, 0, 0, 0, 9};
    ov::core::ByteReader r(bytes, sizeof bytes);
    uint16_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(r.read(a));
    ASSERT_TRUE(r.read(b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2u);
    EXPECT_FALSE(r.read(a)); // one byte left
    EXPECT_EQ(r.pos(), 6u);
    // The failed read sets the flag but does not block the reader: take(1) below still hands out
    // the last byte.
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.left(), 1u);
    EXPECT_EQ(*r.take(1), 9);
    EXPECT_FALSE(r.seek(8));
}

struct Record
{
    uint16_t id = 0;
    int32_t value = 0;
    std::array<int16_t, 2> pair{};
    std::array<char, 3> name{};
};

// Offsets stand once for both directions, since Io is either the writer or the reader. pointer(2)
// covers bytes 2 to 5, which have no member in Record; the last field ends at 14 + 3 = 17, the
// buffer size used below.
template <class Io, class R> void Layout(Io& io, R& r)
{
    io.num(0, r.id);
    io.pointer(2);
    io.num(6, r.value);
    io.num(10, r.pair);
    io.bytes(14, r.name);
}

TEST(Layout, WritesAndReadsTheSameListing)
{
    Record in;
    in.id = 0xBEEF;
    in.value = -2;
    in.pair = {-1, 0x1234};
    in.name = {'A', 'B', 'C'};
    // The 0xEE fill proves that the writer itself zeroes the pointer's four bytes instead of
    // skipping them.
    std::vector<uint8_t> bytes(17, 0xEE);
    ov::core::LayoutWriter w{bytes.data()};
    Layout(w, in);
    const std::vector<uint8_t> expected = {0xEF, 0xBE, 0,    0,    0,    0,   0xFE, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0x34, 0x12, 'A', 'B',  'C'};
    EXPECT_EQ(bytes, expected);
    Record out;
    ov::core::LayoutReader rd{bytes.data()};
    Layout(rd, out);
    EXPECT_EQ(out.id, in.id);
    EXPECT_EQ(out.value, in.value);
    EXPECT_EQ(out.pair, in.pair);
    EXPECT_EQ(out.name, in.name);

    std::vector<uint8_t> appended;
    ov::core::AppendLE<uint16_t>(appended, 0xBEEF);
    ov::core::AppendLE<uint32_t>(appended, 0);
    EXPECT_EQ(appended, std::vector<uint8_t>(expected.begin(), expected.begin() + 6));
}

} // namespace
