// The sea war through the whole think table on a small island world: an empty
// landing ship in port that has chosen an island stays for its riders instead
// of being sent into another port by a later row.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours_transport.h"
#include "ai/strategic_analysis.h"
#include "ai/think_driver.h"
#include "ai/transport_searches.h"
#include "model/game_document.h"
#include "rules/turn/troop_service.h"

#include <gtest/gtest.h>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

class SeaWorld : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        doc().turn().phase().SetTurn(3);
        // Home island west of column 6, open sea to column 13, a beach on
        // column 14 and a second island beyond it, whose harbour at (14, 3)
        // is the one hex there a ship may stay on.
        Map(20, 8);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 20; ++c)
                doc().map().getHex(c, r).land = uint8_t(c < 6 || c > 14 ? 60 : c == 14 ? 52 : 98);
        doc().map().getHex(14, 3).land = 41;
        // Our capital and two ports of ours; an unowned town to take over the sea.
        const int bases[][4] = {{2, 4, 1, 31}, {6, 1, 1, 41}, {6, 6, 1, 41}, {17, 4, 0, 33}};
        doc().bases().setBaseCount(4);
        for (int i = 0; i < 4; ++i) {
            BaseRecord& b = doc().bases().getBase(i);
            b = BaseRecord();
            b.col = bases[i][0], b.row = bases[i][1], b.owner1 = uint8_t(bases[i][2]);
            b.land = uint8_t(bases[i][3]);
            b.count = 10;
            b.stateFlags = 1;
            doc().map().getHex(b.col, b.row).land = b.land;
            doc().getHexOccupancy(b.col, b.row).base1 = uint16_t(i + 1);
        }
        ship = gun;
        ship.unitType = 43; // landing ship
        ship.layer = 4;
        ship.moveType = 17;
        ship.sets[0].moveRange = 6;
        ship.sets[0].fuel = 100;
        ship.cargoMask[0] = ship.cargoMask[1] = 4;
        ship.cargoCapacity[0] = ship.cargoCapacity[1] = 10;
        TroopRecord& s = Troop10(0, 0, 6, 6);
        s.weapon = &ship;
        s.fuel = 100;
        doc().setHexTroop(6, 6, 3, 0, 0);
        doc().setHexTroop(6, 6, ship.layer, 1, 0);
        StrategicAnalysisOf(doc()).run(doc(), 0);
    }
    WeaponInfoAddSkill_t ship;
};

TEST_F(SeaWorld, AnEmptyLandingShipThatChoseAnIslandWaitsInPortForItsRiders)
{
    const TroopRecord& s = Troop(doc(), 0, 0);
    ASSERT_TRUE(IslandHasWork(doc(), IslandOf(doc(), 17, 4)));
    ASSERT_TRUE(Plan<KVORThinkTroop_MoveContain>(0)) << "the other port is there to go to";
    SetThinkTask(Troop(doc(), 0, 0), 0);

    KVORThinkTroopPatternList(doc(), 0, 0, nullptr).procTroopThinkList();
    const ThinkTask k = GetThinkTask(s);
    EXPECT_EQ(k.task, 22) << "heading for the island, not moving into the other port";
    EXPECT_EQ(k.key, PackHex(14, 3));
    EXPECT_EQ(s.col, 6);
    EXPECT_EQ(s.row, 6);
    EXPECT_FALSE(s.HasActed());
    EXPECT_TRUE(s.flags & TROOP_AI_DONE) << "done for the turn once its target is chosen";

    // The next turn it still keeps its target and stays.
    doc().turn().phase().SetTurn(4);
    KVORThinkTroopPatternList(doc(), 0, 0, nullptr).procTroopThinkList();
    EXPECT_EQ(GetThinkTask(s).task, 22);
    EXPECT_EQ(s.col, 6);
}

TEST_F(SeaWorld, ALoadedShipOfEverySideStillCarriesAfterItsSupplyPhase)
{
    // Side 0 plays the ship above; sides 1 and 2 get a loaded one each. The
    // supply phase walks the cargo, whose entries name troops of the
    // carrier's own side.
    for (int side : {0, 1, 2}) {
        doc().sides().getSide(side).inPlay = 2;
        TroopRecord& s = side == 0 ? Troop(doc(), 0, 0) : Troop10(side, 0, 6, 6);
        s.weapon = &ship;
        TroopRecord& rider = Troop10(side, 1, 6, 6);
        rider.flags |= TROOP_CARRIED;
        rider.carrierIndex = 0;
        s.cargo = {};
        s.cargo[0] = 2; // troop 1 of the same side
        s.flags |= TROOP_CARRIES;
        SupplyTroop(doc(), side, 0);
        EXPECT_TRUE(s.HasFlagBit2()) << "side " << side;
        EXPECT_EQ(s.cargo[0], 2) << "side " << side;
    }
}

} // namespace
} // namespace ov::ai
