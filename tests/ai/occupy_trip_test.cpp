// An occupier's trip to its assigned base over several turns: on foot when
// the base is two turns away, else aboard its paired APC, which comes to a
// meeting hex, takes it on and sets it down near the base. Also the home
// defence cases where a troop stays put: a capital defender without a stop
// hex, the ring it keeps under the production options, and a troop in a
// base with nowhere to go.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours_defence.h"
#include "ai/behaviours_occupy.h"
#include "ai/think_ops.h"
#include "rules/rules_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

class OccupyTrip : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        Map(32, 8);
        gun.unitType = 32; // infantry that may occupy
        gun.flags = 0x80;
        gun.sets[0].moveRange = 3;
        gun.carrierClass = 4;
        apc = gun;
        apc.unitType = 25;
        apc.flags = 0;
        apc.sets[0].moveRange = 6;
        apc.cargoMask[0] = 4;
        apc.cargoCapacity[0] = 10;
        Troop10(1, 0, 31, 0); // the enemy side stays in play
    }
    void UnownedBaseAt(int col, int row)
    {
        doc().bases().setBaseCount(1);
        BaseRecord& b = doc().bases().getBase(0);
        b = BaseRecord();
        b.land = 31;
        b.col = col, b.row = row;
        doc().getHexOccupancy(col, row).base1 = 1;
    }
    // Infantry (troop 0) assigned to base 0 and an APC (troop 1) paired with it.
    void Pair(int infCol, int apcCol)
    {
        SetAssignedBase(Troop10(0, 0, infCol, 4), 1);
        TroopRecord& carrier = Troop10(0, 1, apcCol, 4);
        carrier.weapon = &apc;
        SetThinkTask(carrier, 5, 0, 0, 0);
    }
    // The infantry rides in the APC already.
    void Aboard()
    {
        TroopRecord& inf = doc().sides().getTroop(0, 0);
        TroopRecord& carrier = doc().sides().getTroop(0, 1);
        doc().setHexTroop(inf.col, inf.row, 3, 0, 0);
        inf.flags |= TROOP_CARRIED;
        inf.carrierIndex = 1;
        inf.col = carrier.col, inf.row = carrier.row;
        carrier.flags |= TROOP_CARRIES;
        carrier.SetCargoEntry(0, 0);
    }
    // Code 3 for the infantry once per turn until it has taken the base;
    // the number of turns it took, 0 when it never did.
    int TurnsToOccupy(int maxTurns)
    {
        for (int turn = 1; turn <= maxTurns; ++turn) {
            for (int i = 0; i < 2; ++i)
                doc().sides().getTroop(0, i).flags &= uint16_t(~TROOP_ACTED);
            KVORThinkTroop_NewOccupy b(doc(), 0, 0, 0);
            b.run();
            if (Base(doc(), 0).owner1 == 1)
                return turn;
        }
        return 0;
    }
    WeaponInfoAddSkill_t apc;
};

TEST_F(OccupyTrip, InfantryTwoTurnsFromItsBaseWalksThereAndOccupiesItWithoutItsApc)
{
    UnownedBaseAt(7, 4);
    Pair(2, 2 + 8);
    TroopRecord& carrier = doc().sides().getTroop(0, 1);
    carrier.col = 10, carrier.row = 1; // off the infantry's road
    doc().setHexTroop(10, 4, 3, 0, 0);
    doc().setHexTroop(10, 1, 3, 1, 1);
    EXPECT_EQ(TurnsToOccupy(3), 2) << All();
    EXPECT_TRUE(Said("troop=0 code=0 action=107")) << All();
    EXPECT_FALSE(Said("action=115"));
    EXPECT_EQ(int(carrier.col) * 100 + carrier.row, 1001) << "the APC is not called";
}

TEST_F(OccupyTrip, InfantryFartherAwayBoardsItsApcAndIsSetDownToOccupyTheBase)
{
    UnownedBaseAt(24, 4);
    Pair(2, 5);
    const TroopRecord& inf = doc().sides().getTroop(0, 0);
    const TroopRecord& carrier = doc().sides().getTroop(0, 1);
    // First turn: the APC waits where it stands (the quickest meeting hex),
    // the infantry walks over and boards, and the APC drives on with it.
    KVORThinkTroop_NewOccupy first(doc(), 0, 0, 0);
    first.run();
    ASSERT_TRUE(Said("troop=0 code=0 action=115")) << All();
    EXPECT_TRUE(inf.IsCarried());
    EXPECT_GT(int(carrier.col), 5) << All();
    EXPECT_EQ(GetThinkTask(inf).task, 3);
    // Later turns: the APC brings it to the get-off hex, from where it walks on.
    const int turns = TurnsToOccupy(4);
    EXPECT_GT(turns, 0) << All();
    EXPECT_TRUE(Said("troop=0 code=0 action=107")) << All();
    EXPECT_FALSE(inf.IsCarried());
    // Three turns in all; on foot, 22 hexes at 3 a turn would take eight.
    EXPECT_LE(turns + 1, 3);
}

