// The HQ map's minimap buffers, the view rectangle's corners and the unit
// table's stepping over a small document (no layout needed).
#include "tactical_windows/hq_map.h"
#include "tactical_windows/info_panel.h"
#include "tactical_windows/land_panel.h"
#include "tactical_windows/thinking_window.h"

#include "app/gimage.h"
#include "app/small_windows.h"
#include "tactical_windows/dialog_support.h"
#include "model/troop_record.h"
#include "tactics/tac_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ov::app;
using namespace ov::tactical_windows;


namespace {

// A corner is pixel times object size over minimap size, plus the translation: 12 * 96 / 48 + 500
// = 524, and 47 gives 94 + 500 = 594. A minimap size of 0 must skip the division.
TEST(HqMapCorners, ScaleToThePictureAndMoveByTheTranslation)
{
    // A 48-pixel minimap in a 96-pixel object at 500: pixel 12 lands on 524.
    EXPECT_EQ(HqMapCorner(12, 96, 48, 500), 524);
    EXPECT_EQ(HqMapCorner(47, 96, 48, 500), 594);
    EXPECT_EQ(HqMapCorner(5, 100, 0, 7), 7); // no minimap: the translation
    // 48 * 36 pixels of 4 bytes are 6912, plus 54 bytes for the two bitmap headers.
    EXPECT_EQ(GetBitmapFileSize(48, 36, 32), 6966);
}

struct HqMapFixture : TacDocFixture
{
};

TEST_F(HqMapFixture, BuffersAlternateAndGrowOnlyWithTheMap)
{
    GWinTacHQMap hq(0, 0, 0, 0);
    EXPECT_EQ(hq.MiniMapWidth(), 16);
    EXPECT_EQ(hq.MiniMapHeight(), 12);
    // Each rebuild draws into the other buffer, first 1 and then 0, so the first two rebuilds
    // allocate one buffer each and later ones reuse them.
    hq.RebuildMiniMap();
    EXPECT_EQ(hq.BufferIndex(), 1);
    EXPECT_EQ(hq.BufferSize(1), size_t(GetBitmapFileSize(16, 12, 32)));
    hq.RebuildMiniMap();
    EXPECT_EQ(hq.BufferIndex(), 0);
    EXPECT_EQ(hq.Allocations(), 2);
    hq.RebuildMiniMap();
    hq.RebuildMiniMap();
    EXPECT_EQ(hq.Allocations(), 2) << "same map: no new buffers";
    // 12 x 10 needs 534 bytes where 16 x 12 took 822, so the old memory is kept. BufferSize
    // reports the bytes in use, not the capacity.
    doc->map().createMap(12, 10);
    hq.RebuildMiniMap();
    EXPECT_EQ(hq.Allocations(), 2) << "a smaller map fits the buffer";
    EXPECT_EQ(hq.BufferSize(hq.BufferIndex()), size_t(GetBitmapFileSize(12, 10, 32)));
    // 20 x 12 needs 1014 bytes, more than the 822 held. Only the buffer being drawn is replaced,
    // so the count rises by one, not two.
    doc->map().createMap(20, 12);
    hq.RebuildMiniMap();
    EXPECT_EQ(hq.Allocations(), 3) << "the map grew";
}

TEST_F(HqMapFixture, ATakenBaseRedrawsTheMinimapOnce)
{
    doc->bases().setBaseCount(1);
    // Owners count from 1: 2 stands for side 1, and the later 1 for side 0.
    doc->bases().getBase(0).owner1 = 2;
    GWinTacHQMap hq(0, 0, 0, 0);
    hq.DrawContents(0);
    // As every rebuild flips the index, a changed index serves as the sign of a redraw.
    const int first = hq.BufferIndex();
    hq.DrawContents(0);
    EXPECT_EQ(hq.BufferIndex(), first) << "nothing changed hands";
    doc->bases().getBase(0).owner1 = 1; // side 0 takes it
    hq.DrawContents(0);
    EXPECT_NE(hq.BufferIndex(), first);
    hq.DrawContents(0);
    // With two buffers, a second redraw would flip the index back to first, so a value that still
    // differs shows there was just one.
    EXPECT_NE(hq.BufferIndex(), first) << "redrawn once";
}

// Lists four troops of side 0, with troop i at column i of row 1. An order key holds the troop
// index in its upper 16 bits.
struct UnitTableFixture : TacDocFixture
{
    void SetUp() override
    {
        TacDocFixture::SetUp();
        for (int i = 0; i < 4; ++i) {
            MakeTroop(0, i, i, 1);
            doc->sides().getTroopOrderList(0).push_back(uint32_t(i) << 16);
        }
        // The table is a member and so is constructed before SetUp has prepared the document; the
        // side is set only once the troops exist.
        table.SetSide(0);
    }
    GWinTacInfopanelUnitTable table{0, 0, 0, 0};
};

TEST_F(UnitTableFixture, SidesClampAndOnlyUsableTroopsAreListed)
{
    // Side numbers outside 0 to 7 are pulled to the nearer end rather than rejected.
    table.SetSide(-3);
    EXPECT_EQ(table.GetSide(), 0);
    table.SetSide(12);
    EXPECT_EQ(table.GetSide(), 7);
    table.SetSide(0);
    // One more key than the side has troops: it is not listed.
    doc->sides().getTroopOrderList(0).push_back(uint32_t(9) << 16);
    table.RebuildTroopList();
    EXPECT_EQ(table.Keys().size(), 4u);
}

TEST_F(UnitTableFixture, StepsWrapAndSkipTroopsThatHaveActed)
{
    table.RebuildTroopList();
    table.SelectPrevious(false);
    EXPECT_EQ(table.GetSelection(), 0) << "nothing selected: the first";
    table.SelectPrevious(false);
    EXPECT_EQ(table.GetSelection(), 3) << "previous from 0: the last";
    table.SelectNext(false);
    EXPECT_EQ(table.GetSelection(), 0);

    // Only troop 2 has not acted: next skips to it, and from it cycles back.
    for (int i : {0, 1, 3})
        doc->sides().getTroop(0, i).flags |= ov::model::TROOP_ACTED;
    // From 0 the search passes 1, which has acted, and stops at 2. From 2 it passes 3, 0 and 1 and
    // comes round to 2 itself.
    table.SelectNext(true);
    EXPECT_EQ(table.GetSelection(), 2);
    table.SelectNext(true);
    EXPECT_EQ(table.GetSelection(), 2);

    doc->sides().getTroop(0, 2).flags |= ov::model::TROOP_ACTED;
    table.SetSelection(-1);
    // The search must end after one round even when no troop qualifies, leaving the selection at
    // -1.
    table.SelectNext(true);
    EXPECT_EQ(table.GetSelection(), -1) << "every troop acted";
}

TEST_F(UnitTableFixture, SelectAtHexActsOnceUntilTheReselectFlag)
{
    table.RebuildTroopList();
    table.SelectTroopAtHex(2, 1);
    EXPECT_EQ(table.GetSelection(), 2);
    // Moves the selection but not the remembered hex, so the next call shows whether a repeated
    // hex is ignored.
    table.SetSelection(0);
    table.SelectTroopAtHex(2, 1);
    EXPECT_EQ(table.GetSelection(), 0) << "same hex again: nothing";
    // The flag lives in the document and works once: the next call selects again despite the
    // unchanged hex and resets it to 0.
    doc->sides().reselectFlag() = 1;
    table.SelectTroopAtHex(2, 1);
    EXPECT_EQ(table.GetSelection(), 2);
    EXPECT_EQ(doc->sides().reselectFlag(), 0);
    int side = -1, index = -1;
    EXPECT_EQ(table.GetSelectedKey(&side, &index), 2);
    EXPECT_EQ(index, 2);
}

TEST(StatePanel, PhaseNamesAndLabels)
{
    EXPECT_STREQ(StatePanelPhaseName(0), "開始");
    EXPECT_STREQ(StatePanelPhaseName(1), "開始");
    EXPECT_STREQ(StatePanelPhaseName(5), "行動");
    // A phase without a name gives an empty string, not null, so callers can draw the result
    // unchecked.
    EXPECT_STREQ(StatePanelPhaseName(8), "");
    GWinString label(54, 24, 0, 0);
    // The number is right-aligned in 5 characters: three spaces, then 42.
    label.DrawNumber(0, 0, 42, 5);
    EXPECT_EQ(label.Text(), "   42");
}

struct LandInfoFixture : TacDocFixture
{
    void SetUp() override
    {
        TacDocFixture::SetUp();
        // The fixture makes the panel directly, so it calls OnCreate itself before the tests look
        // up labels and bars.
        panel.OnCreate();
    }
    GWinTacLandInfo panel{200, 110, 0, 0};
};

TEST_F(LandInfoFixture, RefreshesOnlyOnANewHexAndRiversTakeNoSuffix)
{
    ov::model::HexRecord& hex = doc->map().getHex(3, 2);
    // The hex has both a road and a river, so the label shows which one wins.
    hex.road = 1;
    hex.extraState = uint16_t((1 << 6) | 1); // a deep river
    panel.SetHex(3, 2);
    EXPECT_EQ(panel.RefreshCount(), 1);
    // The refresh depends on the coordinates alone here, so setting the same hex again leaves the
    // count at 1.
    panel.SetHex(3, 2);
    EXPECT_EQ(panel.RefreshCount(), 1) << "same hex: nothing";
    ASSERT_NE(panel.Label(1), nullptr);
    EXPECT_EQ(panel.Label(1)->Text(), tacdlg::Sjis("深河川")) << "no road suffix on a river";
    // Without a base the income line and every bar stay hidden.
    EXPECT_FALSE(panel.Label(2)->IsVisible());
    for (int id = 3; id <= 8; ++id)
        EXPECT_FALSE(panel.Bar(id)->IsVisible()) << "bar " << id;
}

} // namespace
