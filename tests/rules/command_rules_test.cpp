// Command availability on small fixtures: the move-area mark, code 100's
// fallback, codes never offered, disband, mine clearing by fatigue,
// occupation of allied and own bases, merge partners and attacks.
#include "model/sjis_text.h"
#include "rules/commands/command_rules.h"
#include "rules/search/attack_checks.h"
#include "rules/map/troop_queries.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov::rules {
namespace {

using namespace ov::model;

// Asks isCommandAvailable whether a troop may carry out a command on a hex, mostly by starting
// from an open case and changing one condition at a time, so that a refusal can be put down to
// that condition. SetUp arms the shared weapon, marks an 8 by 8 block as move area by hand,
// without a route search, and enters the command phase. A condition changed for one check has to
// be put back before the next, or it would explain the later refusal too. The last tests run the
// target search directly and vary road work by supplies and existing roads.
class CommandWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        gun.flags = 0;
        gun.entries[0].attack[6] = 10;
        gun.entries[0].flags = 0x01 | 0x02 | 0x08;
        gun.entries[0].armsValue3 = 5;
        gun.slots[0].slotCount = 1;
        gun.members = 10;
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 8; ++r)
                HexMarkWord(doc(), c, r) = 0x0001;
        doc().turn().phase().bytes[2] = 5;
    }
};

TEST_F(CommandWorld, CodesOutsideTheMenuAndOutsideTheMoveAreaAreClosed)
{
    Put(0, 0, 2, 2);
    for (int code : {99, 120, 121, 122, 123, 124, 125})
        EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, code, false, true)) << code;
    // Troop, hex and mark are the same in this call and the next; only the last argument decides.
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_STAND, false, false));
    EXPECT_TRUE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_STAND, false, true));
    EXPECT_TRUE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_DISBAND, false, true));
    // Plain assignment drops 0x0001 as well. CMD_MOVE stays open on such a hex, CMD_DISBAND does
    // not.
    HexMarkWord(doc(), 2, 2) = 0x0004; // a target mark alone is not the move area
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_DISBAND, false, true));
    EXPECT_TRUE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_MOVE, false, true));
}

TEST_F(CommandWorld, DisbandOnlyOnTheOwnHexInTheCommandPhaseBeforeActing)
{
    TroopRecord& t = Put(0, 0, 2, 2);
    EXPECT_TRUE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_DISBAND, false, true));
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 3, 2, CMD_DISBAND, false, true));
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_DISBAND, true, true));
    doc().turn().phase().bytes[2] = 6;
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_DISBAND, false, true));
    // Phase 5 has to return first, otherwise phase 6 would already close the command and the acted
    // flag would go untested.
    doc().turn().phase().bytes[2] = 5;
    t.flags |= TROOP_ACTED;
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_DISBAND, false, true));
}

TEST_F(CommandWorld, MineClearingStopsAboveFatigue95)
{
    gun.flags = ABILITY_CLEARS_MINES;
    TroopRecord& t = Put(0, 0, 2, 2);
    HexRecord& h = doc().map().getHex(3, 2);
    h.mineMark = 1;
    h.mineCount = 3;
    h.sideMarkMask = 0x01;
    t.condition = 95;
    EXPECT_TRUE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_REMOVE_MINES, false, true));
    t.condition = 96;
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_REMOVE_MINES, false, true));
    t.condition = 0;
    // Side 0's bit 0x01 is gone, and fatigue is back at 0, so only the missing knowledge can close
    // the command.
    h.sideMarkMask = 0x02; // mines the side does not know of
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_REMOVE_MINES, false, true));
    h.ClearMarks();
}

