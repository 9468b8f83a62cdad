// Taking a base and building an airfield where a move ended.
#include "model/base_table.h"
#include "model/document_tables.h"
#include "rules/actions/after_move.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

// The fixture keeps one base in record 0 and ties it to its hex, so occupation can be tested
// without loading a map's own bases. BaseAt rebuilds the record on each call, and TearDown unlinks
// it again before the common world is taken down.
class AfterMoveWorld : public test::RulesWorld
{
protected:
    BaseRecord& BaseAt(int col, int row, int owner1, int durability, int land = 31)
    {
        doc().bases().setBaseCount(1);
        BaseRecord& b = doc().bases().getBase(0);
        b = BaseRecord();
        b.land = uint8_t(land);
        b.owner1 = uint8_t(owner1);
        b.col = col, b.row = row;
        b.count = 7; // strength: occupation never touches it
        b.landValue3 = uint8_t(durability);
        // The hex entry counts from one: 1 points to record 0, and 0 means that no base stands
        // here.
        doc().getHexOccupancy(col, row).base1 = 1;
        return b;
    }
    void TearDown() override
    {
        // Only hex (3,3) is unlinked, so a test that places its base elsewhere has to clear that
        // hex itself.
        doc().getHexOccupancy(3, 3).base1 = 0;
        doc().bases().setBaseCount(0);
        RulesWorld::TearDown();
    }
};

TEST(OccupationPower, MembersOrFourForASingleMemberUnitThenBonusAndPercentage)
{
    EXPECT_EQ(OccupationPower(7, false, 0, 0), 7);
    EXPECT_EQ(OccupationPower(7, true, 0, 0), 4);
    // The 12 fixes the order of the steps: (6 + 2) x 1.5 = 12, while taking the percentage first
    // would give 6 x 1.5 + 2 = 11.
    EXPECT_EQ(OccupationPower(6, false, 2, 50), 12);
}

TEST_F(AfterMoveWorld, DurabilityWearsDownBeforeTheBaseFalls)
{
    const int maxDurability = Land(doc(), 31).landValue3;
    ASSERT_GE(maxDurability, 10) << "the demo land needs room for durability 10";
    struct Case
    {
        bool option20;
        int durability, power;
        bool taken;
        int left;
    } cases[] = {
        {true, 10, 7, false, 3},           // power 7 against 10 leaves 3
        {true, 3, 3, true, maxDurability}, // the next occupation of 3 takes it
        {true, 3, 2, false, 1},
        {false, 10, 1, true, maxDurability}, // without the option it falls at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.durability * 100 + c.power);
        doc().turn().setRuleOption(kOption20OccupationDurability, c.option20 ? 1 : 0);
        Put(0, 0, 3, 3);
        // The record is reset for each case, since an earlier case may have changed its owner and
        // durability.
        BaseRecord& b = BaseAt(3, 3, 2, c.durability);
        OccupationResult r = OccupyBaseWithPower(doc(), 0, 0, c.power);
        EXPECT_EQ(r.taken, c.taken);
        // A taken base does not stay at 0: its durability goes back to the land's maximum for the
        // new owner.
        EXPECT_EQ(r.durabilityLeft, c.left);
        EXPECT_EQ(b.landValue3, c.left);
        EXPECT_EQ(b.count, 7);
        EXPECT_EQ(b.owner1, c.taken ? 1 : 2);
    }
}

TEST_F(AfterMoveWorld, OwnBaseIsMendedByTheMembersUpToTheLandsMaximum)
{
    const int maxDurability = Land(doc(), 31).landValue3;
    doc().turn().setRuleOption(kOption20OccupationDurability, 1);
    TroopRecord& t = Put(0, 0, 3, 3);
    t.members.fill(10); // ten members
    // Starting 12 below the maximum makes the first mending of 10 fall short and the second hit
    // the cap: with a maximum of 30, 18 becomes 28 and then 30.
    BaseRecord& b = BaseAt(3, 3, 1, maxDurability > 12 ? maxDurability - 12 : 0);
    // The power of 99 must have no effect on an own base; the ten members set the amount.
    OccupyBaseWithPower(doc(), 0, 0, 99);
    EXPECT_EQ(b.landValue3, std::min(maxDurability, (maxDurability > 12 ? maxDurability - 12 : 0) + 10));
    OccupyBaseWithPower(doc(), 0, 0, 99);
    EXPECT_EQ(b.landValue3, maxDurability);
    EXPECT_EQ(b.count, 7);
    EXPECT_EQ(b.owner1, 1);
}

TEST_F(AfterMoveWorld, AnAirfieldIsRefusedWhenTheBaseTableIsFull)
{
    const int land = doc().map().getHex(3, 3).land;
    TroopRecord& t = Put(0, 0, 3, 3);
    // This is a copy, while t still refers to the live record, so the checks below can see a
    // change.
    const TroopRecord before = t;
    doc().bases().setBaseCount(kBaseCapacity);
    const BaseRecord last = doc().bases().getBase(kBaseCapacity - 1);
    EXPECT_FALSE(BuildAirfield(doc(), 0, 0));
    EXPECT_EQ(doc().map().getHex(3, 3).land, land);
    EXPECT_EQ(doc().bases().getBaseCount(), kBaseCapacity);
    EXPECT_EQ(doc().bases().getBase(kBaseCapacity - 1), last);
    EXPECT_EQ(doc().getHexOccupancy(3, 3).base1, 0);
    EXPECT_EQ(t.experience, before.experience);
    EXPECT_EQ(t.ammo, before.ammo);
}

} // namespace
} // namespace ov::rules
