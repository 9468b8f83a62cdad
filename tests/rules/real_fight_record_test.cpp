// The fight record the executor hands to the screens with request 1196 when
// the battle display mode is 1: captured at the request, field by field at
// its stored offsets.
#include "rules/battle/action_executor.h"
#include "rules/battle/battle_calc.h"
#include "rules/battle/battle_formulas.h"
#include "model/game_messages.h"
#include "rules/battle/fight_display.h"
#include "rules/map/troop_queries.h"
#include "battle_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ov::rules {
namespace {

using namespace ov::model;

int32_t At(const std::vector<uint8_t>& b, size_t offset)
{
    int32_t v;
    std::memcpy(&v, &b[offset], 4);
    return v;
}

// Keeps each record as the screen would see it while the request waits.
class CapturingLink : public RecordingScreenLink
{
public:
    std::vector<std::vector<uint8_t>> records;
    void sendRequest(int number, intptr_t param, zqCEvent& ev) override
    {
        if (number == ov::REQ_BATTLE_3D) {
            std::vector<uint8_t> bytes(kZezoRecordBytes, 0xEE);
            if (param)
                reinterpret_cast<const ZezoZovevRecord*>(param)->Encode(bytes.data());
            records.push_back(param ? bytes : std::vector<uint8_t>());
        }
        RecordingScreenLink::sendRequest(number, param, ev);
    }
};

int DisplayModeOne()
{
    return 1;
}
int DisplayModeTwo()
{
    return 2;
}

class RealFightRecord : public test::BattleWorld
{
protected:
    void SetUp() override
    {
        BattleWorld::SetUp();
        gun.slots[0].armsName = "Cannon";
        gun.name = "Tank";
        SetFightDisplaySource(DisplayModeOne, true);
    }
    void TearDown() override
    {
        SetFightDisplaySource(nullptr);
        BattleWorld::TearDown();
    }
    // Runs the attack of troop (0, 0) on troop (1, 0) and returns the record sent.
    std::vector<uint8_t> Fight(int hit, int defenderSlot = kNoSlot, uint32_t seed = 1)
    {
        BattleForecastRecord r = Prepared(hit);
        r.half[1].slot = int16_t(defenderSlot);
        if (defenderSlot == kNoSlot)
            r.half[1].hit = 0;
        SeedRandomTable(doc(), seed);
        ActionState state;
        CapturingLink link;
        executeAction(doc(), r, state, link, ActionSettings{});
        EXPECT_EQ(link.records.size(), 1u);
        return link.records.empty() ? std::vector<uint8_t>() : link.records[0];
    }
};

constexpr size_t kSide = 260;

TEST_F(RealFightRecord, BothHalvesAtTheirOffsets)
{
    Full(0, 0, 2, 2, 4);
    TroopRecord& d = Full(1, 0, 3, 2, 3);
    d.characterNo1 = 0; // no character
    d.experience = 0;
    const std::vector<uint8_t> b = Fight(99);
    ASSERT_EQ(b.size(), kZezoRecordBytes);
    const TroopRecord& a = Troop(doc(), 0, 0);
    // The attacker: its weapon, slot 0 with its armament's name, four members.
    EXPECT_EQ(At(b, 0), gun.number);
    EXPECT_EQ(At(b, 4), gun.unitType);
    EXPECT_EQ(At(b, 8), 0);
    EXPECT_EQ(At(b, 12), 0); // side code
    EXPECT_EQ(At(b, 16), 0); // weapon slot
    EXPECT_EQ(At(b, 20), 4);
    EXPECT_EQ(At(b, 36), 3);  // layer
    EXPECT_EQ(At(b, 40), HexLandId(doc(), 2, 2));
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(At(b, 52 + 4 * i), i < 4 ? 10 : 0) << i;
        EXPECT_EQ(At(b, 132 + 4 * i), At(b, 92 + 4 * i)) << i; // shown as after
    }
    EXPECT_EQ(At(b, 172), 10);
    EXPECT_EQ(At(b, 176), gun.GetMemberCount());
    EXPECT_EQ(At(b, 180), a.GetCharacterIndex());
    EXPECT_EQ(std::memcmp(&b[188], "Tank\0", 5), 0);
    EXPECT_EQ(std::memcmp(&b[220], "Cannon\0", 7), 0);
    EXPECT_EQ(At(b, 252), 0); // troop index
    // The defender: no weapon slot, no armament name, no character; a member destroyed.
    EXPECT_EQ(At(b, kSide + 12), 1);
    EXPECT_EQ(At(b, kSide + 16), -1);
    EXPECT_EQ(b[kSide + 220], 0);
    EXPECT_EQ(At(b, kSide + 180), -1);
    EXPECT_EQ(At(b, kSide + 20), 3);
    const int after = At(b, kSide + 24);
    EXPECT_LT(after, 3);
    int standing = 0;
    for (size_t i = 0; i < 10; ++i) {
        const int32_t s = At(b, kSide + 92 + 4 * i);
        standing += s > 0;
        EXPECT_EQ(At(b, kSide + 132 + 4 * i), s);
        if (i >= 3) {
            EXPECT_EQ(At(b, kSide + 52 + 4 * i), 0);
            EXPECT_EQ(s, 0);
        }
    }
    EXPECT_EQ(standing, after);
    EXPECT_EQ(b[520], 1); // adjacent: exchange
    EXPECT_EQ(b[521], 1);
    EXPECT_EQ(b[523], 0);
}

