// The battle calculation and the action executor on small fixtures: slot
// choice, the forecast record, volley bounds and replays, and the executor's
// experience, removal, refusal and request waits.
#include "rules/battle/action_executor.h"
#include "rules/battle/battle_calc.h"
#include "rules/battle/level_notes.h"
#include "rules/framework/screen_link.h"
#include "battle_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ov::rules {
namespace {

using namespace ov::model;
using test::BattleWorld;

// With ten strength per member, two members are the 20 points allowed on either side of the
// expected damage. The bound holds for a normal volley, and the full damage flag lifts it.
TEST_F(BattleWorld, VolleyStaysWithinTwoMembersOfExpectedUnlessFullDamage)
{
    Full(0, 0, 2, 2);
    Full(1, 0, 3, 2);
    BattleForecastRecord base = Prepared(60);
    // Damage and shots are set after Prepared, because its Calculate has already filled them with
    // the gun's own 5 and 2.
    base.half[0].damage = 10;
    base.half[0].shots = 1;
    const int expected = CalcRecordExpectedDamage(doc(), 0, base);
    // The target holds 100 strength in all. An expectation between 30 and 70 keeps both bounds, 20
    // lower and 20 higher, inside 0 to 100, so neither is met merely because the target ran out.
    ASSERT_GT(expected, 30);
    ASSERT_LT(expected, 70);
    bool aboveUpper = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        BattleForecastRecord r = base;
        SeedRandomTable(doc(), seed);
        FireVolley(doc(), r, 0, false);
        EXPECT_GE(Dealt(r), expected - 20) << seed;
        EXPECT_LE(Dealt(r), expected + 20) << seed;
        for (int16_t s : r.half[1].after)
            EXPECT_GE(s, 0);
        BattleForecastRecord full = base;
        // Seeding again starts the full damage volley from the same table as the normal one, so
        // the flag is the only difference between the two.
        SeedRandomTable(doc(), seed);
        FireVolley(doc(), full, 0, true);
        // One seed above the bound is enough; single full damage volleys may well stay below it.
        aboveUpper |= Dealt(full) > expected + 20;
    }
    EXPECT_TRUE(aboveUpper);
}

TEST_F(BattleWorld, ShortVolleyIsToppedUpToTheLowerBound)
{
    Full(0, 0, 2, 2);
    Full(1, 0, 3, 2);
    BattleForecastRecord r = Prepared(99);
    r.half[0].damage = 40; // rolls as low as 20 per hit; expected counts 30
    r.half[0].shots = 1;
    r.half[1].evasion = 0;
    SeedRandomTable(doc(), 5);
    const int expected = CalcRecordExpectedDamage(doc(), 0, r);
    FireVolley(doc(), r, 0, false);
    // Ten members of ten can lose no more than 100, so the lower bound is cut to that when the
    // expectation lies higher.
    EXPECT_GE(Dealt(r), std::min(100, expected - 20));
}

TEST_F(BattleWorld, SameRandomTableGivesTheSameFight)
{
    Full(0, 0, 2, 2);
    Full(1, 0, 3, 2);
    BattleForecastRecord base = Prepared(55);
    SeedRandomTable(doc(), 9);
    GetRandom(doc(), 0, 99);                             // the table is part way through, as in a game
    const RandomPool stored = doc().turn().randomPool(); // what a save keeps
    BattleForecastRecord first = base;
    FireVolley(doc(), first, 0, false);
    // The first volley has used up draws, so the pool must be put back before the second one;
    // otherwise it would go on from a later place in the table.
    doc().turn().randomPool() = stored; // reloaded
    BattleForecastRecord again = base;
    FireVolley(doc(), again, 0, false);
    EXPECT_EQ(first.half[1].after, again.half[1].after);
    // The record itself survives its byte form unchanged.
    uint8_t bytes[kForecastRecordBytes];
    first.Encode(bytes);
    BattleForecastRecord back;
    back.Decode(bytes);
    EXPECT_EQ(back.half[1].after, first.half[1].after);
}

// Only the last of the ten places is occupied, so wherever the search for a victim begins, it has
// to pass the empty places and end at index 9. Empty places must stay at 0 and not go negative.
TEST_F(BattleWorld, CyclicMemberSearchFindsTheLastStandingPlace)
{
    Full(0, 0, 2, 2);
    TroopRecord& t = Full(1, 0, 3, 2, 0);
    t.members[9] = 10;
    BattleForecastRecord r = Prepared(99);
    r.half[0].shots = 1;
    // One member with one shot leaves a single hit to place, and the fixed seed makes the outcome
    // the same on every run.
    r.half[0].members = 1;
    SeedRandomTable(doc(), 3);
    FireVolley(doc(), r, 0, true);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(r.half[1].after[i], 0);
    EXPECT_LT(r.half[1].after[9], 10);
}

