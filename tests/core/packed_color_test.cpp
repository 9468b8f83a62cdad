/*
 * Checks that a packed colour lies in memory as red, green, blue, alpha, and that CVRect::Set
 * returns the rectangle.
 */
#include "engine/core/cv_rect.h"
#include "engine/core/packed_color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ov::core;

namespace {

TEST(PackedColor, ChannelOrder)
{
    PackedColor c = PackedColor::FromARGB(0x80FF4020u);
    uint8_t bytes[4];
    std::memcpy(bytes, &c, 4);
    // Red FF is 255, green 40 is 64, blue 20 is 32, alpha 80 is 128.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{255, 64, 32, 128}));
    EXPECT_EQ(c.ToARGB(), 0x80FF4020u);
    PackedColor d(255, 1, 2, 3);
    std::memcpy(bytes, &d, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 255}));
    CVRect r;
    EXPECT_EQ(r.Set(1, 2, 3, 4).bottom, 4);
}

} // namespace
