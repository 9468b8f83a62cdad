/*
 * Pins the exact numbers returned for map pictures: the land a hex shows, link pictures, bridge
 * ground and mini-map colours. The tests pass fixed values to free functions, so they need no
 * document, no data files and no order among themselves.
 */
#include "model/map_pictures.h"

#include <gtest/gtest.h>

using namespace ov::model;

namespace {

TEST(MapPictures, EffectiveLandFollowsTheLinkState)
{
    struct Case
    {
        int mask;
        int state;
        int land;
    };
    const Case cases[] = {{0, 1, 7}, {3, 1, 15}, {3, 2, 26}, {3, 0, 14}, {3, 15, 14}};
    for (const Case& c : cases) {
        HexRecord hex;
        hex.land = 7;
        // The mask takes the low bits and the state starts at bit 6, so mask 3 with state 1 is 3 |
        // 64 = 67.
        hex.extraState = static_cast<uint16_t>(c.mask | (c.state << 6));
        EXPECT_EQ(EffectiveLand(hex), c.land) << c.mask << " " << c.state;
    }
}

TEST(MapPictures, PreviewLandFromSignedExtraByte)
{
    EXPECT_EQ(PreviewLand(9, 0), 9);
    // 64 and 63, then -64 and -65, straddle the two limits, so an off-by-one in either comparison
    // fails here.
    EXPECT_EQ(PreviewLand(9, 64), 15);
    EXPECT_EQ(PreviewLand(9, 63), 14);
    EXPECT_EQ(PreviewLand(9, -64), 14);
    EXPECT_EQ(PreviewLand(9, -65), 26);
}

TEST(MapPictures, LinkPictureNumbers)
{
    EXPECT_EQ(LinkPicture(5, 1), 135);
    EXPECT_EQ(LinkPicture(5, 0), 70);
    EXPECT_EQ(LinkPicture(0, 1), -1);
}

TEST(MapPictures, BridgeGroundFromItsNeighbours)
{
    struct Case
    {
        int s5, s6, c16, land;
    };
    const Case cases[] = {
        {1, 2, 0, 30}, // two sea, one shallows
        {2, 1, 0, 28}, // two shallows, one sea
        {1, 1, 0, 28}, // one of each
        {0, 1, 2, 16}, // one water neighbour, two land-16 neighbours
        {0, 0, 1, 1},  // neither
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BridgeGroundLand(c.s5, c.s6, c.c16), c.land) << c.s5 << c.s6 << c.c16;
    }
}

TEST(MapPictures, MiniMapColours)
{
    EXPECT_EQ(MiniMapSideColour(0), 0xFFFF5000u);
    EXPECT_EQ(MiniMapSideColour(7), 0xFFF078FFu);
    EXPECT_EQ(MiniMapSideColour(-1), 0xFFE8E8E8u); // no owner: the last colour
    EXPECT_EQ(MiniMapSideColour(8), 0xFFE8E8E8u);
    EXPECT_EQ(MiniMapLandColour(0), 0xFF5C5E5Du);
    EXPECT_EQ(MiniMapLandColour(32), 0xFFB0B0B0u);
    EXPECT_EQ(MiniMapLandColour(33), 0xFF5C5D5Du);
    EXPECT_EQ(MiniMapLandColour(65), 0xFFABABABu);
    EXPECT_FALSE(MiniMapLandColour(66).has_value());
    EXPECT_FALSE(MiniMapLandColour(-1).has_value());
    // The outer colour bytes change places and the top byte is cleared.
    EXPECT_EQ(MiniMapPixel(0xFF123456u), 0x00563412u);
}

} // namespace
