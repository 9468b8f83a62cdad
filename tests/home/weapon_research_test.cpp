// Buying research levels on the demo tables: the levels and spans of the
// thresholds, the cost, the points on the weapon and its transform target,
// the stores of the hangar units and the achievements.
#include "home/weapon_research.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/map_fixtures.h"
#include "model/weapon_info.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using namespace ov::home;
using namespace ov::model;

constexpr int kTank = 3854, kTankUpgrade = 3855; // thresholds 200, 500, 1000

// A fresh demo document each test: nothing seen, no points, 10,000 in funds.
class Research : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc_ = test::DemoDocument();
        corps().Init();
        corps().funds = 10000;
    }
    KVORDocument& doc() { return *doc_; }
    MyCorpsInfo_t& corps() { return doc().corps().getCorpsInfo(); }
    const WeaponInfo_t& Tank() { return doc().tables().getWeaponInfo(kTank); }
    // A hangar unit of the weapon with its set's base stores; the weapon acquired.
    CorpsUnitRecord& Unit(int slot, int weapon)
    {
        CorpsUnitRecord& u = corps().units[size_t(slot)];
        u = CorpsUnitRecord();
        u.inUse = 1;
        u.weaponNo = uint16_t(weapon);
        const WeaponInfo_t& w = doc().tables().getWeaponInfo(weapon);
        for (int j = 0; j < kWeaponSlots; ++j)
            u.ammo[size_t(j)] = w.sets[0].ammo[j];
        u.fuel = w.sets[0].fuel;
        doc().corps().markWeaponSeen(doc().tables().getWeaponIndexEntry(weapon) - 1, true);
        return u;
    }
    std::unique_ptr<KVORDocument> doc_;
};

TEST_F(Research, LevelsCountTheThresholdsReachedAndTheSpanIsTheWholeLevel)
{
    struct Case
    {
        uint32_t points;
        int level;
        int64_t span;
    };
    for (const Case& c : {Case{0, 0, 200}, Case{199, 0, 200}, Case{200, 1, 300}, Case{350, 1, 300},
                          Case{999, 2, 500}, Case{1000, 3, 0}, Case{5000, 3, 0}}) {
        doc().setDevelopPoints(kTank, c.points);
        const ResearchStep s = ResearchStepOf(doc(), kTank);
        EXPECT_EQ(s.level, c.level) << c.points;
        EXPECT_EQ(s.Span(), c.span) << c.points;
    }
    EXPECT_EQ(ResearchStepOf(doc(), 1).level, -1); // no development record
}

TEST_F(Research, TheCostIsRateTimesSpanAndANegativeFactorNeverPays)
{
    EXPECT_EQ(ResearchCost(100, 200), 200u);
    EXPECT_EQ(ResearchCost(150, 333), 499u);
    EXPECT_GT(ResearchCost(-20, 200), uint64_t(std::numeric_limits<int32_t>::max()));
    EXPECT_GT(ResearchCost(100, -1), uint64_t(std::numeric_limits<int32_t>::max()));
    // Such a cost buys nothing.
    corps().funds = kCorpsMaxFunds;
    EXPECT_FALSE(BuyResearchLevel(doc(), kTank, -20, {kTank}).bought);
    EXPECT_EQ(corps().funds, kCorpsMaxFunds);
    EXPECT_EQ(doc().getDevelopPoints(kTank), 0u);
}

TEST_F(Research, BuyingALevelPaysAddsPointsToBothTypesAndRaisesTheUnitsStores)
{
    ASSERT_EQ(Tank().upgradeTarget, kTankUpgrade + 1);
    CorpsUnitRecord& unit = Unit(0, kTank);
    CorpsUnitRecord& upgraded = Unit(1, kTankUpgrade);
    const CorpsUnitRecord before = unit, upgradedBefore = upgraded;
    doc().setDevelopPoints(kTankUpgrade, 50);

    const ResearchPurchase p = BuyResearchLevel(doc(), kTank, 150, ResearchListWeapons(doc(), 0));
    ASSERT_TRUE(p.bought);
    EXPECT_EQ(p.span, 200);
    EXPECT_EQ(p.cost, 300u);
    EXPECT_EQ(corps().funds, 10000 - 300);
    EXPECT_EQ(doc().getDevelopPoints(kTank), 200u);
    EXPECT_EQ(doc().getDevelopPoints(kTankUpgrade), 250u);
    EXPECT_EQ(p.newLevel, 1);
    EXPECT_EQ(p.achievements, (std::vector<int>{22}));

    // Level 1 of the tank: ammunition +2 on the slots that have some, fuel +5 %.
    const int ammoGain = doc().sumResearchBonus(kTank, 0, 1);
    const int fuelPercent = doc().sumResearchBonus(kTank, 2, 1);
    ASSERT_GT(ammoGain, 0);
    for (int j = 0; j < kWeaponSlots; ++j)
        EXPECT_EQ(unit.ammo[size_t(j)], Tank().sets[0].ammo[j] ? before.ammo[size_t(j)] + ammoGain : before.ammo[size_t(j)])
            << j;
    EXPECT_EQ(unit.fuel, before.fuel + Tank().sets[0].fuel * fuelPercent / 100);
    // The transform target's units are not touched.
    EXPECT_EQ(upgraded.ammo, upgradedBefore.ammo);
    EXPECT_EQ(upgraded.fuel, upgradedBefore.fuel);

    // From inside a level the purchase still adds the whole span.
    doc().setDevelopPoints(kTank, 350);
    EXPECT_EQ(BuyResearchLevel(doc(), kTank, 100, {kTank}).span, 300);
    EXPECT_EQ(doc().getDevelopPoints(kTank), 650u);
}