TEST_F(BattleWorld, CalculateKeepsPresetFieldsAndHexTargetsStayEmpty)
{
    Full(0, 0, 2, 2);
    Full(1, 0, 3, 2);
    BattleForecastRecord r;
    SetAttackerTroop(doc(), r, 0, 0);
    SetDefender(doc(), r, 1, 0);
    r.half[0].slot = 0;
    // A hit value set beforehand counts as given: Calculate works out rawHit beside it but leaves
    // the 77 alone.
    r.half[0].hit = 77;
    Calculate(doc(), r);
    EXPECT_EQ(r.half[0].hit, 77);
    EXPECT_GT(r.half[0].rawHit, 0);
    EXPECT_EQ(r.half[0].damage, 5);
    EXPECT_EQ(r.half[0].shots, 2);

    BattleForecastRecord h;
    SetAttackerTroop(doc(), h, 0, 0);
    // For a hex target the last argument packs the position, column in the low byte and row in the
    // next: 3 | (2 << 8) is 515 and unpacks to column 3, row 2.
    SetDefender(doc(), h, kHexTargetCode, 3 | (2 << 8));
    EXPECT_TRUE(h.IsNonTroopTarget(1));
    EXPECT_FALSE(h.HasTroop(1));
    EXPECT_EQ(h.half[1].column, 3);
    EXPECT_EQ(h.half[1].row, 2);
    h.half[0].slot = 0;
    Calculate(doc(), h);
    EXPECT_GT(h.half[0].hit, 0);
    EXPECT_EQ(h.half[1].hit, 0);
    EXPECT_EQ(h.half[1].evasion, 0);
    // The attacker's last four modifiers, and all of the target's, stay 0 when no troop stands on
    // the other side.
    for (int w = 4; w < 8; ++w)
        EXPECT_EQ(h.half[0].modifiers[size_t(w)], 0);
    for (int32_t m : h.half[1].modifiers)
        EXPECT_EQ(m, 0);
}

// The training's bonuses (stored at the phase record's end by the home
// base's training page) go to the halves of person-played sides only: hit to
// the raw hit chance, endurance to the display value, either sign.
TEST_F(BattleWorld, TheTrainingBonusesGoToThePersonPlayedHalfOnly)
{
    Full(0, 0, 2, 2);
    Full(1, 0, 3, 2);
    // Each calculation gets a new record, since Calculate keeps fields that are already set and a
    // reused record could carry over old values.
    auto calculate = [&] {
        BattleForecastRecord r;
        SetAttackerTroop(doc(), r, 0, 0);
        SetDefender(doc(), r, 1, 0);
        r.half[0].slot = 0;
        Calculate(doc(), r);
        return r;
    };
    // SetUp gave all four sides the value 2 for the computer; only side 0 becomes person-played
    // here, so side 1 serves as the comparison.
    doc().sides().getSide(0).inPlay = 1;
    const BattleForecastRecord plain = calculate();
    // The first argument is the endurance bonus, which shows up in display as -3, and the second
    // the hit bonus, which shows up in rawHit as +7.
    doc().turn().phase().SetTrainingBonus(-3, 7);
    const BattleForecastRecord trained = calculate();
    EXPECT_EQ(trained.half[0].rawHit, plain.half[0].rawHit + 7);
    EXPECT_EQ(trained.half[0].display, plain.half[0].display - 3);
    EXPECT_EQ(trained.half[1].rawHit, plain.half[1].rawHit) << "the computer's half";
    EXPECT_EQ(trained.half[1].display, plain.half[1].display);
    EXPECT_EQ(doc().turn().phase().bytes[2346], 7) << "stored at the record's end";
    doc().turn().phase().SetTrainingBonus(0, 0);
}

