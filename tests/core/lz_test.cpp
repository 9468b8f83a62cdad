// LZ stream decoding (with its bounds) and encoder round trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lz.h"
#include "support/pack_builder.h"

using namespace ov::core;

namespace {

using Bytes = std::vector<uint8_t>;

int32_t Decode(const Bytes& in, Bytes& out)
{
    return LzDecode(in.data(), in.size(), out.data(), out.size());
}

TEST(LzDecode, HandWrittenStreams)
{
    // Literal 'a', then a match of length 10 at distance 1, then the end token.
    Bytes out(11);
    ASSERT_EQ(Decode({0x20, 0x61, 0xFF, 0x23, 0xFF, 0xFF}, out), 11);
    EXPECT_EQ(out, Bytes(11, 0x61));

    // An end token as the first item: empty output, for every valid window.
    for (uint8_t first : {0x00, 0x40, 0x80}) {
        Bytes none(4, 0xEE);
        EXPECT_EQ(Decode({first, 0xFF, 0xFF}, none), 0) << int(first);
        EXPECT_EQ(none, Bytes(4, 0xEE));
    }

    // Window 4096 (code 10): the offset takes 12 bits, the length 4.
    // "xy" then token length 2+3, distance 2 (offset 4094 = 0xFFE): "xyxyxyx".
    Bytes w4(7);
    ASSERT_EQ(Decode({0xB0, 'x', 'y', 0xFE, 0x3F, 0xFF, 0xFF}, w4), 7);
    EXPECT_EQ(std::string(w4.begin(), w4.end()), "xyxyxyx");
}

TEST(LzDecode, EightItemGroupsAfterTheFirstSix)
{
    // First group: six literals "abcdef"; second flag byte 0xFE: seven
    // literals "ghijklm" and the end token in its last slot.
    Bytes in = {0x3F, 'a', 'b', 'c', 'd', 'e', 'f', 0xFE, 'g', 'h', 'i', 'j', 'k', 'l', 'm', 0xFF, 0xFF};
    Bytes out(13);
    ASSERT_EQ(Decode(in, out), 13);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcdefghijklm");
}

struct BadStream
{
    const char* what;
    Bytes in;
    size_t capacity;
};

TEST(LzDecode, RefusesUnsoundStreams)
{
    const BadStream cases[] = {
        {"empty input", {}, 16},
        {"window code 11", {0xC0, 0xFF, 0xFF}, 16},
        {"window code 11 with more bits", {0xFF, 'a', 'b'}, 16},
        {"no end token", {0x20, 'a'}, 16},
        {"token cut after one byte", {0x20, 'a', 0xFF}, 16},
        {"literal missing", {0x20}, 16},
        {"match before the first byte", {0x00, 0xFF, 0x03, 0xFF, 0xFF}, 16},
        {"match further back than the output", {0x20, 'a', 0xFE, 0x03, 0xFF, 0xFF}, 16},
        {"match past the output", {0x20, 0x61, 0xFF, 0x23, 0xFF, 0xFF}, 10},
        {"literal past the output", {0x30, 'a', 'b', 0xFF, 0xFF}, 1},
        {"next flag byte missing", {0x3F, 'a', 'b', 'c', 'd', 'e', 'f'}, 16},
    };
    for (const BadStream& c : cases) {
        // Room for the bytes allowed, then a guard that must stay untouched.
        Bytes out(c.capacity + 32, 0xEE);
        EXPECT_EQ(LzDecode(c.in.data(), c.in.size(), out.data(), c.capacity), LZ_ERROR) << c.what;
        for (size_t i = c.capacity; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << c.what << ": wrote past the output at " << i;
    }
}

TEST(LzDecode, EveryTruncationOfAValidStreamIsRefused)
{
    const Bytes data = ovtest::TextLike(3000, 3);
    const Bytes stream = LzEncode(data.data(), data.size());
    Bytes out(data.size());
    for (size_t n = 0; n < stream.size(); ++n)
        ASSERT_EQ(LzDecode(stream.data(), n, out.data(), out.size()), LZ_ERROR) << "cut at " << n;
    // And one byte of output too few.
    EXPECT_EQ(LzDecode(stream.data(), stream.size(), out.data(), out.size() - 1), LZ_ERROR);
}

struct RoundTrip
{
    const char* name;
    Bytes data;
};

std::vector<RoundTrip> RoundTrips()
{
    Bytes mixed = ovtest::TextLike(700000, 11);
    const Bytes noise = ovtest::RandomBytes(300000, 12);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    mixed.insert(mixed.end(), 200000, 0); // over 1 MB in all, ending in a long run
    Bytes period3;
    for (int i = 0; i < 10000; ++i)
        period3.push_back(static_cast<uint8_t>("abc"[i % 3]));
    return {
        {"empty", {}},
        {"one byte", {0x42}},
        {"two bytes", {0xFF, 0xFF}},
        {"run of 100000", Bytes(100000, 'x')},
        {"run of 0xFF bytes", Bytes(5000, 0xFF)},
        {"period 3", period3},
        {"text", ovtest::TextLike(50000, 5)},
        {"random", ovtest::RandomBytes(20000, 6)},
        {"over 1 MB mixed", mixed},
    };
}

TEST(LzEncode, RoundTripsInEveryWindow)
{
    for (const RoundTrip& rt : RoundTrips()) {
        for (LzWindow w : {LzWindow::W1024, LzWindow::W2048, LzWindow::W4096, LzWindow::Best}) {
            const Bytes stream = LzEncode(rt.data.data(), rt.data.size(), w);
            // Decode into exactly the unpacked size: the chunked copies must
            // keep to it at the very end.
            Bytes out(rt.data.size());
            ASSERT_EQ(LzDecode(stream.data(), stream.size(), out.data(), out.size()),
                      static_cast<int32_t>(rt.data.size()))
                << rt.name << " window " << int(w);
            ASSERT_EQ(out, rt.data) << rt.name << " window " << int(w);
        }
    }
}

TEST(LzEncode, CompressesRunsAndText)
{
    const Bytes run(100000, 'x');
    EXPECT_LT(LzEncode(run.data(), run.size()).size(), run.size() / 25);
    const Bytes text = ovtest::TextLike(100000, 9);
    EXPECT_LT(LzEncode(text.data(), text.size()).size(), text.size() / 2);
    // Incompressible data grows by at most its flag bytes.
    const Bytes noise = ovtest::RandomBytes(8000, 10);
    EXPECT_LE(LzEncode(noise.data(), noise.size()).size(), noise.size() + noise.size() / 8 + 4);
}

} // namespace
