// The fire-target check of a guided weapon: the hexes its fuel reaches from
// the launch position, without the side's own, and in mode 1 only enemy bases.
#include "model/document_parts.h"
#include "rules/map/hex_marks.h"
#include "rules/search/fire_target.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

class FireTargetWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        for (int n = 1; n < 10000 && missile < 0; ++n)
            if (WeaponInfo(doc(), n).isDefined && WeaponInfo(doc(), n).number == n)
                missile = n;
        ASSERT_GT(missile, 0);
        // The demo weapon flies as a ground unit with 3 points of fuel.
        auto& w = const_cast<WeaponInfo_t&>(WeaponInfo(doc(), missile));
        saved = w;
        w.sets[0].fuel = 3;
        w.moveType = gun.moveType;
        w.layer = 3;
        ClearAllHexMarks(doc(), 0xFFFF);
    }
    void TearDown() override
    {
        const_cast<WeaponInfo_t&>(WeaponInfo(doc(), missile)) = saved;
        RulesWorld::TearDown();
    }
    void AddBase(int col, int row, int owner)
    {
        const int n = BaseCount(doc());
        doc().bases().setBaseCount(n + 1);
        BaseRecord& b = Base(doc(), n);
        b = BaseRecord();
        b.col = col, b.row = row, b.owner1 = uint8_t(owner + 1), b.count = 5;
        doc().getHexOccupancy(col, row).base1 = uint16_t(n + 1);
    }
    int missile = -1;
    WeaponInfo_t saved;
};

TEST_F(FireTargetWorld, MarkModeMarksTheReachedHexesFromTheSecondRing)
{
    Put(0, 0, 3, 3);
    Put(0, 1, 5, 3); // the side's own ground troop: never a target
    KVORHexRangeCheckFireTarget check(doc(), 0, missile, 0, 3, 3);
    check.setMinRing(2);
    check.setMarkMode(true);
    check.runAround();
    EXPECT_EQ(check.range(), 3);
    EXPECT_GT(check.hitCount(), 0);
    EXPECT_EQ(HexMarkWord(doc(), 4, 3) & 0x0004, 0) << "ring 1";
    EXPECT_NE(HexMarkWord(doc(), 1, 3) & 0x0004, 0) << "ring 2";
    EXPECT_EQ(HexMarkWord(doc(), 5, 3) & 0x0004, 0) << "own troop";
    EXPECT_EQ(HexMarkWord(doc(), 7, 3) & 0x0004, 0) << "beyond the fuel";
    EXPECT_TRUE(check.getPositionList().IsEmpty());
}

TEST_F(FireTargetWorld, ModeOneTakesOnlyEnemyBasesNearestFirst)
{
    doc().turn().setRuleOption(kOption21Bombing, 1);
    Ally(0, 2);
    AddBase(5, 3, 1); // enemy, ring 2
    AddBase(3, 5, 0); // own
    AddBase(1, 3, 2); // allied
    AddBase(4, 4, 1); // enemy, ring 1
    KVORHexRangeCheckFireTarget check(doc(), 0, missile, 1, 3, 3);
    check.runAround();
    const HexPositionList& list = check.getPositionList();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).col, 4);
    EXPECT_EQ(list.At(1).col, 5);
    // Option 21 off: only mode 0 finds anything.
    doc().turn().setRuleOption(kOption21Bombing, 0);
    KVORHexRangeCheckFireTarget off(doc(), 0, missile, 1, 3, 3);
    off.runAround();
    EXPECT_EQ(off.hitCount(), 0);
    // Mode 0 stops at the first target it finds.
    KVORHexRangeCheckFireTarget first(doc(), 0, missile, 0, 3, 3);
    first.setMinRing(1);
    first.runAround();
    EXPECT_EQ(first.getPositionList().Count(), 1);
}

} // namespace
} // namespace ov::rules