TEST_F(RealFightRecord, AUsedUpAttackerIsShownAsItWasAfterTheExchange)
{
    gun.entries[0].flags |= 0x100;
    Full(0, 0, 2, 2, 2);
    Full(1, 0, 3, 2, 2);
    const std::vector<uint8_t> b = Fight(99, 0);
    ASSERT_EQ(b.size(), kZezoRecordBytes);
    EXPECT_EQ(At(b, 24), 0); // members after
    int shown = 0;
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(At(b, 92 + 4 * i), 0);
        shown += At(b, 132 + 4 * i) > 0;
    }
    EXPECT_GT(shown, 0);
}

TEST_F(RealFightRecord, ExchangeFlagByDistanceAndOption46)
{
    struct Case
    {
        int col, option46, exchange;
    };
    for (const Case& c : {Case{3, 0, 1}, Case{3, 1, 1}, Case{4, 0, 1}, Case{4, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.col) + " option " + std::to_string(c.option46));
        doc().turn().setRuleOption(46, uint8_t(c.option46));
        Full(0, 0, 2, 2, 2);
        Full(1, 0, c.col, 2, 2);
        const std::vector<uint8_t> b = Fight(50);
        ASSERT_EQ(b.size(), kZezoRecordBytes);
        EXPECT_EQ(b[520], c.exchange);
        EXPECT_EQ(b[521], c.col - 2);
        doc().setHexTroop(c.col, 2, 3, 0, 0);
    }
    doc().turn().setRuleOption(46, 0);
}

TEST_F(RealFightRecord, ACriticalHitIsMarked)
{
    doc().turn().setRuleOption(42, 1);
    bool found = false;
    for (uint32_t seed = 1; seed <= 300 && !found; ++seed) {
        TroopRecord& a = Full(0, 0, 2, 2, 4);
        a.experience = 5000;
        Full(1, 0, 3, 2, 4);
        const std::vector<uint8_t> b = Fight(80, kNoSlot, seed);
        ASSERT_EQ(b.size(), kZezoRecordBytes);
        EXPECT_EQ(At(b, kSide + 256), 0); // the defender did not fire
        found = At(b, 256) == 1;
    }
    EXPECT_TRUE(found);
    doc().turn().setRuleOption(42, 0);
}

// The overlay reads each half's critical flag from the turn state: every
// battle writes both halves, so a critical of an earlier battle never shows
// on a later one, and a half outside 0..1 reads as none.
TEST_F(RealFightRecord, TheCriticalFlagsOfEachHalfFollowTheLastBattle)
{
    TurnState& turn = doc().turn();
    struct Case
    {
        int option42;
        uint32_t seed;
    };
    // Critical hits off: an earlier battle's flags are cleared. On: the
    // attacker's flag follows its critical mark in the record, seed by seed.
    std::vector<Case> cases = {{0, 1}};
    for (uint32_t seed = 1; seed <= 40; ++seed)
        cases.push_back({1, seed});
    bool sawCritical = false, sawPlain = false;
    for (const Case& c : cases) {
        SCOPED_TRACE("option 42 " + std::to_string(c.option42) + " seed " + std::to_string(c.seed));
        turn.setCriticalHitFlag(0, true);
        turn.setCriticalHitFlag(1, true);
        turn.setRuleOption(42, uint8_t(c.option42));
        TroopRecord& a = Full(0, 0, 2, 2, 4);
        a.experience = 5000;
        Full(1, 0, 3, 2, 4);
        const std::vector<uint8_t> b = Fight(80, kNoSlot, c.seed);
        ASSERT_EQ(b.size(), kZezoRecordBytes);
        const bool marked = At(b, 256) == 1;
        EXPECT_EQ(turn.getCriticalHitFlag(0), marked);
        if (c.option42 == 0) {
            EXPECT_FALSE(turn.getCriticalHitFlag(0));
            EXPECT_FALSE(turn.getCriticalHitFlag(1));
        }
        (marked ? sawCritical : sawPlain) = true;
    }
    EXPECT_TRUE(sawCritical);
    EXPECT_TRUE(sawPlain);
    turn.setRuleOption(42, 0);
    // Halves outside the battle's two: never set, always read as none.
    turn.setCriticalHitFlag(0, true);
    turn.setCriticalHitFlag(1, true);
    for (int half : {-1, 2, 255}) {
        turn.setCriticalHitFlag(half, true);
        EXPECT_FALSE(turn.getCriticalHitFlag(half)) << half;
    }
    turn.setCriticalHitFlag(1, false);
    EXPECT_TRUE(turn.getCriticalHitFlag(0));
    EXPECT_FALSE(turn.getCriticalHitFlag(1));
}

TEST_F(RealFightRecord, OtherDisplayModesSendNoRecord)
{
    SetFightDisplaySource(DisplayModeTwo, true);
    Full(0, 0, 2, 2, 2);
    Full(1, 0, 3, 2, 2);
    BattleForecastRecord r = Prepared(50);
    ActionState state;
    CapturingLink link;
    executeAction(doc(), r, state, link, ActionSettings{});
    EXPECT_TRUE(link.records.empty());
}

} // namespace
} // namespace ov::rules
