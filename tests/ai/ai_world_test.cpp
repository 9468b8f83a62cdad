// The computer player on small worlds built in code: a 12 x 8 map of plain
// hexes with a tank a side. The troops advance (code 13), attack in reach
// (code 10), and a troop whose target a friend holds is parked for the
// last-move pass.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours.h"
#include "ai/computer_player.h"
#include "ai/strategic_analysis.h"
#include "ai/think_base.h"
#include "ai/think_driver.h"
#include "ai/think_state.h"
#include "model/document_services.h"
#include "rules/rules_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

// A behaviour base for a troop, with the troop's full map.
struct WithMap
{
    WithMap(KVORDocument& doc, int side, int troop)
        : full(BuildFullMap(doc, side, troop, TroopFuel(doc, side, troop))), p(doc, side, troop, 0)
    {
        p.setMaps(full.get(), nullptr, nullptr);
    }
    MapSlot full;
    KVORThinkTroopPattern p;
};

class AiWorld : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        gun.unitType = 16;
        gun.entries[0].armsValue1 = 1;
        gun.entries[0].attack[6] = 60;
        gun.entries[0].armsValue3 = 5; // damage per hit
        gun.slots[0].slotCount = 2;
        gun.entries[0].flags = 0x01 | 0x08 | 0x10 | 0x80;
        gun.sets[0].moveRange = 3;
        gun.sets[0].ammo[0] = 5;
    }
    TroopRecord& Tank(int side, int index, int col, int row) { return Troop10(side, index, col, row); }
    int Turn(int side)
    {
        StrategicAnalysisOf(doc()).run(doc(), side);
        KVORThinkBase base(doc(), side, nullptr, nullptr);
        return base.startThink();
    }
};

TEST_F(AiWorld, ATankFarFromTheEnemyAdvancesTowardItsCapital)
{
    TroopRecord& t = Tank(0, 0, 1, 4);
    Tank(0, 1, 0, 4); // nearest the capital: it stays behind as the capital's defender
    Tank(1, 0, 10, 4);
    EXPECT_EQ(Turn(0), 0);
    // The enemy tank's area is contested, so the battle line (code 6, before
    // the advance in the tank's row) may lead the way there.
    EXPECT_TRUE(Said("cmd side=0 troop=0 code=13 action=100") || Said("cmd side=0 troop=0 code=6 action=100"))
        << All();
    EXPECT_GT(int(t.col), 1);
    EXPECT_TRUE(t.HasActed());
    EXPECT_EQ(SideTargetSide(doc(), 0), 1);
}

TEST_F(AiWorld, ATankInReachAttacksAndTheEnemyLosesMembers)
{
    Tank(0, 0, 5, 4);
    TroopRecord& enemy = Tank(1, 0, 7, 4);
    enemy.members = {10, 10, 10}; // too weak to answer in kind: the exchange favours us
    const int before = enemy.CountMembers();
    EXPECT_EQ(Turn(0), 0);
    EXPECT_TRUE(Said("code=10 action=101")) << (lines.empty() ? "" : lines[0]);
    EXPECT_LT(enemy.CountMembers(), before);
}

TEST_F(AiWorld, ATroopWhoseTargetAFriendHoldsIsParkedAndMovedByTheLastMovePass)
{
    TroopRecord& t = Tank(0, 0, 1, 4);
    Tank(0, 1, 3, 4);
    Tank(1, 0, 11, 0);
    WithMap pWith(doc(), 0, 0);
    KVORThinkTroopPattern& p = pWith.p;
    MapSlot& full = pWith.full;
    p.moveToward(3, 4, 0, 0, 0);
    ASSERT_EQ(ThinkState().lastMoves.size(), 1u);
    EXPECT_TRUE(t.flags & TROOP_AI_DONE);
    EXPECT_EQ(int(t.col), 1); // nothing moved yet
    LastMoveRequest r = ThinkState().lastMoves[0];
    EXPECT_EQ(r.col, 3);
    EXPECT_EQ(r.row, 4);

    t.flags &= uint16_t(~TROOP_AI_DONE);
    KVORThinkTroop_LastMove last(doc(), 0, 0, 0, r);
    last.setMaps(full.get(), nullptr, nullptr);
    last.run();
    EXPECT_EQ(ThinkState().lastMoves.size(), 1u); // a last move never defers again
    EXPECT_TRUE(t.HasActed());
    EXPECT_NE(int(t.col), 1);
}

