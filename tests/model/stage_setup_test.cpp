// The stage set-up and the scenario set-up: stage number, rule options,
// pre-game side settings, the chosen side's swap, the map block table and
// the shore pictures of ports.
#include "map_fixtures.h"
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/game_events.h"
#include "model/game_variables.h"
#include "model/hex_map.h"
#include "model/scenario_setup.h"
#include "model/sides_troops.h"
#include "model/troop_record.h"
#include "model/turn_state.h"

#include <gtest/gtest.h>

#include <set>

using namespace ov;
using namespace ov::model;
using namespace ov::model::test;

namespace {

// Campaign variables and settings are process-wide: each test starts and ends clean.
struct StageRoot : MapRoot
{
    StageRoot() { ClearGameVariables(); }
    ~StageRoot() { ClearGameVariables(); }
    bool Load(const MapFile& m)
    {
        Put("T.JQM", WriteMapFile(m, MapForm::File));
        return loader.LoadMap(*doc, "T.JQM");
    }
    void ChooseSide(int c)
    {
        doc->turn().phase().bytes[2340] = uint8_t(c);
        doc->turn().phase().bytes[2341] = 0;
    }
};

// Three sides in play: side 0 and 1 as SmallMap places them, side 2 with
// three troops on row 2, friends with side 1, and a capital on hex 0.
MapFile ThreeSideMap()
{
    MapFile m = SmallMap(6, 4, 2);
    m.sideCount = 3;
    MapSideSetup& S = m.sides[2];
    S = m.sides[1];
    S.bytes[44] = 0x6;
    m.sides[1].bytes[44] = 0x6;
    S.SetUnitCount(3);
    m.units[2] = {m.units[1][0], m.units[1][1], m.units[1][1]};
    for (int i = 0; i < 3; ++i) {
        m.units[2][size_t(i)].bytes[39] = uint8_t(i + 2);
        m.units[2][size_t(i)].bytes[40] = 2;
    }
    m.hexes[0].bytes[0] = 31; // capital of side 2
    m.hexes[0].bytes[1] = 3;
    m.hexes[1].bytes[0] = 31; // capital of side 0
    m.hexes[1].bytes[1] = 1;
    return m;
}

} // namespace

TEST(StageSetup, StageNumberComesFromTheCampaignVariable)
{
    StageRoot r;
    ASSERT_TRUE(r.Load(SmallMap()));
    EXPECT_EQ(r.doc->events().getStageNumber(), 0);
    SetGameVariable("Select_Stage_ID", 7);
    ASSERT_TRUE(r.Load(SmallMap()));
    EXPECT_EQ(r.doc->events().getStageNumber(), 7);
}

TEST(StageSetup, DefaultsSlotOptionsAndTheFirstFlagByte)
{
    StageRoot r;
    KVORDocument& d = *r.doc;
    // The save slot keeps options 1-62: all 5 but 16 and 31, which are 0.
    std::vector<uint8_t> slot(62, 5);
    slot[15] = slot[30] = 0;
    SetSavedSlotOptions(slot);
    ASSERT_TRUE(r.Load(SmallMap()));
    auto& defaults = d.tables().defaultRuleOptions();
    EXPECT_EQ(defaults[17], 1); // option 16 forced on
    EXPECT_EQ(defaults[1], 0);  // option 0 forced off
    EXPECT_EQ(defaults[2], 1);  // option 1: no chosen side
    EXPECT_EQ(d.turn().getRuleOptionRaw(ov::model::kOption4ProductionCount), 5);
    EXPECT_EQ(d.turn().getRuleOptionRaw(ov::model::kOption16DayNight), 0);
    EXPECT_EQ(d.turn().getRuleOptionRaw(ov::model::kOption62CostHighLayers), 5);
    EXPECT_EQ(d.turn().ruleOptions()[64], defaults[64]); // option 63 is past the slot

    // First flag byte: back to the defaults ...
    d.turn().setFirstFlagByte(1);
    ASSERT_TRUE(r.Load(SmallMap()));
    EXPECT_EQ(d.turn().ruleOptions(), defaults);
    // ... except, under marker 200, options 16, 31, 38, 41, 42 and 43.
    defaults[0] = 200;
    ASSERT_TRUE(r.Load(SmallMap()));
    EXPECT_EQ(d.turn().ruleOptions()[0], 200);
    EXPECT_EQ(d.turn().getRuleOptionRaw(ov::model::kOption16DayNight), 0);
    EXPECT_EQ(d.turn().getRuleOptionRaw(ov::model::kOption31Scouting), 0);
    EXPECT_EQ(d.turn().getRuleOptionRaw(ov::model::kOption38Experience), 5);
    EXPECT_EQ(d.turn().getRuleOptionRaw(ov::model::kOption4ProductionCount), 1);
}