TEST_F(OccupyTrip, CarriedInfantryStaysAboardUntilItsApcStandsOnTheGetOffHex)
{
    UnownedBaseAt(24, 4);
    Pair(2, 3);
    TroopRecord& inf = doc().sides().getTroop(0, 0);
    TroopRecord& carrier = doc().sides().getTroop(0, 1);
    Aboard();
    KVORThinkTroop_NewOccupy b(doc(), 0, 0, 0);
    EXPECT_FALSE(b.run());
    EXPECT_GT(int(carrier.col), 3) << All();
    EXPECT_TRUE(inf.IsCarried());
    EXPECT_FALSE(inf.HasActed());
    EXPECT_FALSE(Said("troop=0 code=0")) << All();
}

TEST_F(OccupyTrip, AnOccupierKeepsABaseThatOnlyItsTransportGetsItTo)
{
    UnownedBaseAt(24, 4);
    Pair(2, 3);
    TroopRecord& inf = doc().sides().getTroop(0, 0);
    SetAssignedBase(inf, 0);
    inf.fuel = 5; // the base is beyond its own fuel
    SetThinkTask(inf, 3, 24, 4, 1);
    auto keeps = [&] {
        MapSlot full = BuildFullMap(doc(), 0, 0, inf.fuel);
        KVORThinkTroop_Occupy b(doc(), 0, 0, 0);
        b.setMaps(full.get(), nullptr, nullptr);
        return b.tryInPlace();
    };
    EXPECT_FALSE(keeps()) << "on foot it never gets there";
    Aboard();
    EXPECT_TRUE(keeps()) << "aboard, the ride plan gets it there";
    EXPECT_EQ(GetThinkTask(inf).task, 3);
}

// ---- Staying put at home ----

struct HomeCase
{
    const char* what;
    int code; // 42 capital defence, 43 leaving a base
    std::vector<int> options;
    int produced, limit; // the side's production count and limit
    int fuel;
    int ring; // distance from the capital after the move; -1: the troop stays
};

class HomeStays : public test::AiWorldFixture, public ::testing::WithParamInterface<HomeCase>
{
};

TEST_P(HomeStays, TheTroopTakesItsRingOrStaysOpenToLaterRows)
{
    const HomeCase& c = GetParam();
    gun.sets[0].moveRange = 3;
    for (int o : c.options)
        doc().turn().setRuleOption(o, 1);
    doc().sides().getSide(0).productionCount = uint16_t(c.produced);
    doc().sides().getSide(0).productionLimit = uint16_t(c.limit);
    SetSideCapitalHex(doc(), 0, 5, 4);
    Troop10(1, 0, 11, 0);
    TroopRecord& t = Troop10(0, 0, c.code == 42 ? 9 : 0, c.code == 42 ? 4 : 0);
    t.fuel = uint8_t(c.fuel);
    if (c.code == 42) {
        SetThinkTask(t, 34);
    } else {
        // In a base in the corner, its two neighbours held by own troops.
        t.flags |= TROOP_IN_BASE;
        Troop10(0, 1, 1, 0);
        Troop10(0, 2, 0, 1);
    }
    MapSlot full = BuildFullMap(doc(), 0, 0, c.fuel);
    bool done = false;
    if (c.code == 42) {
        KVORThinkTroop_DefenseCapital b(doc(), 0, 0, 0);
        b.setMaps(full.get(), nullptr, nullptr);
        done = b.run();
    } else {
        KVORThinkTroop_ContainsOut b(doc(), 0, 0, 0);
        b.setMaps(full.get(), nullptr, nullptr);
        done = b.run();
    }
    if (c.ring < 0) {
        EXPECT_FALSE(done) << c.what;
        EXPECT_FALSE(t.HasActed()) << c.what << "\n" << All();
        EXPECT_EQ(int(t.col) * 100 + t.row, c.code == 42 ? 904 : 0) << c.what;
    } else {
        EXPECT_TRUE(t.HasActed()) << c.what << "\n" << All();
        EXPECT_EQ(HexDistance({t.col, t.row}, {5, 4}), c.ring) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    CapitalDefenceAndLeavingABase, HomeStays,
    ::testing::Values(HomeCase{"next to the capital", 42, {}, 0, 0, 50, 1},
                      HomeCase{"options 1 and 18 keep the six neighbours free", 42, {1, 18}, 0, 0, 50, 2},
                      HomeCase{"with option 6 below the production limit", 42, {1, 18, 6}, 4, 5, 50, 2},
                      HomeCase{"the production limit reached: neighbours again", 42, {1, 18, 6}, 5, 5, 50, 1},
                      HomeCase{"option 6 alone changes nothing", 42, {6}, 5, 5, 50, 1},
                      HomeCase{"no stop hex near the capital within its fuel", 42, {}, 0, 0, 1, -1},
                      HomeCase{"in a base with no stop hex within its fuel", 43, {}, 0, 0, 1, -1}));

TEST(OccupationTarget, NoBaseAlwaysPasses)
{
    auto doc = ov::rules::test::BareDocument(8, 8);
    for (int value : {0, -1})
        for (bool treaty : {false, true})
            EXPECT_TRUE(IsOccupationTarget(*doc, value, 0, treaty)) << value << treaty;
}

} // namespace
} // namespace ov::ai
