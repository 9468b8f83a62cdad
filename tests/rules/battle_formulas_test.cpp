// The battle's pure formulas and the byte layouts of its two exchange records.
#include "rules/battle/battle_formulas.h"
#include "rules/battle/battle_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace ov::rules {
namespace {

// The expected values follow power x (80 + aptitude / 2) percent with the fraction dropped: 100 at
// 50 gives 105, and 7 at 0 gives 5.6 and so 5. Power 1 would drop to 0 but is held at 1, and the
// largest 16-bit aptitude must not overflow: 3 x 328.475 gives 985.
TEST(BattleFormulas, SlotPowerScalesInSinglePrecision)
{
    struct Case
    {
        int power, aptitude, expected;
    };
    for (Case c : {Case{100, 0, 80},
                   {100, 40, 100},
                   {100, 50, 105},
                   {100, 100, 130},
                   {7, 0, 5},
                   {1, 0, 1},
                   {2, 0, 1},
                   {3, 65535, 985}})
        EXPECT_EQ(ScaleByAptitude(c.power, c.aptitude), c.expected) << c.power << " at " << c.aptitude;
}

TEST(BattleFormulas, LevelReduceAndNight)
{
    // Each level short of 10 costs 3 percent: level 9 takes 3 from 100, level 0 takes 30, and
    // level 10 takes nothing.
    EXPECT_EQ(100 + LevelModifier(9, 100), 97);
    EXPECT_EQ(100 + LevelModifier(0, 100), 70);
    EXPECT_EQ(LevelModifier(10, 100), 0);
    struct Reduce
    {
        int chance, percent, expected;
    };
    // 97 less 35 percent is 63.05 and so 63. The edges are less plain: 50 less all of it still
    // leaves 1, 100 comes down to 99, 10 less 120 percent goes to -2, and chances of 0 or less
    // come back as they were.
    for (Reduce c : {Reduce{97, 35, 63}, {50, 100, 1}, {10, 120, -2}, {100, 0, 99}, {0, 50, 0}, {-5, 0, -5}})
        EXPECT_EQ(ReducePercentChance(c.chance, c.percent), c.expected) << c.chance << "," << c.percent;
    // Day length 2: turns 1-2 day, 3-4 night, 5 day; starting at night the other way round.
    const bool dayStart[] = {false, false, true, true, false};
    for (int t = 1; t <= 5; ++t)
        EXPECT_EQ(IsNightTurnOf(2, 0, t), dayStart[t - 1]) << t;
    EXPECT_TRUE(IsNightTurnOf(2, 1, 1));
    EXPECT_TRUE(IsNightTurnOf(2, 1, 2));
    EXPECT_FALSE(IsNightTurnOf(2, 1, 3));
    EXPECT_FALSE(IsNightTurnOf(0, 0, 1)); // a day length of 0 counts as 1, never a division by zero
    EXPECT_TRUE(IsNightTurnOf(0, 0, 2));
}

TEST(BattleFormulas, DamageRollStaysBetweenHalfAndFull)
{
    std::mt19937 gen(7);
    int full = 0, draws = 0;
    const int n = 4000;
    // The wrapper counts the calls, so the test can also pin how many random numbers a hit uses;
    // an extra draw would shift every later roll of a replay.
    RandomDraw draw = [&](int lo, int hi) {
        ++draws;
        return std::uniform_int_distribution<int>(lo, hi)(gen);
    };
    for (int i = 0; i < n; ++i) {
        int d = RollDamagePerHit(10, draw);
        ASSERT_GE(d, 5);
        ASSERT_LE(d, 10);
        full += d == 10;
    }
    EXPECT_EQ(draws, n); // one draw per hit
    // Full damage should come up in about half of the rolls, 2000 of 4000. The margin of 400
    // leaves room for standard libraries that map the same generator to different numbers.
    EXPECT_NEAR(full, n / 2, n / 10);
    EXPECT_EQ(RollDamagePerHit(1, draw), 1);
    EXPECT_EQ(RollDamagePerHit(0, draw), 0);
    EXPECT_EQ(draws, n); // no draw at all for 1 or less
}

TEST(BattleFormulas, CriticalExperienceAndStrayOdds)
{
    EXPECT_EQ(CriticalChance(9, 0, 0, false, 0, 0), 27);
    EXPECT_EQ(CriticalChance(0, 5, 100, true, 10, 50), 45); // (5+5)x2=20, +10, x1.5
    // Both at level 0: the attacker wipes out three members, the defender hits nothing.
    EXPECT_EQ(FightExperience(0, 0, 3, true), 58);
    EXPECT_EQ(FightExperience(0, 0, 0, false), 5);
    EXPECT_EQ(FightExperience(2, 5, 1, false), 9);
    EXPECT_EQ(StrayShotOdds(0), 5);
    EXPECT_EQ(StrayShotOdds(9), 100);
    // Values above 9 give the same 100 as 9.
    EXPECT_EQ(StrayShotOdds(42), 100);
}

TEST(BattleRecords, ForecastOffsetsAndRoundTrip)
{
    BattleForecastRecord r;
    // Four different bytes show the order in the buffer: the low byte 0x04 has to come first.
    r.half[0].column = 0x01020304;
    r.half[0].sideCode = 3;
    r.half[0].slot = -1;
    r.half[0].before[9] = 77;
    r.half[0].expAfter = 40500;
    r.half[0].movedFirst = 1;
    r.half[0].modifiers[7] = -9;
    r.half[1].sideCode = kHexTargetCode;
    r.half[1].troop = 0x0504;
    r.half[1].revealed = 1;
    r.half[1].strikeOrder = 12;
    r.selfDestruct = 1;
    // The filler 0xEE makes a byte that Encode leaves out stand out, which is how the reserved
    // bytes are shown to be written as 0.
    std::vector<uint8_t> b(kForecastRecordBytes, 0xEE);
    r.Encode(b.data());
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(b[8], 3);
    EXPECT_EQ(b[16], 0xFF);
    EXPECT_EQ(b[17], 0xFF);
    EXPECT_EQ(b[36 + 18], 77);
    // 40500 does not fit a signed 16-bit number, so the experience has to survive as an unsigned
    // one.
    EXPECT_EQ(b[84] | (b[85] << 8), 40500);
    EXPECT_EQ(b[92], 1);
    // The modifiers start at 94 with four bytes each, so the eighth lies 28 bytes on; 0xF7 is the
    // low byte of -9.
    EXPECT_EQ(b[94 + 28], 0xF7);
    // The second half starts at byte 128, and the fields common to both halves follow from 256.
    EXPECT_EQ(b[128 + 8], 250);
    EXPECT_EQ(b[128 + 10], 0x04);
    EXPECT_EQ(b[128 + 11], 0x05);
    EXPECT_EQ(b[128 + 32], 12);
    EXPECT_EQ(b[128 + 93], 1);
    EXPECT_EQ(b[126], 0); // reserved bytes are written as 0
    EXPECT_EQ(b[256], 1);
    EXPECT_EQ(b[257], 0);
    EXPECT_EQ(b[259], 0);
    BattleForecastRecord back;
    back.Decode(b.data());
    std::vector<uint8_t> again(kForecastRecordBytes);
    back.Encode(again.data());
    // Encoding the decoded record again compares every byte at once, including fields without a
    // check of their own.
    EXPECT_EQ(again, b);
    EXPECT_TRUE(back.IsNonTroopTarget(1));
    EXPECT_FALSE(back.HasTroop(1));
    EXPECT_TRUE(back.HasTroop(0));
}

TEST(BattleRecords, RealFightOffsetsAndNames)
{
    ZezoZovevRecord z;
    z.side[0].weapon = 17;
    z.side[0].slot = -1;
    z.side[0].shown[0] = 5;
    z.side[1].troop = 300;
    z.side[1].fullDamage = 1;
    CopySjisName(z.side[0].weaponName, "Tank");
    // 16 two-byte characters need 32 bytes: the last one must give way to the terminator.
    std::string wide;
    for (int i = 0; i < 16; ++i)
        wide += "\x93\xfa";
    CopySjisName(z.side[1].armsName, wide.c_str());
    z.closeRange = 1;
    z.distance = 4;
    z.humanPhase = 1;
    std::vector<uint8_t> b(kZezoRecordBytes, 0xEE);
    z.Encode(b.data());
    EXPECT_EQ(b[0], 17);
    EXPECT_EQ(b[16], 0xFF);
    EXPECT_EQ(b[132], 5);
    EXPECT_EQ(std::memcmp(&b[188], "Tank\0", 5), 0);
    // The second side starts at 260, and 300 needs both bytes of the troop number.
    EXPECT_EQ(b[260 + 252] | (b[260 + 253] << 8), 300);
    EXPECT_EQ(b[260 + 256], 1);
    // Fifteen characters fill bytes 0 to 29, so 0xfa at 29 is the second byte of the last one
    // kept. Cutting at 31 bytes instead would leave half a character, a lone 0x93, at 30.
    EXPECT_EQ(b[260 + 220 + 29], 0xfa);
    EXPECT_EQ(b[260 + 220 + 30], 0);
    EXPECT_EQ(b[260 + 220 + 31], 0);
    EXPECT_EQ(b[520], 1);
    EXPECT_EQ(b[521], 4);
    EXPECT_EQ(b[522], 1);
    EXPECT_EQ(b[523], 0);
    ZezoZovevRecord back;
    back.Decode(b.data());
    std::vector<uint8_t> again(kZezoRecordBytes);
    back.Encode(again.data());
    EXPECT_EQ(again, b);
}

} // namespace
} // namespace ov::rules
