// The numbers behind the battle screen's unit dialogs: merge bounds and
// previews, supply and repair options and costs, pack and slot steps, the
// skill doubling and the display texts.
#include "tactical_windows/dialog_rules.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::tactical_windows;

namespace {

using namespace tacdlg;

TEST(MergeNumbers, BoundsKeepTheMinimumWithinTheMaximum)
{
    struct Case
    {
        int giver, receiver, cap, minimum, maximum;
    } const cases[] = {
        {4, 3, 5, 4, 5},  // 4 onto 3 with room for 5: total 5, the giver keeps 2
        {2, 3, 10, 4, 5}, // everyone fits
        {1, 9, 10, 10, 10},
        {3, 5, 5, 5, 5}, // a full receiver takes no one: the minimum stays at the maximum
    };
    for (const Case& c : cases) {
        const MergeBounds b = MergeBoundsOf(c.giver, c.receiver, c.cap);
        EXPECT_EQ(b.minimum, c.minimum) << c.giver << " onto " << c.receiver;
        EXPECT_EQ(b.maximum, c.maximum) << c.giver << " onto " << c.receiver;
        EXPECT_LE(b.minimum, b.maximum);
    }
    // The giver keeps countA - (maximum - countB).
    const MergeBounds b = MergeBoundsOf(4, 3, 5);
    EXPECT_EQ(4 - (b.maximum - 3), 2);
}

TEST(MergeNumbers, ExperienceIsTheMembersWeightedMeanAndGivesLevelAndProgress)
{
    const uint32_t e = MergedExperience(2250, 2, 2875, 3);
    EXPECT_EQ(e, 2625u);
    EXPECT_EQ(LevelOf(e, 500), 2);
    EXPECT_FLOAT_EQ(ProgressOf(e, 500), 0.25f);
    // Truncated, and large values do not overflow.
    EXPECT_EQ(MergedExperience(1, 1, 0, 2), 0u);
    EXPECT_EQ(MergedExperience(40500, 5, 40500, 5), 40500u);
    // Character levels use 1,500 x n squared.
    EXPECT_EQ(LevelOf(1499, 1500), 0);
    EXPECT_EQ(LevelOf(1500, 1500), 1);
    EXPECT_EQ(LevelOf(121500, 1500), 9);
    EXPECT_FLOAT_EQ(ProgressOf(0, 500), 0.0f);
}

TEST(MergeNumbers, FuelCarriesWhatTheGiverHasLeftAfterTheHex)
{
    EXPECT_EQ(MergedFuel(100, 3, 80, 10, 2), 88); // (100 x 3 + (80 - 10) x 2) / 5
    EXPECT_EQ(MergedFuel(100, 3, 5, 10, 2), 60);  // the giver's fuel runs out on the hex: nothing carried
    EXPECT_EQ(MergedFuel(40, 0, 80, 0, 0), 40);   // no members at all: the receiver's fuel stays
}

TEST(SupplyOptions, EachServiceIsOfferedWhenTheFundsCoverIt)
{
    const std::array<ServiceEntry, 3> ammo = {ServiceEntry{true, 30}, ServiceEntry{false, 99},
                                              ServiceEntry{true, 20}};
    struct Case
    {
        const char* name;
        ServiceEntry fuel;
        int funds;
        std::array<bool, 4> enabled;
        int option;
    } const cases[] = {
        {"both fit together", {true, 100}, 150, {false, true, true, true}, 3},
        {"only fuel fits", {true, 100}, 100, {false, true, true, false}, 2},
        {"each fits, their sum does not", {true, 100}, 120, {false, true, true, false}, 2},
        {"nothing fits", {true, 100}, 10, {false, false, false, false}, 0},
        {"no fuel needed", {false, 0}, 500, {false, false, true, false}, 2},
    };
    for (const Case& c : cases) {
        const SupplyOptions o = SupplyOptionsOf(c.fuel, ammo, c.funds);
        EXPECT_EQ(o.enabled, c.enabled) << c.name;
        EXPECT_EQ(o.option, c.option) << c.name;
    }
    const SupplyOptions fuelOnly = SupplyOptionsOf({true, 10}, {}, 10);
    EXPECT_EQ(fuelOnly.option, 1);
    EXPECT_EQ(StepOption(fuelOnly.enabled, 1, 1), -1); // no other option: left and right change nothing
    EXPECT_EQ(StepOption(fuelOnly.enabled, 1, -1), -1);
    EXPECT_EQ(SupplyCostOf(3, {true, 100}, ammo), 150);
    EXPECT_EQ(SupplyCostOf(1, {false, 100}, ammo), 0);
}

TEST(SupplyOptions, OptionStepsWrapOverTheEnabledOnes)
{
    const std::array<bool, 4> all = {false, true, true, true};
    EXPECT_EQ(StepOption(all, 3, 1), 1);
    EXPECT_EQ(StepOption(all, 1, -1), 3);
    EXPECT_EQ(StepOption({false, false, false, false}, 0, 1), -1);
    const std::array<bool, 4> repairOnly = RepairOptionsOf(25, 0).enabled;
    EXPECT_EQ(repairOnly, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(RepairOptionsOf(25, 3).option, 3);
    EXPECT_EQ(RepairOptionsOf(0, 3).option, 2);
}

TEST(RepairCosts, OptionsChargeRepairAndReplenishWithinTheFunds)
{
    // U 100, 25 points, F 10, 3 members to replenish, funds 500.
    struct Case
    {
        int option, cost, added;
    } const cases[] = {{1, 250, 0}, {2, 300, 3}, {3, 450, 2}, {0, 0, 0}};
    for (const Case& c : cases) {
        const RepairCost r = RepairCostOf(c.option, 100, 25, 10, 3, 500);
        EXPECT_EQ(r.cost, c.cost) << "option " << c.option;
        EXPECT_EQ(r.added, c.added) << "option " << c.option;
    }
    // No strength per member repairs nothing for nothing; no unit cost sets no funds limit.
    EXPECT_EQ(RepairCostOf(3, 100, 25, 0, 3, 500).cost, 300);
    EXPECT_EQ(RepairCostOf(1, 100, 25, 0, 3, 500).cost, 0);
    const RepairCost free = RepairCostOf(2, 0, 25, 10, 3, 0);
    EXPECT_EQ(free.added, 3);
    EXPECT_EQ(free.cost, 0);
}

TEST(PackSteps, ArrowsStepOverUnusablePacks)
{
    const std::array<bool, 4> zeroToTwo = {true, true, true, false};
    EXPECT_EQ(StepPack(zeroToTwo, 2, 1), 0);
    EXPECT_EQ(StepPack(zeroToTwo, 0, -1), 2);
    const std::array<bool, 4> gap = {true, false, true, false};
    EXPECT_EQ(StepPack(gap, 0, 1), 2);
    EXPECT_EQ(StepPack(gap, 2, 1), 0);
    EXPECT_EQ(StepPack(gap, 0, -1), 2);
    EXPECT_EQ(StepPack({true, false, false, false}, 0, 1), 0);
    // Price 7, 4 rounds, 3 of 5 members.
    EXPECT_EQ(SlotChangeCost(7, 4, 3, 5), 17);
    EXPECT_EQ(SlotChangeCost(7, 0, 3, 5), 0);
    EXPECT_EQ(SlotChangeCost(7, 4, 3, 0), 0);
}

TEST(ForecastSlots, PreviousAndNextWrapAndSkipUnselectableSlots)
{
    const std::array<int, 5> all = {0, 1, 2, 3, 4};
    struct Case
    {
        std::array<int, 5> list;
        int index, dir, expected;
    } const cases[] = {
        {all, 4, 1, 0},
        {all, 0, -1, 4},
        {all, -1, -1, 4},
        {all, -1, 1, 0},
        {{-1, 1, -1, 3, -1}, 3, 1, 1},
        {{-1, 1, -1, 3, -1}, 1, -1, 3},
        {{-1, -1, 2, -1, -1}, 2, 1, 2}, // only the current one: it comes back (no change)
        {{-1, -1, -1, -1, -1}, -1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepSlot(c.list, c.index, c.dir), c.expected) << c.index << " dir " << c.dir;
}

TEST(ForecastSlots, SkillDoublingHoldsAtTheLargest16BitValue)
{
    EXPECT_EQ(DoubleSaturated(60), 120);
    EXPECT_EQ(DoubleSaturated(16383), 32766);
    EXPECT_EQ(DoubleSaturated(16384), 32767);
    EXPECT_EQ(DoubleSaturated(30000), 32767);
    EXPECT_STREQ(DisplayModeText(1), "リアルファイト");
    EXPECT_STREQ(DisplayModeText(2), "戦闘表示なし");
    EXPECT_STREQ(DisplayModeText(3), "");
}

} // namespace
