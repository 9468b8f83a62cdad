// Merging troops: the merge test, the weighted merge and refused member counts.
#include "rules/actions/troop_merge.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

// Checks when two troops may merge and what a merge leaves behind. Troops() rebuilds a troop of
// side 0 with chosen members, fuel and experience; the tests then merge troop 0 into troop 1 and
// read both records back.
class MergeWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        gun.members = 10;
    }
    TroopRecord& Troops(int index, int col, int members, int fuel, int exp)
    {
        TroopRecord& t = Put(0, index, col, 2);
        // Clears all places first, so only the requested number is filled.
        t.members.fill(0);
        for (int i = 0; i < members; ++i)
            t.members[size_t(i)] = 10;
        t.fuel = uint16_t(fuel);
        t.experience = uint32_t(exp);
        return t;
    }
};

TEST_F(MergeWorld, MergeTestNeedsTwoTroopsOfOneWeaponWithRoom)
{
    Troops(0, 2, 3, 0, 0);
    Troops(1, 3, 4, 0, 0);
    EXPECT_TRUE(canMergeTroops(doc(), 0, 0, 0, 1));
    EXPECT_FALSE(canMergeTroops(doc(), 0, 0, 0, 0));
    Troop(doc(), 0, 1).flags2 = 0x02; // an escort unit takes no part
    EXPECT_FALSE(canMergeTroops(doc(), 0, 0, 0, 1));
}

TEST_F(MergeWorld, MembersMoveAndValuesAreWeighted)
{
    Troops(0, 2, 4, 40, 1000);
    Troops(1, 3, 2, 20, 0);
    ASSERT_TRUE(mergeTroops(doc(), 0, 0, 0, 1, 6, false, 0));
    EXPECT_EQ(Troop(doc(), 0, 1).CountMembers(), 6);
    // Weighted by members: (4 * 1000 + 2 * 0) / 6 gives 666 in whole numbers.
    EXPECT_EQ(Troop(doc(), 0, 1).experience, 4000u / 6);
    EXPECT_FALSE(Troop(doc(), 0, 0).IsValid()); // the mover gave all it had
    EXPECT_TRUE(Troop(doc(), 0, 1).HasActed());
}

TEST_F(MergeWorld, MemberCountOutsideTheTenPlacesMergesNothing)
{
    // The two troops hold 13 members. A count of 1 would leave 12 for the mover, and 11 or 40
    // overfill the receiver; both records must stay unchanged.
    for (int members : {1, 11, 40}) {
        Troops(0, 2, 8, 10, 0);
        Troops(1, 3, 5, 10, 0);
        EXPECT_FALSE(mergeTroops(doc(), 0, 0, 0, 1, members, false, 0)) << members;
        EXPECT_EQ(Troop(doc(), 0, 0).CountMembers(), 8);
        EXPECT_EQ(Troop(doc(), 0, 1).CountMembers(), 5);
    }
}

} // namespace
} // namespace ov::rules