TEST(StageSetup, PreGameSideSettingSetsTheUnitCount)
{
    StageRoot r;
    SetPreGameSideSetting(1, {1, 1});
    ASSERT_TRUE(r.Load(SmallMap(6, 4, 3)));
    EXPECT_EQ(r.doc->sides().getSide(1).unitCapacity, 1);
    EXPECT_EQ(r.doc->sides().getTroopCount(1), 1);
    EXPECT_EQ(r.doc->sides().getSide(0).unitCapacity, 3);
    // The story ignores the settings.
    r.doc->turn().setStory(true);
    ASSERT_TRUE(r.Load(SmallMap(6, 4, 3)));
    EXPECT_EQ(r.doc->sides().getSide(1).unitCapacity, 3);
}

TEST(StageSetup, ChosenSideTradesPlacesWithSideZero)
{
    StageRoot plain;
    ASSERT_TRUE(plain.Load(ThreeSideMap()));
    EXPECT_EQ(plain.doc->sides().getTroopCount(0), 2);
    EXPECT_EQ(plain.doc->bases().getBase(0).owner1, 3);
    EXPECT_EQ(plain.doc->sides().getTroop(0, 0).row, 0);
    EXPECT_EQ(plain.doc->sides().getFriendMask(1), 0x6);

    StageRoot r;
    r.ChooseSide(3);
    ASSERT_TRUE(r.Load(ThreeSideMap()));
    KVORDocument& d = *r.doc;
    EXPECT_EQ(d.tables().defaultRuleOptions()[2], 0); // option 1 off with a chosen side
    // Side 0 plays the troops placed for side 2, and side 2 those of side 0.
    ASSERT_EQ(d.sides().getTroopCount(0), 3);
    ASSERT_EQ(d.sides().getTroopCount(2), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.sides().getTroop(0, i).row, 2) << i;
    EXPECT_EQ(d.sides().getTroop(2, 0).row, 0);
    EXPECT_EQ(d.sides().getSide(0).unitCapacity, 3);
    EXPECT_EQ(d.sides().getSide(2).unitCapacity, 2);
    EXPECT_EQ(d.sides().getSideWeaponCapacity(0), 3);
    // The troops stand on the map under their new side code.
    TroopRef ref;
    ASSERT_TRUE(d.getHexTroop(2, 2, d.tables().getWeaponInfo(3801).GetLayer(), ref));
    EXPECT_EQ(ref.side, 0);
    // The capital the file gave to side 2 belongs to side 0, and the reverse.
    EXPECT_EQ(d.bases().getBase(0).owner1, 1);
    EXPECT_EQ(d.bases().getBase(1).owner1, 3);
    // Side 1 was a friend of side 2: now of side 0.
    EXPECT_EQ(d.sides().getFriendMask(1), 0x3);
    EXPECT_EQ(d.sides().getFriendMask(0), 0x3);
    EXPECT_EQ(d.sides().getFriendMask(2), 0x4);
    // Every troop has a skilled weapon record of its own after the move.
    std::set<const void*> records;
    int troops = 0;
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < d.sides().getTroopCount(s); ++i) {
            ASSERT_NE(d.sides().getTroop(s, i).weapon, nullptr);
            records.insert(d.sides().getTroop(s, i).weapon);
            EXPECT_EQ(d.sides().getTroop(s, i).side, s);
            ++troops;
        }
    EXPECT_EQ(int(records.size()), troops);

    // A chosen side word beyond the eight sides changes nothing.
    StageRoot far;
    far.ChooseSide(40);
    ASSERT_TRUE(far.Load(ThreeSideMap()));
    EXPECT_EQ(far.doc->sides().getTroopCount(0), 2);
    // Nor does a side the map leaves out of play: side 0 keeps its troops.
    StageRoot absent;
    absent.ChooseSide(5);
    ASSERT_TRUE(absent.Load(ThreeSideMap()));
    EXPECT_EQ(absent.doc->sides().getTroopCount(0), 2);
    EXPECT_EQ(absent.doc->bases().getBase(0).owner1, 3);
}

