// Shift-JIS byte classes at the edges of their ranges.
#include <gtest/gtest.h>

#include "engine/core/sjis.h"

using namespace ov::core;

namespace {

TEST(SjisBytes, ByteClassesAtTheirEdges)
{
    struct Case
    {
        uint8_t b;
        bool lead, standardRows, single, dialog;
    };
    // The classes part at a few bytes: 0xF0 and 0xFC are lead bytes outside the standard rows,
    // while dialog takes 0x80, 0xFD and 0xFE, which are no lead bytes, and leaves out 0x9F, which
    // is one. 0xA0 and 0xFF belong to none of the four.
    const Case cases[] = {
        {0x40, false, false, true, false},  {0x7F, false, false, true, false},
        {0x80, false, false, false, true},  {0x81, true, true, false, true},
        {0x9E, true, true, false, true},    {0x9F, true, true, false, false},
        {0xA0, false, false, false, false}, {0xA1, false, false, true, false},
        {0xDF, false, false, true, false},  {0xE0, true, true, false, true},
        {0xEF, true, true, false, true},    {0xF0, true, false, false, true},
        {0xFC, true, false, false, true},   {0xFD, false, false, false, true},
        {0xFE, false, false, false, true},  {0xFF, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The cast to int makes a failure print the byte as a number; a uint8_t would print as a
        // character.
        EXPECT_EQ(ov::core::IsSjisLeadByte(c.b), c.lead) << std::hex << int(c.b);
        EXPECT_EQ(ov::core::IsSjisLeadByteStandardRows(c.b), c.standardRows) << std::hex << int(c.b);
        EXPECT_EQ(ov::core::IsSjisSingleByte(c.b), c.single) << std::hex << int(c.b);
        EXPECT_EQ(ov::core::IsSjisLeadByteDialogCount(c.b), c.dialog) << std::hex << int(c.b);
    }
    // Trail bytes have a hole at 0x7F, so its neighbours 0x7E and 0x80 are tested along with the
    // outer ends.
    for (int b : {0x40, 0x7E, 0x80, 0xFC})
        EXPECT_TRUE(ov::core::IsSjisTrailByte(uint8_t(b))) << b;
    for (int b : {0x00, 0x3F, 0x7F, 0xFD})
        EXPECT_FALSE(ov::core::IsSjisTrailByte(uint8_t(b))) << b;
}

} // namespace