TEST_F(BattleWorld, CheaperSlotWinsWhenBothWipeTheTargetOut)
{
    gun.slots[1] = gun.slots[0];
    // The entry is copied before the values below are set, so both slots share their flags and
    // differ just in damage and cost.
    gun.entries[1] = gun.entries[0];
    gun.entries[0].armsValue3 = 40; // more damage, dearer
    gun.entries[0].armsValue5 = 50;
    gun.entries[1].armsValue3 = 20;
    gun.entries[1].armsValue5 = 10;
    gun.entries[0].attack[6] = gun.entries[1].attack[6] = 200;
    Full(0, 0, 2, 2).ammo[1] = 5;
    // The target is a single member of strength 1. Either slot kills it, the kill counts tie at 1,
    // and the cost of 10 against 50 decides for slot 1.
    Full(1, 0, 3, 2, 1, 1);
    SlotChoice c;
    c.fromCol = 2, c.fromRow = 2, c.targetSide = 1, c.targetTroop = 0;
    c.required = 0x08;
    int kills = -1;
    EXPECT_EQ(ChooseAttackSlot(doc(), 0, 0, c, &kills), 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(BattleWorld, ExhaustedTroopHasNoHitChanceNorSlot)
{
    Full(0, 0, 2, 2).condition = 100;
    Full(1, 0, 3, 2);
    SlotChoice c;
    c.fromCol = 2, c.fromRow = 2, c.targetSide = 1, c.targetTroop = 0;
    // With the fatigue option still off, a condition of 100 does not matter and a slot is found;
    // the same query fails once the option is on.
    EXPECT_GE(ChooseAttackSlot(doc(), 0, 0, c), 0);
    doc().turn().setRuleOption(kOption37Fatigue, 1);
    EXPECT_EQ(CalcHitChance(doc(), 0, 0, 1, 0, 3, 2, 0), 0);
    EXPECT_EQ(ChooseAttackSlot(doc(), 0, 0, c), kNoSlot);
    doc().turn().setRuleOption(kOption37Fatigue, 0);
}

TEST_F(BattleWorld, WipingOutThreeMembersAtLevelZeroEarnsFiftyEight)
{
    doc().turn().setRuleOption(kOption38Experience, 1);
    Full(0, 0, 2, 2);
    Full(1, 0, 3, 2, 3, 1);
    BattleForecastRecord r = Prepared(99);
    // Without a slot and with hit 0 the defender does not strike back, so the attacker's
    // experience comes from its own three kills alone.
    r.half[1].slot = kNoSlot;
    r.half[1].hit = 0;
    SeedRandomTable(doc(), 1);
    ActionState state;
    RecordingScreenLink link;
    ActionResult res = executeAction(doc(), r, state, link, ActionSettings{});
    EXPECT_FALSE(res.refused);
    // These are the sums of the pure formula for level 0 on both sides: 58 for three kills with a
    // wipe-out, and 5 for the side that hit nothing.
    EXPECT_EQ(Troop(doc(), 0, 0).GetExperience(), 58);
    EXPECT_EQ(Troop(doc(), 1, 0).GetExperience(), 5);
    EXPECT_EQ(Troop(doc(), 1, 0).CountMembers(), 0);
    TroopRef ref;
    // The side in a TroopRef counts from one, so 2 stands for side index 1. The check also passes
    // if the lookup finds no troop at all.
    EXPECT_FALSE(doc().getHexTroop(3, 2, 3, ref) && ref.side == 2); // hex entry cleared
    EXPECT_EQ(r.half[1].after, r.half[1].before);                   // the record comes back as prepared
    EXPECT_NE(link.text().find("occurrence 7 -1 2 0 0"), std::string::npos);
    EXPECT_NE(link.text().find("occurrence 5 -1 1 -1 2"), std::string::npos);
    EXPECT_NE(link.text().find("notify 1267 0 0"), std::string::npos);
    doc().turn().setRuleOption(kOption38Experience, 0);
}

TEST_F(BattleWorld, RefusingHumanAttackerLeavesTroopsUntouched)
{
    Full(0, 0, 2, 2);
    Full(1, 0, 3, 2);
    doc().sides().getSide(0).inPlay = 1; // human attacker outside its own phase
    doc().turn().phase().bytes[4] = 3;
    BattleForecastRecord r = Prepared(99);
    r.half[1].slot = kNoSlot;
    ActionState state;
    RecordingScreenLink link;
    link.answer = -1;
    ActionSettings settings;
    settings.confirmFights = true;
    // The members are copied by value here, so the comparison after the refusal is against the
    // state before the action.
    const auto before = Troop(doc(), 1, 0).members;
    ActionResult res = executeAction(doc(), r, state, link, settings);
    EXPECT_TRUE(res.refused);
    // Besides the result flag, a refusal is marked in the record itself by taking away the
    // attacker's slot.
    EXPECT_EQ(r.half[0].slot, kNoSlot);
    EXPECT_EQ(Troop(doc(), 1, 0).members, before);
    EXPECT_FALSE(state.actionRunning);
}

// The link gives no answer in either case, so the wait has to end by itself, first for want of a
// screen and then because the end request is set. Both count as not refused, which is 1.
TEST_F(BattleWorld, RequestWaitsEndWithoutScreenOrWhenTheGameStops)
{
    RecordingScreenLink link;
    link.answerNow = false;
    link.subWindow = false; // no map command thread, no screen: answered as not refused
    EXPECT_EQ(SendRequestAndWait(doc(), link, REQ_FORECAST, 0), 1);
    link.subWindow = true;
    doc().turn().handOver().endRequest = 1;
    EXPECT_EQ(SendRequestAndWait(doc(), link, REQ_BATTLE_3D, 0), 1);
    doc().turn().handOver().endRequest = 0;
}

// A screen that answers later, from another thread, while the asking
// thread's own busy byte stays set for the whole message.
class LateScreen : public RecordingScreenLink
{
public:
    // The test must join this thread before the link goes out of scope, since destroying a
    // joinable std::thread ends the program.
    std::thread answerer;
    void sendRequest(int number, intptr_t param, zqCEvent& ev) override
    {
        log.push_back({'R', number, int64_t(param), 0, 0, 0});
        // The event is captured by reference and belongs to the asking side, so it has to stay
        // alive until the signal; the asker's wait sees to that.
        answerer = std::thread([&ev] {
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            // The answer is stored before the signal, so the woken thread reads -1 and not an
            // older value.
            ev.setAnswer(-1);
            ev.signal();
        });
    }
};

TEST_F(BattleWorld, RequestFromABusyCommandThreadStillGetsItsAnswer)
{
    doc().turn().handOver().mapCommandBusy = 1;
    LateScreen link;
    EXPECT_EQ(SendRequestAndWait(doc(), link, REQ_FORECAST, 0), -1);
    link.answerer.join();
    doc().turn().handOver().mapCommandBusy = 0;
}

} // namespace
} // namespace ov::rules

