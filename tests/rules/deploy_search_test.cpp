// The deployment search (where a reinforcement comes onto the map) and the
// supply point search (where a troop can be served).
#include "rules/search/deploy_search.h"
#include "rules/search/optimize_proc.h"
#include "rules/turn/reinforcements.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using ov::model::BaseRecord;

class DeploySearch : public test::RulesWorld
{
protected:
    BaseRecord& MakeBase(int col, int row, int land, int owner1)
    {
        int n = doc().bases().getBaseCount();
        doc().bases().setBaseCount(n + 1);
        BaseRecord& b = doc().bases().getBase(n);
        b = BaseRecord();
        b.land = uint8_t(land);
        b.owner1 = uint8_t(owner1);
        b.stateFlags = 1; // on its owner's supply line
        b.col = uint8_t(col), b.row = uint8_t(row);
        doc().getHexOccupancy(col, row).base1 = uint16_t(n + 1);
        return b;
    }
    // Runs the search for troop (side, index); (-1, -1) when nothing qualifies.
    HexPositionEntry Deploy(int side, int index, bool baseMode = false)
    {
        KVORHexRangeReinforceDeploy search(doc(), side, index);
        search.setBaseMode(baseMode);
        const auto& t = doc().sides().getTroop(side, index);
        search.run(t.col, t.row, kDeployRadius);
        if (search.getPositionList().IsEmpty())
            return {-1, -1, 0, 0};
        EXPECT_EQ(search.getPositionList().Count(), 1);
        return search.getPositionList().At(0);
    }
    // A troop stored away from the map (not on its hex).
    ov::model::TroopRecord& Absent(int side, int index, int col, int row)
    {
        auto& t = Put(side, index, col, row);
        doc().setHexTroop(col, row, gun.GetLayer(), 0, 0);
        t.presence = 2;
        return t;
    }
};

TEST_F(DeploySearch, TheArrivalHexComesFirstThenTheNearestFreeHex)
{
    Absent(0, 0, 3, 3);
    auto e = Deploy(0, 0);
    EXPECT_EQ(e.col, 3);
    EXPECT_EQ(e.row, 3);
    EXPECT_EQ(e.key, 0);

    Put(1, 0, 3, 3); // someone stands there now
    e = Deploy(0, 0);
    EXPECT_EQ(HexGridDistance(e.row, e.col, 3, 3), 1);
}

TEST_F(DeploySearch, HexOwnersAndBridgeHeadsDecide)
{
    auto& t = Absent(0, 0, 3, 3);
    // Every hex but the arrival hex belongs to side 1, the arrival hex to side 2.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            doc().map().getHex(c, r).owner1 = 2;
    doc().map().getHex(3, 3).owner1 = 3;
    Put(2, 0, 3, 3);
    EXPECT_EQ(Deploy(0, 0).col, -1);
    // A hex of the arrival hex's owner is open.
    doc().map().getHex(5, 5).owner1 = 3;
    auto e = Deploy(0, 0);
    EXPECT_EQ(e.col, 5);
    EXPECT_EQ(e.row, 5);

    // A ground troop never lands on a destroyed or hostile bridge head base.
    doc().map().getHex(5, 5).owner1 = 0;
    BaseRecord& b = MakeBase(5, 5, 49, 0);
    b.destroyed = 1;
    EXPECT_EQ(Deploy(0, 0).col, -1);
    b.destroyed = 0;
    b.owner1 = 2; // side 1, not friendly
    EXPECT_EQ(Deploy(0, 0).col, -1);
    Ally(0, 1);
    EXPECT_EQ(Deploy(0, 0).col, 5);
    (void)t;
}

TEST_F(DeploySearch, ReinforcementsTakeTheSearchedHex)
{
    doc().turn().phase().SetTurn(2);
    auto& t = Absent(0, 0, 3, 3);
    Put(1, 0, 3, 3);
    ReinforcementHooks hooks;
    hooks.findPlace = [&](int s, int i, ReinforcementPlace& out) {
        return FindDeployPlace(doc(), s, i, out);
    };
    EXPECT_EQ(ArriveReinforcements(doc(), 0, hooks), 1);
    EXPECT_EQ(t.presence, 1);
    EXPECT_EQ(HexGridDistance(t.row, t.col, 3, 3), 1);
    ov::model::TroopRef r;
    ASSERT_TRUE(doc().getHexTroop(t.col, t.row, gun.GetLayer(), r));
    EXPECT_EQ(r.side, 0);
}

TEST_F(DeploySearch, SupplySearchFindsNothingOrTheNearestBase)
{
    Put(0, 0, 1, 1);
    const int layer = gun.GetMoveClass();
    auto search = [&](int& col, int& row, int& kind) {
        KVOROptimizeProc map(doc(), 0, 0);
        map.setMoveLimit(50);
        map.buildMaps();
        map.markStopHexes(false);
        KVORHexRangefromSupplyMap s(doc(), 0, 0, map, 1000, layer);
        s.setNeighbourMode(false);
        s.run(1, 1, 6);
        int supplier = 0;
        s.getResult(col, row, kind, supplier);
    };
    int col = 0, row = 0, kind = 0;
    search(col, row, kind);
    EXPECT_EQ(col, -1);

    MakeBase(4, 1, 31, 1);
    MakeBase(2, 1, 31, 1);
    ASSERT_TRUE(doc().baseCanSupplyLayer(1, 0, layer));
    search(col, row, kind);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(kind, KVORHexRangefromSupplyMap::BASE);
}

// With rule option 2 at 1, production needs the side's capital or a
// headquarters troop within 8 rings of the hex.
TEST_F(DeploySearch, ProductionNeedsACentreNearWithOption2)
{
    int land = -1;
    for (int l = 0; l < 64 && land < 0; ++l)
        if ((doc().tables().getLandInfo(l).layerMask[1] & 0x08) && LandKind(doc(), l) != 12)
            land = l;
    ASSERT_GE(land, 0);
    doc().map().getHex(1, 1).land = uint8_t(land);
    BaseRecord& b = MakeBase(1, 1, land, 1);
    (void)b;
    const int open = doc().getPlaceableLayerMask(1, 1, 0, true);
    ASSERT_NE(open, 0);
    doc().turn().setRuleOption(kOption2ProductionDistance, 1);
    EXPECT_EQ(doc().getPlaceableLayerMask(1, 1, 0, true), 0);
    ov::model::WeaponInfoAddSkill_t hq = gun;
    hq.unitType = 34;
    hq.layer = 0;         // a ground layer seen without the all-layers option
    Put(0, 0, 6, 5, &hq); // within 8 rings
    EXPECT_EQ(doc().getPlaceableLayerMask(1, 1, 0, true), open);
    doc().turn().setRuleOption(kOption2ProductionDistance, 0);
}

} // namespace
} // namespace ov::rules