// Every side that takes part stands on its hexes, whether a person (1) or
// the computer (2) plays it. (Computer-played troops were left off the map,
// so that nothing could attack them and moves went through them.)
TEST(StageSetup, TroopsOfEverySideTakingPartStandOnTheirHexes)
{
    for (const int play : {1, 2}) {
        SCOPED_TRACE(play);
        StageRoot r;
        MapFile m = SmallMap(6, 4, 2);
        m.sides[1].bytes[43] = uint8_t(play);
        ASSERT_TRUE(r.Load(m));
        KVORDocument& d = *r.doc;
        const int layer = d.tables().getWeaponInfo(3801).GetLayer();
        for (int i = 0; i < 2; ++i) {
            const TroopRecord& t = d.sides().getTroop(1, i);
            TroopRef ref;
            ASSERT_TRUE(d.getHexTroop(t.col, t.row, layer, ref)) << i;
            EXPECT_EQ(ref.side, 1);
            EXPECT_EQ(ref.index, i);
        }
    }
}

TEST(StageSetup, BlockTableSlotsFollowTheDocument)
{
    StageRoot r;
    KVORDocument& d = *r.doc;
    MapBlockTable& t = d.mapBlockTable();
    EXPECT_EQ(t.mapHeader, &d.map().mapHeader());
    EXPECT_EQ(t.Side(3), &d.sides().getSide(3));
    EXPECT_EQ(t.Side(8), nullptr);
    EXPECT_EQ(t.ruleOptions, &d.turn().ruleOptions());
    EXPECT_EQ(t.Record(99), &d.map().mapRecords()[99]);
    EXPECT_EQ(t.Record(100), nullptr);
    EXPECT_EQ(t.TroopCount(3), 0);
    d.sides().setTroopArray(3, 5);
    EXPECT_EQ(t.TroopCount(3), 5);
    EXPECT_EQ(t.Troop(3, 4), &d.sides().getTroop(3, 4));
    EXPECT_EQ(t.Troop(3, 5), nullptr);
    d.sides().setTroopArray(3, 0);
    EXPECT_EQ(t.Troop(3, 0), nullptr);
    ASSERT_TRUE(r.Load(SmallMap()));
    EXPECT_EQ(t.Hex(5), &d.map().getHex(5, 0));
    EXPECT_EQ(t.Hex(24), nullptr);
    EXPECT_EQ(t.baseEntries->size(), size_t(d.bases().getBaseCount()));
    EXPECT_EQ(r.loader.boundTargets(), &t);
    MapStoredTriple triple;
    r.loader.GetStoredTriple(triple);
    ASSERT_NE(triple.hexes, nullptr);
    EXPECT_EQ(triple.hexes->size(), 24u);
    EXPECT_EQ(triple.header->GetWidth(), 6);
    EXPECT_STREQ((*triple.sides)[1].Name(), "red");
    int w = 0, h = 0;
    r.loader.GetMapSize(w, h);
    EXPECT_EQ(w * 10 + h, 64);

    // A load into another document binds that document's table.
    auto other = std::make_unique<KVORDocument>();
    other->initialize();
    ASSERT_TRUE(r.loader.LoadMap(*other, "T.JQM"));
    EXPECT_EQ(r.loader.boundTargets(), &other->mapBlockTable());
    EXPECT_EQ(other->map().mapWidth(), 6);
}