TEST_F(AiWorld, TargetsOffTheMapAndLandValueZeroGiveNoMoveAndNoRequest)
{
    TroopRecord& t = Tank(0, 0, 1, 4);
    WithMap pWith(doc(), 0, 0);
    KVORThinkTroopPattern& p = pWith.p;
    for (auto [c, r] : {std::pair{-1, -1}, std::pair{12, 3}, std::pair{4, 8}}) {
        p.moveToward(c, r, 0, 0, 0);
        p.attackTarget({1, 0, c, r, 0});
    }
    EXPECT_TRUE(ThinkState().lastMoves.empty());
    EXPECT_FALSE(t.HasActed());
    EXPECT_TRUE(lines.empty());
}

TEST_F(AiWorld, AStagingHexNeedsARoute)
{
    TroopRecord& t = Tank(0, 0, 1, 4);
    WithMap pWith(doc(), 0, 0);
    KVORThinkTroopPattern& p = pWith.p;
    MapSlot& full = pWith.full;
    // The troop's own hex: an empty route gives no hex.
    HexPos own = p.pickStagingHex(*full, 1, 4, -1);
    EXPECT_EQ(own.col, -1);
    // A reachable target gives a hex of this turn's stretch, nearer than the start.
    HexPos on = p.pickStagingHex(*full, 8, 4, -1);
    ASSERT_GE(on.col, 0);
    EXPECT_LE(full->getRouteCost(on.col, on.row, -1), t.GetMoveRange(doc()));
}

TEST_F(AiWorld, ASideWithoutTroopsOnlyRunsTheBaseAssignmentAndEndsItsTurn)
{
    Tank(1, 0, 10, 4);
    EXPECT_EQ(Turn(0), 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(AiWorld, TheStopByteEndsTheDriverWithCodeThreeAfterTheFirstTroopThatActs)
{
    Tank(0, 0, 1, 4);
    Tank(0, 1, 1, 2);
    Tank(1, 0, 10, 4);
    std::atomic<uint8_t> stop{1};
    StrategicAnalysisOf(doc()).run(doc(), 0);
    KVORThinkBase base(doc(), 0, &stop, nullptr);
    EXPECT_EQ(base.startThink(), 3);
    int acted = doc().sides().getTroop(0, 0).HasActed() + doc().sides().getTroop(0, 1).HasActed();
    EXPECT_EQ(acted, 1);
}

TEST_F(AiWorld, ThePanelWaitEndsOnTheStopRequestWhenNoScreenAnswers)
{
    Tank(0, 0, 1, 4);
    doc().turn().handOver().running = 1;
    doc().services().reportThinkProgress = [](int) {};
    std::atomic<uint8_t> stop{1};
    KVORThinkBase base(doc(), 0, &stop, nullptr); // returns although nobody releases the panel
    doc().services().reportThinkProgress = nullptr;
    doc().turn().handOver().running = 0;
    SUCCEED();
}

} // namespace
} // namespace ov::ai

