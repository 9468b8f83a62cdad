// Hex geometry of the tactical map: hit tests, pixel to hex, distances,
// steps, facing, and the view's size, brightness and mark layers.
#include "model/hex_record.h"
#include "tactics/hex_geometry.h"
#include "tactics/map_view.h"
#include "tactics/tac_shared.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace ov::tactics;

// The probes are offsets from the top left of a hex's box, 32 wide and 24 high. The corners are
// cut off: in column 0 row 17 is inside and row 18 outside, and 18 is also the step from one map
// row to the next.
TEST(HexGeometry, HitTestAtTheCornersOfTheBox)
{
    const struct
    {
        int dx, dy;
        bool in;
    } cases[] = {{16, 0, true},  {0, 0, false},   {31, 6, true},   {0, 12, true}, {31, 23, false},
                 {16, 23, true}, {-1, 12, false}, {32, 12, false}, {0, 17, true}, {0, 18, false}};
    for (const auto& c : cases)
        EXPECT_EQ(HexBoxContains(c.dx, c.dy), c.in) << c.dx << "," << c.dy;
}

TEST(HexGeometry, PixelToHexGivesTheLowerRowInTheOverlap)
{
    GMap map;
    map.SetMapSizeRaw(8, 8);
    int c = -2, r = -2;
    // Row 1 (odd) starts 16 right and 18 down; its top band overlaps row 0's bottom.
    ASSERT_TRUE(map.PixelToHex(32, 18 - 48 + 4, &c, &r));
    // The map's top lies at y -48, so y -26 is 22 down in row 0's box and 4 down in row 1's. Row 1
    // has to win.
    EXPECT_EQ(r, 1);
    ASSERT_TRUE(map.PixelToHex(10, -48 + 10, &c, &r));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
    // A miss returns false and also writes -1 to both outputs, replacing the 0 and 0 left by the
    // hit before.
    EXPECT_FALSE(map.PixelToHex(-100, -100, &c, &r));
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, -1);
}

// Two implementations of the distance have to agree, on all 192 x 192 pairs. ASSERT stops at the
// first mismatch instead of printing thousands.
TEST(HexGeometry, DistanceMatchesTheDocumentOnEveryPairOf16By12)
{
    for (int a = 0; a < 16 * 12; ++a)
        for (int b = 0; b < 16 * 12; ++b) {
            // The index counts along the rows: 35 is column 3, row 2.
            const int c1 = a % 16, r1 = a / 16, c2 = b % 16, r2 = b / 16;
            ASSERT_EQ(HexDistanceOffset(c1, r1, c2, r2), ov::model::HexDistance({c1, r1}, {c2, r2}))
                << c1 << "," << r1 << " to " << c2 << "," << r2;
        }
}

TEST(HexGeometry, StepsReachTheSixNeighbours)
{
    // One even and one odd row, since the column of a diagonal neighbour depends on the row's
    // parity.
    for (int row : {4, 5}) {
        for (int d = 0; d < 6; ++d) {
            const HexPos n = HexStep(5, row, d);
            EXPECT_EQ(HexDistanceOffset(5, row, n.col, n.row), 1) << row << " dir " << d;
            // Distance 1 alone would let two directions share a hex. Six different hexes at
            // distance 1 are all the neighbours there are.
            for (int e = 0; e < d; ++e)
                EXPECT_FALSE(HexStep(5, row, e) == n);
        }
    }
    EXPECT_EQ(HexStep(5, 5, 0), MakeHexPos(6, 4, -1)); // odd row: up-right
    EXPECT_EQ(HexStep(5, 4, 0), MakeHexPos(5, 3, -1)); // even row: up-right
}

TEST(HexGeometry, FacingBySlope)
{
    const HexPos a = MakeHexPos(2, 2, 0);
    // With no offset at all there is no slope to take; the answer is direction 0.
    EXPECT_EQ(DirectionBetween(a, a), 0);
    EXPECT_EQ(DirectionBetween(a, MakeHexPos(4, 2, 0)), 1); // slope 0
    // Opposite ways are three directions apart: 1 and 4 here, 2 and 5 below.
    EXPECT_EQ(DirectionBetween(a, MakeHexPos(0, 2, 0)), 4);
    EXPECT_EQ(DirectionBetween(a, MakeHexPos(2, 4, 0)), 2); // straight down
    EXPECT_EQ(DirectionBetween(a, MakeHexPos(2, 0, 0)), 5);
}