TEST_F(CommandWorld, AttackNeedsAVisibleEnemyInReachAndAFreshTroop)
{
    TroopRecord& t = Put(0, 0, 2, 2);
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_ATTACK, false, true));
    Put(1, 0, 4, 2);
    // The scouted layers are derived data: they are rebuilt after the enemy is placed so that they
    // take it in.
    rebuildScoutedLayers(doc()); // side 0 sees the enemy two hexes away
    EXPECT_TRUE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_ATTACK, false, true));
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_ATTACK, true, true)); // no fire after moving
    Ally(0, 1);
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_ATTACK, false, true));
    doc().turn().setRuleOption(kOption15AttackAllies, 1);
    EXPECT_TRUE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_ATTACK, false, true));
    doc().turn().setRuleOption(kOption15AttackAllies, 0);
    // Each side keeps only its own bit, 1 for side 0 and 2 for side 1, which ends the alliance.
    // With the alliance still on and option 15 off, the attack would be refused whatever the
    // fatigue.
    doc().sides().getSide(0).friendMask = 1;
    doc().sides().getSide(1).friendMask = 2;
    doc().turn().setRuleOption(kOption37Fatigue, 1);
    t.condition = 100;
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_ATTACK, false, true));
    doc().turn().setRuleOption(kOption37Fatigue, 0);
}

TEST_F(CommandWorld, MergeNeedsAPartnerWithRoom)
{
    TroopRecord& a = Put(0, 0, 2, 2);
    TroopRecord& b = Put(0, 1, 3, 2);
    a.members.fill(0), a.members[0] = 10;
    b.members.fill(0), b.members[0] = 10;
    EXPECT_TRUE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_MERGE, false, true));
    b.members.fill(10); // a full unit takes nobody
    EXPECT_FALSE(isCommandAvailable(doc(), 0, 0, 2, 2, CMD_MERGE, false, true));
}

} // namespace
} // namespace ov::rules

namespace ov::rules {
namespace {

TEST_F(CommandWorld, AttackCheckCollectsEveryTargetInReach)
{
    Put(0, 0, 2, 2);
    Put(1, 0, 4, 2);
    Put(1, 1, 3, 3);
    Put(1, 2, 7, 7); // out of reach
    Put(0, 1, 2, 3); // own side
    rebuildScoutedLayers(doc());
    KVORHexRangeCheckAttakingTroop check(doc(), 0, 0, 2, 2, false, 0);
    check.runAround();
    std::vector<int64_t> hits = check.hits();
    // The order in which the search finds targets is not under test; sorting lets the hits be
    // compared with a list in ascending order.
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<int64_t>{PackTroop(1, 0), PackTroop(1, 1)}));
    EXPECT_EQ(PathBoundSlotRange(doc(), 0, 0, 0, false), 0); // not a path-bound armament
}

TEST_F(CommandWorld, RoadWorkNeedsSuppliesAndAStepWithoutARoadBothWays)
{
    gun.flags = ABILITY_ENGINEERING;
    gun.sets[0].moveRange = 4;
    gun.slots[1].armsNumber = 2;
    gun.slots[1].armsName = kEngineeringSuppliesName;
    gun.entries[1].kind = ARMS_KIND_ENGINEERING;
    struct Case
    {
        int supplies;
        bool joined, open;
    } cases[] = {{1, false, true}, {0, false, false}, {1, true, false}};
    for (const Case& c : cases) {
        // Names a failing case as 10, 0 or 11.
        SCOPED_TRACE(c.supplies * 10 + c.joined);
        TroopRecord& t = Put(0, 0, 2, 2);
        t.fuel = 50;
        t.ammo[1] = uint8_t(c.supplies);
        // Road bits name directions: bit 3 (value 8) on (2, 2) points to (3, 2), and bit 0 (value
        // 1) there points back. With both set the step already has its road, so building is
        // refused even with supplies.
        doc().map().getHex(2, 2).road = c.joined ? 1 << 3 : 0;
        doc().map().getHex(3, 2).road = c.joined ? 1 << 0 : 0;
        EXPECT_EQ(isCommandAvailable(doc(), 0, 0, 3, 2, CMD_BUILD_ROAD, false, false), c.open);
    }
    doc().map().getHex(2, 2).road = doc().map().getHex(3, 2).road = 0;
}

} // namespace
} // namespace ov::rules