namespace ov::ai {
namespace {

TEST_F(AiWorld, AWindingRouteLongerThanFourThousandHexesStillMovesTheTroop)
{
    // Walls of water across every other row, open at alternate ends: the only
    // way down the map winds through all of them (about 8,000 hexes).
    Map(128, 128);
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c)
            doc().map().getHex(c, r).land = uint8_t(r % 4 == 1 && c != 127 ? 98
                                                    : r % 4 == 3 && c != 0 ? 98
                                                                           : 60);
    TroopRecord& t = Tank(0, 0, 0, 0);
    t.fuel = 60000;
    MapSlot full = BuildFullMap(doc(), 0, 0, t.fuel);
    ASSERT_GT(full->getRouteCost(0, 126, -1), 4096);
    KVORThinkTroopPattern p(doc(), 0, 0, 0);
    p.setMaps(full.get(), nullptr, nullptr);
    p.moveToward(0, 126, 0, 0, 0);
    EXPECT_TRUE(t.HasActed());
    EXPECT_NE(int(t.col), 0);
}

TEST_F(AiWorld, AFriendInTheWayIsOrderedAsideOnceAndNotAgainAfterItActed)
{
    Tank(0, 0, 1, 4);
    TroopRecord& blocker = Tank(0, 1, 2, 4);
    Tank(1, 0, 10, 4);
    StrategicAnalysisOf(doc()).run(doc(), 0);
    WithMap pWith(doc(), 0, 0);
    EXPECT_TRUE(pWith.p.makeWayFor(1));
    EXPECT_EQ(ThinkState().stats.commands, 1);
    EXPECT_TRUE(blocker.HasActed());
    EXPECT_FALSE(blocker.col == 2 && blocker.row == 4);
    // A blocker that has acted takes no further order.
    EXPECT_FALSE(pWith.p.makeWayFor(1));
    EXPECT_EQ(ThinkState().stats.commands, 1);
}

TEST_F(AiWorld, AnEscortFollowsItsTroopButTriggersNoEscortsOfItsOwn)
{
    WeaponInfoAddSkill_t convoy = gun; // a kind whose moves call its escorts
    convoy.unitType = 32;
    convoy.flags |= 0x80;
    auto put = [&](int index, int col, int row) -> TroopRecord& {
        TroopRecord& t = Put(0, index, col, row, &convoy);
        t.fuel = 50;
        t.members = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
        return t;
    };
    TroopRecord& lead = put(0, 1, 4);
    TroopRecord& escort = put(1, 1, 6);
    TroopRecord& second = put(2, 0, 7);
    SetThinkTask(escort, 6, 0, 0, 0); // escorts troop 0
    SetThinkTask(second, 6, 0, 0, 1); // escorts the escort
    Tank(1, 0, 10, 4);
    StrategicAnalysisOf(doc()).run(doc(), 0);
    WithMap pWith(doc(), 0, 0);
    pWith.p.moveToward(4, 4, 0, 0, 0);
    EXPECT_TRUE(lead.HasActed());
    EXPECT_TRUE(escort.HasActed()); // moved next to the lead's end hex
    EXPECT_LE(HexDistance({escort.col, escort.row}, {lead.col, lead.row}), 2);
    EXPECT_FALSE(second.HasActed()); // the escort's own move calls nobody
    EXPECT_EQ(second.col, 0);
    EXPECT_EQ(second.row, 7);
}

TEST_F(AiWorld, BoardingOneselfStaysAPlainMoveAndATargetOutsideTheAreaIsDeferred)
{
    Tank(0, 0, 1, 4);
    WithMap pWith(doc(), 0, 0);
    KVORThinkTroopPattern& p = pWith.p;
    p.moveToward(3, 4, 3, 0, 0); // mode 3 naming the troop itself
    EXPECT_TRUE(Said("cmd side=0 troop=0 code=0 action=100")) << (lines.empty() ? "" : lines[0]);

    // Every hex but the troop's own held by another side: with area mode 1
    // the strategic area leaves them out and the move waits for the last pass.
    TroopRecord& u = Tank(0, 1, 6, 6);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c)
            if (!(c == 6 && r == 6))
                doc().map().getHex(c, r).owner1 = 2;
    SetSideByte(doc(), 0, SideByte::AreaMode, 1);
    StrategicAnalysisOf(doc()).run(doc(), 0);
    WithMap qWith(doc(), 0, 1);
    KVORThinkTroopPattern& q = qWith.p;
    q.moveToward(9, 6, 0, 0, 0);
    EXPECT_EQ(ThinkState().lastMoves.size(), 1u);
    EXPECT_TRUE(u.flags & TROOP_AI_DONE);
    EXPECT_FALSE(u.HasActed());
    SetSideByte(doc(), 0, SideByte::AreaMode, 0);
}

TEST_F(AiWorld, ASmallEnemySideLowersTheAcceptanceThresholdAndACaptureBonusAcceptsAnyExchange)
{
    Tank(0, 0, 5, 4);
    TroopRecord& e = Tank(1, 0, 7, 4);
    AttackChoice c;
    {
        WithMap pWith(doc(), 0, 0);
        KVORThinkTroopPattern& p = pWith.p;
        int slot;
        ExchangeForecast f;
        ASSERT_LT(p.forecastExchange(1, 0, 1, true, slot, f), 0); // an even fight costs us more
        EXPECT_FALSE(p.searchAttackTarget(c));
    }
    // Three own troops against one enemy accept down to -3.
    Tank(0, 1, 0, 0);
    Tank(0, 2, 0, 7);
    {
        WithMap pWith(doc(), 0, 0);
        KVORThinkTroopPattern& p = pWith.p;
        EXPECT_TRUE(p.searchAttackTarget(c));
        EXPECT_EQ(c.targetSide, 1);
    }
    doc().sides().getTroop(0, 1) = TroopRecord();
    doc().sides().getTroop(0, 2) = TroopRecord();
    // An occupier standing on our base: taking it back is worth any exchange.
    gun.flags |= 0x80;
    doc().bases().setBaseCount(1);
    BaseRecord& b = doc().bases().getBase(0);
    b = BaseRecord();
    b.land = 33, b.owner1 = 1, b.col = e.col, b.row = e.row;
    doc().getHexOccupancy(e.col, e.row).base1 = 1;
    {
        WithMap pWith(doc(), 0, 0);
        KVORThinkTroopPattern& p = pWith.p;
        EXPECT_TRUE(p.searchAttackTarget(c));
    }
    gun.flags &= uint16_t(~0x80);
    doc().getHexOccupancy(e.col, e.row).base1 = 0;
    doc().bases().setBaseCount(0);
}

} // namespace
} // namespace ov::ai