TEST(HexGeometry, SlopeTenIsRightAndElevenTurns)
{
    // The slope s is ten times dy over dx in pixels, with 32 to a column and 18 to a row, cut to a
    // whole number: one column and two rows give 360 / 32 = 11.25, so 11. Up to 10 either way the
    // facing stays level, and from 11 it turns. The rows used are all even, so no half-hex shift
    // enters dx.
    const HexPos o = MakeHexPos(0, 0, 0);
    EXPECT_EQ(DirectionBetween(o, MakeHexPos(9, 16, 0)), 1);                   // dx 288, dy 288: s = 10
    EXPECT_EQ(DirectionBetween(o, MakeHexPos(1, 2, 0)), 2);                    // dx 32, dy 36: s = 11
    EXPECT_EQ(DirectionBetween(MakeHexPos(0, 16, 0), MakeHexPos(9, 0, 0)), 1); // s = -10
    EXPECT_EQ(DirectionBetween(MakeHexPos(0, 2, 0), MakeHexPos(1, 0, 0)), 0);  // s = -11
    EXPECT_EQ(DirectionBetween(MakeHexPos(9, 16, 0), o), 4);                   // leftward s = 10
    EXPECT_EQ(DirectionBetween(MakeHexPos(1, 2, 0), o), 5);                    // leftward s = 11
}

TEST(MapView, SizeBrightnessAndMarks)
{
    GMap map;
    map.SetMapSizeRaw(10, 10);
    map.SetMapSize(129, 10); // ignored
    EXPECT_EQ(map.GetWidth(), 10);
    // Width and height are judged separately: the width 128 is refused and the old 10 stays, while
    // the height 12 from the same call is taken.
    map.SetMapSizeRaw(128, 12);
    EXPECT_EQ(map.GetWidth(), 10);
    EXPECT_EQ(map.GetHeight(), 12);
    map.SetMark(0, 3, 3);
    map.SetViewMode(1);
    // View mode 1 leaves the marked hex at full brightness and dims an unmarked one to 175; mode 2
    // dims it to 79. A hex off the map, such as column 40, counts as unmarked.
    EXPECT_EQ(map.GetHexBrightness(3, 3), 255);
    EXPECT_EQ(map.GetHexBrightness(4, 3), 175);
    map.SetViewMode(2);
    EXPECT_EQ(map.GetHexBrightness(4, 3), 79);
    EXPECT_EQ(map.GetHexBrightness(40, 3), 79);
    map.SetViewMode(0);
    EXPECT_EQ(map.GetHexBrightness(4, 3), 255);
    // Marks outside the grid are ignored, not written past it.
    map.SetMark(2, 128, 0);
    // In rows of 128, column 128 of row 0 would land on column 0 of row 1. The count of 0 for
    // layer 2 below shows that no such stray mark was set.
    map.SetMark(2, -1, 5);
    EXPECT_FALSE(map.HasMark(2, 128, 0));
    EXPECT_EQ(map.SelectLayerMarked(2, false), 0);
    EXPECT_EQ(map.SelectLayerMarked(0, false), 1);
    // One hex is selected from the call before, and it does not count towards this result.
    EXPECT_EQ(map.SelectLayerMarked(2, true), 0);
    // 16384 is 128 x 128, one past the last possible hex. Indexes off either end give the same
    // answer.
    EXPECT_EQ(map.GetSelectedHex(-1), map.GetSelectedHex(16384));
    // Land indexes outside 0-63 have no record.
    EXPECT_EQ(map.GetLandRecord(64), nullptr);
    EXPECT_EQ(map.GetLandRecord(-1), nullptr);
    EXPECT_NE(map.GetLandRecord(63), nullptr);
}

TEST(MapView, CursorFollowsPixelsInsideTheMap)
{
    GMap map;
    map.SetMapSizeRaw(8, 8);
    // With the map's top at -48 this point is 16 across and 8 down in the first hex.
    map.SetCursorAtPixel(16, -40);
    EXPECT_EQ(map.GetCursor().col, 0);
    EXPECT_EQ(map.GetCursor().row, 0);
    map.SetCursor(-1, 3); // nothing
    EXPECT_EQ(map.GetCursor().col, 0);
    // Unlike a negative column, which leaves the cursor where it was, a column past the map's
    // width leaves it at a position that is not valid.
    map.SetCursor(9, 3);
    EXPECT_FALSE(IsValidHexPos(map.GetCursor()));
    EXPECT_FALSE(IsValidHexPos(MakeHexPos(3, -1, 0)));
}