TEST_F(Research, ShortFundsAndTheLastLevelBuyNothing)
{
    Unit(0, kTank);
    corps().funds = 199;
    EXPECT_FALSE(BuyResearchLevel(doc(), kTank, 100, {kTank}).bought);
    EXPECT_EQ(doc().getDevelopPoints(kTank), 0u);
    corps().funds = 200;
    EXPECT_TRUE(BuyResearchLevel(doc(), kTank, 100, {kTank}).bought);
    EXPECT_EQ(corps().funds, 0);

    corps().funds = 10000;
    doc().setDevelopPoints(kTank, 1000);
    EXPECT_FALSE(BuyResearchLevel(doc(), kTank, 100, {kTank}).bought);
    EXPECT_EQ(corps().funds, 10000);
}

TEST_F(Research, StoresStopAtTheirFieldsLargestValue)
{
    CorpsUnitRecord& unit = Unit(0, kTank);
    int slot = -1;
    for (int j = 0; j < kWeaponSlots && slot < 0; ++j)
        if (Tank().sets[0].ammo[j])
            slot = j;
    ASSERT_GE(slot, 0);
    ASSERT_GT(Tank().sets[0].fuel, 0);
    unit.ammo[size_t(slot)] = 254;
    unit.fuel = 65530;
    ASSERT_TRUE(BuyResearchLevel(doc(), kTank, 100, {kTank}).bought);
    EXPECT_EQ(unit.ammo[size_t(slot)], 255);
    EXPECT_EQ(unit.fuel, 65535);
}

TEST_F(Research, TheListTakesAcquiredTypesWithADevelopmentRecordAndAUnit)
{
    EXPECT_TRUE(ResearchListWeapons(doc(), 0).empty());
    Unit(0, kTank);
    Unit(1, 2001);  // air
    Unit(2, 4001);  // sea
    EXPECT_EQ(ResearchListWeapons(doc(), 0), (std::vector<int>{2001, kTank, 4001}));
    EXPECT_EQ(ResearchListWeapons(doc(), 1), (std::vector<int>{2001}));
    EXPECT_EQ(ResearchListWeapons(doc(), 2), (std::vector<int>{kTank}));
    EXPECT_EQ(ResearchListWeapons(doc(), 3), (std::vector<int>{4001}));
    // A unit of a type not acquired does not list it.
    CorpsUnitRecord& other = corps().units[5];
    other.inUse = 1;
    other.weaponNo = 3801;
    EXPECT_EQ(ResearchListWeapons(doc(), 2), (std::vector<int>{kTank}));

    // The tabs count every type (tab 0) or the acquired ones of the class,
    // whatever the list's other conditions; stepping skips empty tabs.
    EXPECT_EQ(CountClassWeapons(doc(), 0), doc().tables().getWeaponCount());
    EXPECT_EQ(CountClassWeapons(doc(), 2), 1);
    // Only the sea type acquired: from all, the next tab with a type is sea.
    doc_ = test::DemoDocument();
    doc().corps().markWeaponSeen(doc().tables().getWeaponIndexEntry(4001) - 1, true);
    EXPECT_EQ(StepClassTab(doc(), 0, +1), 3);
    EXPECT_EQ(StepClassTab(doc(), 3, +1), 0);
    EXPECT_EQ(StepClassTab(doc(), 0, -1), 3);
}

TEST(ResearchAchievementsTable, LevelSumsUnlockTwentyTwoFourteenAndFive)
{
    struct Case
    {
        int sum;
        std::vector<int> unlocked;
    };
    for (const Case& c : {Case{0, {}}, Case{1, {22}}, Case{49, {22}}, Case{50, {22, 14}}, Case{99, {22, 14}},
                          Case{100, {22, 14, 5}}})
        EXPECT_EQ(ResearchAchievements(c.sum), c.unlocked) << c.sum;
}

} // namespace
