// Victory, defeat and elimination on small fixtures: annihilation, key-troop
// conditions, allied survivors and a loser saved by an arrived escort.
#include "rules/commands/command_cycle.h"
#include "rules/turn/victory.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

class VictoryWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        for (int s = 0; s < 8; ++s) {
            SetSideResult(doc(), s, -1, -1);
            for (SideByte b : {SideByte::ObjectiveCondition, SideByte::KeyTroopCondition,
                               SideByte::EscortPercentage, SideByte::Conditions})
                SetSideByte(doc(), s, b, 0);
            for (int k = 0; k < 4; ++k)
                SetPhaseSideCount(doc(), k, s, 0);
        }
        SetPhaseOutcome(doc(), 0);
        // Two sides play: 0 and 1; sides 2 and 3 sit out.
        for (int s = 2; s < 4; ++s)
            doc().sides().getSide(s).state = 0;
        Put(0, 0, 1, 1);
        Put(1, 0, 5, 5);
    }
    ActionState state;
    RecordingScreenLink link;
};

TEST_F(VictoryWorld, AnnihilatedSideLosesAndTheLastStandingWins)
{
    Troop(doc(), 1, 0).members.fill(0);
    state.outcome.changeBits = CHANGE_TROOP_LOST;
    EXPECT_EQ(checkVictory(doc(), state, link, VictoryInputs{}), 2);
    EXPECT_EQ(SideResult(doc(), 1), 1);
    EXPECT_EQ(SideResultReason(doc(), 1), 1);
    EXPECT_EQ(doc().sides().getSide(1).state, 2);
    EXPECT_EQ(SideResult(doc(), 0), 0);
    EXPECT_EQ(SideResultReason(doc(), 0), 1);
    EXPECT_EQ(findWinnerSide(doc()), 0);
    EXPECT_NE(link.text().find("occurrence 8 2 0 0 0"), std::string::npos);
    // The outcome is the end marker the turn thread stops on.
    EXPECT_TRUE(doc().turn().phase().IsInterrupted());
}

TEST_F(VictoryWorld, NothingHappensWithoutChangeFlags)
{
    Troop(doc(), 1, 0).members.fill(0);
    EXPECT_EQ(checkVictory(doc(), state, link, VictoryInputs{}), 0);
    EXPECT_EQ(doc().sides().getSide(1).state, 1);
    EXPECT_FALSE(doc().turn().phase().IsInterrupted());
}

TEST_F(VictoryWorld, KeyTroopConditions)
{
    struct Case
    {
        int condition, startKeys, nowKeys, outcome;
    };
    // Condition 2: one enemy key troop destroyed is enough; condition 1 needs all of them gone.
    for (Case c : {Case{2, 2, 1, 3}, {2, 1, 1, 0}, {1, 2, 1, 0}, {1, 2, 0, 3}}) {
        SetUp();
        SetSideByte(doc(), 0, SideByte::Conditions, 0x02);
        SetSideByte(doc(), 0, SideByte::KeyTroopCondition, c.condition);
        SetPhaseSideCount(doc(), 0, 1, c.startKeys);
        for (int i = 0; i < c.nowKeys; ++i)
            Put(1, 1 + i, 6, 1 + i).flags2 = 0x01;
        EXPECT_EQ(checkVictory(doc(), state, link, VictoryInputs{}), c.outcome) << c.condition << c.nowKeys;
        if (c.outcome == 3) {
            EXPECT_EQ(SideResult(doc(), 0), 0);
            EXPECT_EQ(SideResult(doc(), 1), 1);
            EXPECT_EQ(SideResultReason(doc(), 1), 2);
        }
    }
}

TEST_F(VictoryWorld, AlliedSurvivorsBothWin)
{
    doc().sides().getSide(2).state = 1;
    Put(2, 0, 3, 3);
    Ally(0, 2);
    Troop(doc(), 1, 0).members.fill(0);
    state.outcome.changeBits = CHANGE_TROOP_LOST;
    EXPECT_EQ(checkVictory(doc(), state, link, VictoryInputs{}), 2);
    EXPECT_EQ(SideResult(doc(), 0), 0);
    EXPECT_EQ(SideResult(doc(), 2), 0);
}

TEST_F(VictoryWorld, EmptySideWithAnArrivedEscortWaitsForTheVictoryCheck)
{
    Troop(doc(), 1, 0).members.fill(0);
    SetSideByte(doc(), 0, SideByte::Conditions, 0x02);
    SetSideByte(doc(), 0, SideByte::KeyTroopCondition, 2);
    SetPhaseSideCount(doc(), 0, 1, 1); // side 1 had a key troop and lost it
    state.outcome.changeBits = CHANGE_TROOP_LOST;
    VictoryInputs in;
    in.arrivals[1] = 1;
    EXPECT_EQ(checkVictory(doc(), state, link, in), 3);
    EXPECT_EQ(doc().sides().getSide(1).state, 1); // won by side 0 before side 1 was removed
    EXPECT_EQ(SideResult(doc(), 1), 1);
}

} // namespace
} // namespace ov::rules

namespace ov::rules {
namespace {

TEST_F(VictoryWorld, EndingACommandThatDestroyedTheLastEnemyEndsTheGame)
{
    beginCommand(doc(), state, 0, 0);
    EXPECT_EQ(endCommand(doc(), state, link, VictoryInputs{}), 0); // nothing changed: no check
    beginCommand(doc(), state, 0, 0);
    removeDestroyedTroop(doc(), 1, 0, true, 0, &state.outcome);
    EXPECT_EQ(endCommand(doc(), state, link, VictoryInputs{}), 2);
    EXPECT_EQ(SideResult(doc(), 0), 0);
}

} // namespace
} // namespace ov::rules

namespace ov::rules {
namespace {

TEST_F(VictoryWorld, ACarrierZeroedByTheFightIsStillRemovedWithItsCargo)
{
    // The executor writes the fight's strengths back before it removes the
    // loser, so the carrier arrives here with no members but still in use.
    TroopRecord& carrier = Put(1, 1, 6, 6);
    TroopRecord& rider = Put(1, 2, 6, 6);
    rider.flags |= TROOP_CARRIED;
    carrier.SetCargoEntry(0, 2);
    carrier.members.fill(0);
    beginCommand(doc(), state, 0, 0);
    removeDestroyedTroop(doc(), 1, 1, true, 0, &state.outcome);
    EXPECT_TRUE(state.outcome.troopDestroyed);
    EXPECT_EQ(Troop(doc(), 1, 2).CountMembers(), 0) << "the rider goes down with its carrier";
    EXPECT_EQ(Troop(doc(), 1, 1).cargo[0], 0);
}

} // namespace
} // namespace ov::rules