namespace ov::rules {
namespace {

// The two numbers before the last argument are the experience before and after. Four calls produce
// exactly one request: the others fail on an unchanged level, on level 9, or on the final flag
// being false.
TEST_F(BattleWorld, LevelChangeIsShownOnlyWhenTheLevelRisesBelowNine)
{
    Full(0, 0, 2, 2);
    doc().turn().phase().bytes[8] = 0; // side 0 views
    RecordingScreenLink link;
    EXPECT_TRUE(noteLevelUp(doc(), link, 0, 0, 2, 2, 0, 500, true));
    EXPECT_FALSE(noteLevelUp(doc(), link, 0, 0, 2, 2, 600, 700, true));     // same level
    EXPECT_FALSE(noteLevelUp(doc(), link, 0, 0, 2, 2, 40500, 40500, true)); // level 9
    EXPECT_FALSE(noteLevelUp(doc(), link, 0, 0, 2, 2, 0, 500, false));
    EXPECT_EQ(link.text(), "request 1228\n");
    doc().turn().phase().bytes[8] = 8;
}

TEST_F(BattleWorld, AmmunitionCostRoundsUpPerSlotForPresentMembers)
{
    // The full crew of 10 is the divisor: the cost of a whole refill is scaled by the members
    // present, five in the first case and three in the second.
    gun.members = 10;
    gun.sets[0].ammo[0] = 4;
    gun.entries[0].armsValue5 = 3;
    Full(0, 0, 2, 2, 5);
    EXPECT_EQ(getAmmoCostOf(doc(), 0, 0, 0), 0); // option 7 off
    doc().turn().setRuleOption(kOption7SupplyCostsFunds, 1);
    EXPECT_EQ(getAmmoCostOf(doc(), 0, 0, 0), 6); // 4 x 3 x 5 / 10
    Full(0, 0, 2, 2, 3);
    EXPECT_EQ(getAmmoCostOf(doc(), 0, 0, 0), 4); // 3.6 rounds up
    doc().turn().setRuleOption(kOption7SupplyCostsFunds, 0);
}

} // namespace
} // namespace ov::rules

namespace ov::rules {
namespace {

TEST_F(BattleWorld, RangedAttackSplashesEnemiesAroundTheTargetButNotFriends)
{
    gun.entries[0].attack[6] = 200;
    gun.entries[0].armsValue2 = 1; // blast radius
    // The attacker stands three columns away from the target, so this is a ranged attack and the
    // attacker is itself outside the blast radius of 1.
    Full(0, 0, 0, 2);
    Full(1, 0, 3, 2);
    Full(1, 1, 4, 2); // beside the target
    Full(0, 1, 3, 3); // the attacker's own side, beside the target
    Full(1, 2, 6, 6); // far away
    BattleForecastRecord r = Prepared(99);
    r.half[1].slot = kNoSlot;
    r.half[1].hit = 0;
    SeedRandomTable(doc(), 2);
    ActionState state;
    RecordingScreenLink link;
    ActionResult res = executeAction(doc(), r, state, link, ActionSettings{});
    EXPECT_TRUE(res.splashed);
    // Each troop starts with ten members of ten, so a sum below 100 means that the blast reached
    // it and exactly 100 that it was spared.
    EXPECT_LT(Troop(doc(), 1, 1).SumMembers(), 100);
    EXPECT_EQ(Troop(doc(), 0, 1).SumMembers(), 100);
    EXPECT_EQ(Troop(doc(), 1, 2).SumMembers(), 100);
    EXPECT_FALSE(Layers(doc()).placed.isPlaced(0, 4, 2)); // the area marks are gone
}

} // namespace
} // namespace ov::rules