TEST(StageSetup, PortsFaceTheirWater)
{
    auto doc = DemoDocument();
    KVORDocument& d = *doc;
    auto landOfKind = [&](int kind) {
        for (int n = 0; n < d.tables().getLandCount(); ++n)
            if (d.tables().getLandInfo(n).kind == kind)
                return n;
        return -1;
    };
    int plain = landOfKind(LAND_KIND_BASIC), sea = landOfKind(LAND_KIND_SEA),
        port = landOfKind(LAND_KIND_PORT);
    ASSERT_GE(plain, 0);
    ASSERT_GE(sea, 0);
    ASSERT_GE(port, 0);
    const int offset[6] = {1, 1, 0, 2, 2, 3};
    struct Case
    {
        std::vector<int> water;
        int orientation;
    };
    for (const Case& c : {Case{{}, 1}, Case{{0, 1, 2}, 1}, Case{{5, 0}, 5}, Case{{5, 0, 1}, 1},
                          Case{{0, 1, 2, 3, 4, 5}, 2}, Case{{0, 1, 2, 4, 5}, 1}}) {
        d.map().mapHeader().SetSize(5, 5);
        AllocateHexArrays(d);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col)
                d.map().getHex(col, row).land = uint8_t(plain);
        d.map().getHex(2, 2).land = uint8_t(port);
        for (int dir : c.water) {
            HexPos p = d.map().neighbour(2, 2, dir);
            d.map().getHex(p.col, p.row).land = uint8_t(sea);
        }
        ComputeShorePictures(d);
        EXPECT_EQ(d.map().getHex(2, 2).linkTile,
                  d.tables().getLandInfo(port).landValue8 + offset[c.orientation])
            << c.water.size() << " water directions";
        EXPECT_EQ(d.map().getHex(0, 0).linkTile, uint16_t(d.tables().getLandInfo(plain).landValue7));
    }
    // The last case: the sea hex in direction 0 borders plain land to its west
    // and the port to its east, which it does not block.
    HexPos west = d.map().neighbour(2, 2, 0);
    int mask = d.getHexOccupancy(west.col, west.row).seaEdgeMask;
    EXPECT_TRUE(mask & 1);
    EXPECT_FALSE(mask & (1 << 3));
}

TEST(StageSetup, TurnEngineCountsAndCapitalOwners)
{
    StageRoot r;
    ASSERT_TRUE(r.Load(ThreeSideMap()));
    KVORDocument& d = *r.doc;
    d.sides().getTroop(2, 0).flags2 = 0x1;
    d.sides().getTroop(2, 1).flags2 = 0x4 | 0x2;
    d.sides().getTroop(1, 0).flags2 = 0x2;
    d.sides().getTroop(1, 1).flags2 = 0x2;
    d.sides().getTroop(1, 1).presence = 0; // not valid: not counted
    CountTroopKinds(d);
    auto word = [&](size_t at) { return LoadU16(&d.turn().phase().bytes[at]); };
    EXPECT_EQ(word(36 + 2 * 2), 2);
    EXPECT_EQ(word(36 + 2 * 1), 0);
    EXPECT_EQ(word(54 + 2 * 2), d.sides().getTroop(2, 1).memberSlots);
    EXPECT_EQ(word(54 + 2 * 1), d.sides().getTroop(1, 0).memberSlots);
    EXPECT_EQ(word(72 + 2 * 2), 0);

    // Capitals: side 2 and side 0 own one each; bits are only added.
    d.turn().phase().bytes[34] = 0x80;
    FindSpecialSides(d);
    EXPECT_EQ(d.turn().phase().bytes[34], 0x80 | 0x4 | 0x1);
}