TEST(MapView, MapBlockKeepsItsLayoutAndRefusesBadBlocks)
{
    GMap map;
    map.SetMapSizeRaw(16, 12);
    map.GetCell(3, 2)->land = 5;
    map.GetCell(3, 2)->level = 1;
    // A negative value shows that the cell's fields are saved as signed words.
    map.GetCell(3, 2)->value = -7;
    std::vector<uint8_t> bytes = map.GetMapBlock().Save();
    // 88 bytes of header, 128 x 128 cells of 24 bytes (393216), and a tail of 3712 bytes.
    ASSERT_EQ(bytes.size(), 397016u);
    // Puts a little-endian 32-bit word together byte by byte, so neither alignment nor the host's
    // byte order matters.
    auto word = [&](size_t at) {
        return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    EXPECT_EQ(word(60), 16);
    EXPECT_EQ(word(64), 12);
    // Rows are always 128 cells apart in the block, even though this map is only 16 wide: cell (3,
    // 2) is number 259 and starts at byte 6304.
    const size_t cell = 88 + (2 * 128 + 3) * 24;
    EXPECT_EQ(word(cell), 5);
    EXPECT_EQ(word(cell + 4), 1);
    EXPECT_EQ(word(cell + 8), -7);
    bytes[393304] = 0xAB; // the tail is carried along

    GMap other;
    EXPECT_FALSE(other.SetMapBlock(bytes.data(), bytes.size() - 1, false));
    std::vector<uint8_t> wide = bytes;
    // Byte 60 is the low byte of the width, and 129 is one more than the grid can hold.
    wide[60] = 129;
    EXPECT_FALSE(other.SetMapBlock(wide.data(), wide.size(), false));
    // The refused blocks changed nothing: the map still has no width.
    EXPECT_EQ(other.GetWidth(), 0);
    ASSERT_TRUE(other.SetMapBlock(bytes.data(), bytes.size(), false));
    EXPECT_EQ(other.GetWidth(), 16);
    EXPECT_EQ(other.GetHeight(), 12);
    EXPECT_EQ(other.GetCell(3, 2)->value, -7);
    EXPECT_EQ(other.GetMapBlockTail()[0], 0xAB);
    // Column 128 gives null and not the first cell of the next row.
    EXPECT_EQ(other.GetCell(128, 0), nullptr);

    const std::string path = ::testing::TempDir() + "map_block.bin";
    ASSERT_TRUE(other.SaveMapBlock(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Loading and saving gives back each byte, with the changed byte of the tail among them.
    EXPECT_EQ(saved, bytes);
    std::remove(path.c_str());
    EXPECT_FALSE(other.SaveMapBlock("/nonexistent/dir/block.bin"));
}

TEST(MapView, CellLookupsGoThroughTheKindTables)
{
    // This is a reference to tables that the maps share, so what is filled in here outlasts the
    // test's map. The Reset at the end keeps it from the tests that follow.
    MapKindTables& t = GetMapKindTables();
    t.kinds[0][5 + 2] = 1; // index 2: land record 1, object record 1
    // Land indexes start five entries into the row. The kinds 84 and 129, at indexes 10 and 20,
    // are each other's twins under rotation.
    t.kinds[0][5 + 10] = 84;
    t.kinds[0][5 + 20] = 129;
    t.kinds[0][5 + 30] = 85; // no twin on this map
    t.lands.resize(2);
    t.lands[1].values[4] = 1; // land info 1
    t.lands[1].values[7] = 1; // flagged
    t.lands[1].values[8] = 6; // land kind
    t.landInfos.resize(2);
    // Byte 16 is the low byte of the 32-bit value 4. The flags of the kinds start at byte 120, one
    // byte to a kind.
    t.landInfos[1].bytes[4 * 4] = 77;  // value 4: kind value 0
    t.landInfos[1].bytes[120 + 2] = 1; // kind 2 not admitted
    t.objects.resize(2);
    t.objects[1].values[4] = 1;
    t.objects[1].values[5] = 33;
    t.objectImages.resize(2);
    t.objectImages[1].values[3] = 9;

    GMap map;
    map.SetMapSizeRaw(16, 12);
    map.GetCell(1, 1)->land = 2;
    // The cell's land 2 leads to kind entry 1, so to land record 1, whose value 8 is the 6
    // expected here. The checks below go one table further: value 4 of that record leads to land
    // info 1 with its 77, and value 4 of the object record to image 1 with its 9.
    EXPECT_EQ(map.GetCellLandKind(1, 1), 6);
    EXPECT_EQ(map.GetCellLandKind(0, 0), 0); // zero record
    EXPECT_EQ(map.GetCellKindValue(0, 1, 1), 77);
    EXPECT_FALSE(map.IsCellKindFlagClear(2, 1, 1));
    EXPECT_TRUE(map.IsCellKindFlagClear(0, 1, 1));
    EXPECT_EQ(map.GetCellObjectValue(1, 1), 9);
    EXPECT_EQ(map.GetCellObjectValue(-1, 1), 0);
    EXPECT_EQ(map.GetCellObjectVariant(1, 1), 34); // value 0
    EXPECT_TRUE(map.IsCellLandMatch(1, 1, 5));
    EXPECT_FALSE(map.IsCellLandMatch(0, 0, 5)); // not flagged
    map.SetCellValue(1, 1, 2);
    map.SetCellValue(0, 0, 2); // not flagged: nothing
    EXPECT_TRUE(map.TakeChangedFlag());
    // Cell value 0 gave 34 and value 2 gives 35, so the variant is not simply the object's 33 plus
    // the cell's value.
    EXPECT_EQ(map.GetCellObjectVariant(1, 1), 35);
    EXPECT_EQ(map.GetCell(0, 0)->value, 0);
    EXPECT_EQ(map.SelectByLandKind(6, false), 1);
    EXPECT_EQ(map.SelectByLandMask(2, false), 1);
    EXPECT_EQ(map.SelectByLandMask(1, true), 0);
    EXPECT_EQ(map.GetLandRecord(64), nullptr);
    EXPECT_EQ(map.GetCellLandRecord(0, 128), nullptr);

    EXPECT_EQ(map.MirrorObjectIndex(10), 20);
    EXPECT_EQ(map.MirrorObjectIndex(20), 10);
    EXPECT_EQ(map.MirrorObjectIndex(30), 30);
    map.GetCell(0, 0)->land = 10;
    map.Rotate180();
    // On a 16 by 12 map (c, r) moves to (15 - c, 11 - r), and the land changes to its twin on the
    // way: 10 becomes 20. Land 2 at (1, 1) moves to (14, 10) unchanged.
    EXPECT_EQ(map.GetCell(15, 11)->land, 20);
    EXPECT_EQ(map.GetCell(14, 10)->land, 2);
    EXPECT_TRUE(map.IsRotated());

    // Rise over the two cells below; the last row has none.
    map.GetCell(2, 2)->level = 3;
    map.GetCell(2, 3)->level = 1;
    // The lower of the two cells below decides: 3 - 1 is 2, but the other one is at level 0, so
    // the rise is 3.
    EXPECT_EQ(map.GetCellRise(2, 2), 3);
    map.GetCell(4, 11)->level = 2;
    // Below the last row the ground counts as level -1, so level 2 rises by 3.
    EXPECT_EQ(map.GetCellRise(4, 11), 3);
    t.Reset();
}

TEST(MapView, CellDrawItemsAndMarkSlots)
{
    MapKindTables& t = GetMapKindTables();
    t.kinds[0][5 + 2] = 1; // index 2: object record 1
    t.objects.resize(2);
    // A zero here would point at object image 0, and each cell with land 0 would then draw an
    // object as well as its land.
    t.objects[0].values[4] = -1; // index 0 shows no object
    t.objects[1].values[4] = 1;
    t.objectImages.resize(2);
    t.objectImages[1].values[0] = 3; // offsets and four frames
    t.objectImages[1].values[1] = -8;
    t.objectImages[1].values[2] = 4;

    GMap map;
    map.SetMapSizeRaw(16, 12);
    map.GetCell(5, 4)->land = 2;
    MapViewItem items[MAP_VIEW_ITEMS_MAX];
    int x, y;
    map.HexToPixel(0, 0, 0, &x, &y);
    ASSERT_EQ(map.BuildCellDrawItems(0, 0, items), 1);
    EXPECT_EQ(items[0].kind, 0);
    EXPECT_EQ(items[0].x, x);
    EXPECT_EQ(items[0].y, y);
    EXPECT_EQ(items[0].colour, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    // A hex off the map and a null output array both give no items.
    EXPECT_EQ(map.BuildCellDrawItems(16, 0, items), 0);
    EXPECT_EQ(map.BuildCellDrawItems(0, 0, nullptr), 0);

    // The object at its offsets on its animation frame; the cursor's two
    // parts above and below, the front one sorting with the next row; the
    // colour shaded by the hex's brightness in view mode 1.
    const bool animation = GetMapAnimationSwitch();
    // The switch outlives the map, so its old state is kept and put back at the end of the test.
    SetMapAnimationSwitch(true);
    // The frame moves on once in 8 calls, so 40 calls make 5 steps. With four frames in the image
    // that wraps round to frame 1.
    for (int i = 0; i < 8 * 5; ++i)
        map.AdvanceAnimation(0);
    map.SetCursorVisible(true);
    map.SetCursor(5, 4);
    map.SetViewMode(1);
    map.HexToPixel(5, 4, 0, &x, &y);
    // The land, the object and the two parts of the cursor, in that order.
    ASSERT_EQ(map.BuildCellDrawItems(5, 4, items), 4);
    EXPECT_EQ(items[1].kind, 6);
    EXPECT_EQ(items[1].x, x + 3);
    EXPECT_EQ(items[1].y, y - 8);
    EXPECT_EQ(items[1].picture, 1);
    EXPECT_EQ(items[1].frame, 5 % 4);
    EXPECT_EQ(items[2].kind, 14);
    EXPECT_EQ(items[2].y, y - 15);
    EXPECT_EQ(items[2].row, 4);
    EXPECT_EQ(items[3].y, y + 15);
    EXPECT_EQ(items[3].row, 5);
    // Hex (5, 4) carries no mark, so view mode 1 shades it to 175; the alpha stays at 255.
    EXPECT_EQ(items[3].colour, (std::array<uint8_t, 4>{175, 175, 175, 255}));
    EXPECT_EQ(map.BuildCellDrawItems(5, 5, items), 1); // the cursor is elsewhere

    // Empty mark slots: no kinds, no objects, nothing selected.
    GMapObject mark;
    EXPECT_FALSE(map.IsMarkKind1(5, 4));
    EXPECT_EQ(map.GetMarkObject(0, 5, 4), nullptr);
    EXPECT_EQ(map.SelectByMarkObject(0, false), 0);
    MapMarkSlot slot;
    slot.kind = 3;
    slot.objects[0] = &mark;
    // The slot is looked up by the cell's land index. Cell (5, 4) holds land 2 and so finds this
    // slot, while (0, 0) with land 0 does not.
    map.SetMarkSlot(2, slot);
    map.SetMarkSlot(100, slot); // ignored
    EXPECT_EQ(map.GetMarkSlot(100), nullptr);
    EXPECT_EQ(map.GetMarkSlot(-1), nullptr);
    EXPECT_TRUE(map.IsMarkKind3(5, 4));
    EXPECT_FALSE(map.IsMarkKind1(5, 4));
    EXPECT_FALSE(map.IsMarkKind3(0, 0));
    EXPECT_FALSE(map.IsMarkKind3(5, 128));
    EXPECT_EQ(map.GetMarkObject(0, 5, 4), &mark);
    EXPECT_EQ(map.GetMarkObject(1, 5, 4), nullptr);
    EXPECT_EQ(map.GetMarkObject(3, 5, 4), nullptr);
    EXPECT_EQ(map.SelectByMarkObject(0, false), 1);
    EXPECT_EQ(map.GetSelectedHex(0).col, 5);
    EXPECT_EQ(map.SelectByMarkObject(0, true), 1);
    EXPECT_EQ(map.SelectByMarkObject(1, true), 0);
    SetMapAnimationSwitch(animation);
    t.Reset();
}
