// The corps' money and stock rules without any window: the one write of the
// funds and its clamps, purchase (refused for the funds, the hangar room or
// the free records), sale, maintenance, hiring and dismissal, treatment beds,
// renovation, research, the sortie cost and the results' bonus.
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/map_fixtures.h"
#include "model/side_record.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "model/weapon_info.h"
#include "rules/corps/corps_funds.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace ov::model;
using namespace ov::rules;

// Checks that a deal which is refused leaves both funds and goods as they were, and that one which
// goes through changes them together. A test sets the funds, calls one rule function and compares
// the returned outcome and amounts with the fields of the corps, the side or the turn options.
// Room and renovation prices come from records built by Facility, whose values grow evenly with
// the level, so each limit can be worked out by hand. The CorpsMoney tests share one document, so
// SetUp resets the parts they use, and some tests call it again halfway for a fresh start.
constexpr int kAir = 2001, kGround = 3854;

// Copies the float byte by byte because the record is a raw byte array and the offsets used, such
// as 81 and 121, are not multiples of four; writing through a float pointer would be misaligned.
// The caller must leave room for four bytes after the offset.
void PutFloat(InvestRecord& r, size_t at, float f)
{
    std::memcpy(&r.bytes[at], &f, sizeof f);
}

// Effect `effect` + L at level L; the step from L costs `step` x (L + 1).
InvestRecord Facility(float effect, float step)
{
    InvestRecord r;
    // Ten effects fill bytes 81 to 120, so the steps can start right after them at 121. With
    // effect 3 the value is 3 at level 0 and 5 at level 2.
    for (int level = 0; level < 10; ++level)
        PutFloat(r, size_t(81 + 4 * level), effect + float(level));
    // One step fewer than there are levels, since nothing leads on from level 9. With step 100 the
    // price is 100 from level 0 and 900 from level 8.
    for (int level = 0; level < 9; ++level)
        PutFloat(r, size_t(121 + 4 * level), step * float(level + 1));
    return r;
}

TEST(CorpsFundsStore, SumsInSixtyFourBitsAndClampsToTheField)
{
    auto corps = std::make_unique<MyCorpsInfo_t>();
    struct Case
    {
        int64_t start, delta, stored;
    };
    // The limits are not symmetric: the top is 99999999, the bottom is the smallest 32-bit value.
    // 2000000000 + 2000000000 is 4000000000, which would wrap to -294967296 in 32 bits and so
    // escape the cap.
    const Case cases[] = {
        {0, 5, 5},
        {99999998, 1, 99999999},
        {99999999, 1, 99999999},            // the cap
        {2000000000, 2000000000, 99999999}, // no 32-bit wrap on the way
        {0, INT64_MAX, 99999999},
        {-5, 0, -5}, // negative funds stay
        {INT32_MIN, -1, INT32_MIN},
        {0, INT64_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        StoreCorpsFunds(*corps, c.start);
        EXPECT_EQ(AddCorpsFunds(*corps, c.delta), c.stored) << c.start << " + " << c.delta;
        EXPECT_EQ(corps->funds, c.stored);
    }
}

TEST(CorpsFundsStore, APaymentNeedsFundsAtLeastThePrice)
{
    auto corps = std::make_unique<MyCorpsInfo_t>();
    struct Case
    {
        int64_t funds, price;
        FundsOutcome outcome;
        int64_t after;
    };
    // Funds of -1 do not even cover a price of 0. The price 1 << 40 has only zeros in its low 32
    // bits, so cut to 32 bits it would look free. A negative price passes the check and adds
    // money: 10 - (-20) = 30.
    const Case cases[] = {
        {500, 500, FundsOutcome::Done, 0},       {500, 501, FundsOutcome::RefusedFunds, 500},
        {-1, 0, FundsOutcome::RefusedFunds, -1}, {10, int64_t(1) << 40, FundsOutcome::RefusedFunds, 10},
        {10, -20, FundsOutcome::Done, 30},
    };
    for (const Case& c : cases) {
        StoreCorpsFunds(*corps, c.funds);
        const FundsResult r = PayFromCorps(*corps, c.price);
        EXPECT_EQ(r.outcome, c.outcome) << c.funds << " pays " << c.price;
        EXPECT_EQ(corps->funds, c.after);
        EXPECT_EQ(r.fundsAfter, c.after);
        // The result reports the funds before the payment for refused payments too.
        EXPECT_EQ(r.fundsBefore, c.funds);
    }
}

// Holds the helpers that put units and members into the shared document's corps. They hand out
// references into the corps' own arrays, so a test sees what a rule function changes without
// looking the record up again.
class CorpsMoney : public ov::model::test::DemoDocumentSuite
{
protected:
    void SetUp() override
    {
        corps().Init();
        corps().ClearUnits();
        // Facility levels are stored among the rule options, so zeroing them also puts the
        // facilities back to level 0.
        doc().turn().ruleOptions().fill(0);
        for (int i = 0; i < 9; ++i)
            doc().tables().setInvestRecord(i, Facility(1.0f, 100.0f));
    }
    static MyCorpsInfo_t& corps() { return doc().corps().getCorpsInfo(); }
    // Needs a free hangar record, because the slot is used as an index straight away; loops that
    // fill the hangar ask FindFreeHangarSlot first.
    static CorpsUnitRecord& Unit(int weapon)
    {
        const int slot = corps().AddUnit(doc(), weapon, -1, -1);
        EXPECT_GE(slot, 0);
        return corps().units[size_t(slot)];
    }
    static int CountInUse()
    {
        int n = 0;
        for (const CorpsUnitRecord& u : corps().units)
            n += u.IsInUse();
        return n;
    }
    // Index and number are kept equal, so a test can name the member by either. The record is
    // written directly, with no hiring cost and no check of the barracks.
    static CharacterRecord& Member(int n, int injury = 0, int treated = 0)
    {
        CharacterRecord& c = corps().characters[size_t(n)];
        c.useByte = 1;
        c.number = uint16_t(n);
        c.conditionValue = uint16_t(injury);
        c.treatment = uint8_t(treated);
        return c;
    }
};

TEST_F(CorpsMoney, PurchaseIsRefusedForFundsRoomOrRecordsAndOtherwisePaysTheWholeOrder)
{
    // The land hangar takes 3 units at level 0.
    doc().tables().setInvestRecord(1, Facility(3.0f, 100.0f));
    ASSERT_EQ(HangarClassOf(doc().tables().getWeaponInfo(kGround)), HANGAR_GROUND);
    ASSERT_EQ(HangarCapacity(doc(), HANGAR_GROUND), 3);
    // Each entry is the number of units wanted with the armament set of that index: one with set 0
    // and one with set 2, as the stored units show below.
    const std::array<uint16_t, 4> twoUnits{1, 0, 1, 0};

    StoreCorpsFunds(corps(), 1999);
    FundsResult r = BuyUnits(doc(), kGround, twoUnits, 1000);
    EXPECT_EQ(r.outcome, FundsOutcome::RefusedFunds);
    // The amount is the price of the whole order, 2 x 1000, even when refused; 1999 would pay for
    // one unit, but no part of the order is delivered.
    EXPECT_EQ(r.amount, 2000);
    EXPECT_EQ(CountInUse(), 0);
    EXPECT_EQ(corps().funds, 1999);

    StoreCorpsFunds(corps(), 2000);
    r = BuyUnits(doc(), kGround, twoUnits, 1000);
    ASSERT_TRUE(r.Done());
    EXPECT_EQ(corps().funds, 0) << "funds equal to the total";
    EXPECT_EQ(corps().CountUnitsByClass(doc(), HANGAR_GROUND), 2);
    EXPECT_EQ(corps().units[0].armamentSet, 0);
    EXPECT_EQ(corps().units[1].armamentSet, 2);

    // Room for one more: two is refused, whatever the funds.
    StoreCorpsFunds(corps(), 50000);
    // Two units are stored and two more would make four in a hangar for three. The order is not
    // cut down to the one that fits.
    EXPECT_EQ(BuyUnits(doc(), kGround, twoUnits, 1000).outcome, FundsOutcome::RefusedRoom);
    EXPECT_EQ(corps().funds, 50000);
    EXPECT_TRUE(BuyUnits(doc(), kGround, {0, 1, 0, 0}, 1000).Done());
    EXPECT_EQ(HangarRoom(doc(), HANGAR_GROUND), 0);
    EXPECT_EQ(BuyUnits(doc(), kGround, {}, 1000).outcome, FundsOutcome::Nothing);

    // No free hangar record: placeholders fill them without counting in a class.
    SetUp();
    // SetUp has put this facility back to effect 1, so the hangar for three is set up again;
    // otherwise the class limit could come into play instead of the records.
    doc().tables().setInvestRecord(1, Facility(3.0f, 100.0f));
    while (corps().FindFreeHangarSlot() >= 0)
        Unit(CorpsUnitRecord::kPlaceholderWeapon);
    StoreCorpsFunds(corps(), 50000);
    EXPECT_EQ(BuyUnits(doc(), kGround, {1, 0, 0, 0}, 1000).outcome, FundsOutcome::RefusedRoom);
    EXPECT_EQ(corps().funds, 50000) << "nothing is paid for units that cannot be stored";

    // A total beyond 32 bits is refused, not wrapped into a payable one.
    SetUp();
    StoreCorpsFunds(corps(), 99999999);
    // 65535 x 2^32 has only zeros in its low 32 bits, so a 32-bit total would be 0. The order is
    // also far beyond the hangar room, yet the answer is RefusedFunds: funds are checked before
    // room.
    EXPECT_EQ(BuyUnits(doc(), kGround, {65535, 0, 0, 0}, int64_t(1) << 32).outcome,
              FundsOutcome::RefusedFunds);
    EXPECT_EQ(corps().funds, 99999999);
}

TEST(CorpsPurchaseLimit, TheRoomOrWhatTheFundsPayBeyondTheRestOfTheOrder)
{
    struct Case
    {
        int room;
        int64_t funds, total0, total1;
        int max;
    };
    // The price of one unit is total1 - total0, and total0 is what the rest of the order costs.
    // 10000 / 1500 gives 6; with 3000 already spoken for, 7000 / 1500 gives 4. Funds below the
    // rest, or negative room, give 0. A unit price of 0 must not be divided by and leaves the
    // room, 7, as the limit.
    const Case cases[] = {
        {10, 10000, 0, 1500, 6},   {5, 10000, 0, 1500, 5},  {10, 10000, 3000, 4500, 4},
        {10, 2000, 3000, 4500, 0}, {-3, 10000, 0, 1500, 0}, {7, 0, 0, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaxPurchaseQuantity(c.room, c.funds, c.total0, c.total1), c.max)
            << c.room << " " << c.funds;
}

TEST_F(CorpsMoney, SaleAddsTheSixtyPercentValueOfEachSoldUnitAndClearsIt)
{
    const uint32_t air = Unit(kAir).key, ground = Unit(kGround).key;
    // The first price is widened to 64 bits, so the sum is formed in 64 bits as well.
    const int64_t value = int64_t(doc().tables().getWeaponInfo(kAir).CalcPrice(60, true)) +
                          doc().tables().getWeaponInfo(kGround).CalcPrice(60, true);
    ASSERT_GT(value, 0);
    StoreCorpsFunds(corps(), 100);
    const FundsResult r = SellUnits(doc(), {air, ground, 0xDEADu});
    ASSERT_TRUE(r.Done());
    EXPECT_EQ(r.amount, value) << "a key naming no unit in use sells nothing";
    EXPECT_EQ(corps().funds, 100 + value);
    EXPECT_EQ(CountInUse(), 0);

    // Near the cap the funds stop there.
    const uint32_t again = Unit(kGround).key;
    // The cap is only 9 away, so a sale worth more than that is cut.
    StoreCorpsFunds(corps(), 99999990);
    SellUnits(doc(), {again});
    EXPECT_EQ(corps().funds, 99999999);
}

TEST_F(CorpsMoney, MaintenancePaysTheMissingFuelAtTheClassRateOrChangesNothing)
{
    CorpsUnitRecord& u = Unit(kGround);
    const MaintenanceRates rates{100, 150, 200};
    EXPECT_EQ(UnitMaintenanceCost(doc(), u, rates), 0);
    const uint16_t full = u.fuel;
    // Keeps the subtraction below from going under zero, which would wrap in the 16-bit fuel
    // field.
    ASSERT_GE(full, 7);
    u.fuel = uint16_t(full - 7);
    // The rates are percentages: 7 missing units at 150 make 10.5, cut to 10. That is why funds of
    // 9 are refused below and 10 are just enough.
    EXPECT_EQ(UnitMaintenanceCost(doc(), u, rates), 7 * 150 / 100) << "the ground rate";

    StoreCorpsFunds(corps(), 9);
    FundsResult r = MaintainUnits(doc(), {u.key}, rates);
    EXPECT_EQ(r.outcome, FundsOutcome::RefusedFunds);
    EXPECT_EQ(r.amount, 10);
    // A refusal must not fill the tank partly, although 9 would pay for some of the fuel.
    EXPECT_EQ(u.fuel, full - 7);
    EXPECT_EQ(corps().funds, 9);

    StoreCorpsFunds(corps(), 10);
    r = MaintainUnits(doc(), {u.key}, rates);
    ASSERT_TRUE(r.Done());
    EXPECT_EQ(u.fuel, full);
    EXPECT_EQ(corps().funds, 0);
}

TEST_F(CorpsMoney, HiringPaysTheCostWithinTheBarracksAndDismissalIsFree)
{
    // Barracks factor 2.5: two members leave room, three do not.
    doc().tables().setInvestRecord(6, Facility(2.5f, 100.0f));
    Member(1);
    Member(2);
    CharacterRecord& candidate = corps().characters[7];
    candidate.number = 7;
    candidate.hiringCost = 300;
    // Offers character 7 in a candidate slot; a refused hiring must leave it there, a successful
    // one writes 0xFFFF.
    corps().selections[3] = 7;

    StoreCorpsFunds(corps(), 299);
    EXPECT_EQ(HireCharacter(doc(), 7).outcome, FundsOutcome::RefusedFunds);
    EXPECT_FALSE(candidate.IsInUse());
    EXPECT_EQ(corps().selections[3], 7);

    StoreCorpsFunds(corps(), 300);
    // The count before hiring is what is compared with the factor: 2 is below 2.5, so a third
    // member is let in.
    const FundsResult hired = HireCharacter(doc(), 7);
    ASSERT_TRUE(hired.Done());
    EXPECT_EQ(hired.amount, 300);
    EXPECT_EQ(corps().funds, 0) << "funds equal to the cost";
    EXPECT_TRUE(candidate.IsInUse());
    EXPECT_EQ(corps().selections[3], 0xFFFF) << "the candidate slot empties";

    CharacterRecord& another = corps().characters[8];
    // A cost of 0 matches the empty funds, so only the barracks can refuse: 3 members are not
    // below 2.5.
    another.hiringCost = 0;
    EXPECT_EQ(HireCharacter(doc(), 8).outcome, FundsOutcome::RefusedRoom) << "3 members, factor 2.5";
    EXPECT_EQ(HireCharacter(doc(), 800).outcome, FundsOutcome::Nothing);

    StoreCorpsFunds(corps(), 55);
    EXPECT_TRUE(DismissCharacter(corps(), 7).Done());
    EXPECT_FALSE(candidate.IsInUse());
    EXPECT_EQ(corps().funds, 55) << "no money changes hands";
    auto empty = std::make_unique<MyCorpsInfo_t>();
    EXPECT_EQ(DismissCharacter(*empty, 0).outcome, FundsOutcome::Nothing);
}

TEST_F(CorpsMoney, ATreatmentStartsOnlyOnAFreeBedAndAlwaysStops)
{
    struct Case
    {
        int level, patients;
        FundsOutcome start;
    };
    // Each pair sits on both sides of the bed count: 5 beds at level 3, 10 at level 4 and 15 at
    // level 9. The last free bed may be taken, one more may not.
    const Case cases[] = {{3, 4, FundsOutcome::Done},  {3, 5, FundsOutcome::RefusedRoom},
                          {4, 9, FundsOutcome::Done},  {4, 10, FundsOutcome::RefusedRoom},
                          {9, 14, FundsOutcome::Done}, {9, 15, FundsOutcome::RefusedRoom}};
    for (const Case& k : cases) {
        SetUp();
        // Clears treatments for the whole roster, so the patients are exactly those added below
        // and none is left from the case before.
        for (CharacterRecord& c : corps().characters)
            c.treatment = 0;
        doc().turn().setRuleOption(kMedicalOption, k.level);
        // Patients start at index 10, clear of the newcomer at index 1, and all are under
        // treatment already.
        for (int i = 0; i < k.patients; ++i)
            Member(10 + i, 50, 1);
        CharacterRecord& newcomer = Member(1, 50, 0);
        EXPECT_EQ(ChangeTreatment(doc(), 1).outcome, k.start) << "level " << k.level << ", " << k.patients;
        EXPECT_EQ(newcomer.treatment != 0, k.start == FundsOutcome::Done);
        // The same call stops a treatment that is running, and it has to work when the beds are
        // full as well.
        EXPECT_TRUE(ChangeTreatment(doc(), 10).Done()) << "stopping";
        EXPECT_EQ(corps().characters[10].treatment, 0);
    }
}

TEST_F(CorpsMoney, RenovationPaysTheStepTruncatedUpToTheTopLevel)
{
    // The research facility's step from L costs 100.5 x (L + 1).
    doc().tables().setInvestRecord(8, Facility(1.0f, 100.5f));
    // The option that stores a facility's level is 63 plus the facility's number, here 71.
    constexpr int option = 63 + 8;
    StoreCorpsFunds(corps(), 100);
    RenovationResult r = RenovateFacility(doc(), 8);
    EXPECT_EQ(r.outcome, FundsOutcome::RefusedFunds) << "100.5 > 100";
    EXPECT_EQ(doc().turn().getRuleOptionRaw(option), 0);

    StoreCorpsFunds(corps(), 101);
    r = RenovateFacility(doc(), 8);
    ASSERT_TRUE(r.Done());
    EXPECT_EQ(r.fromLevel, 0);
    EXPECT_EQ(r.toLevel, 1);
    EXPECT_EQ(corps().funds, 0) << "101 - 100.5, truncated";
    EXPECT_EQ(doc().turn().getRuleOptionRaw(option), 1);

    // Level 9 has no further step in the table, so the call must stop before it looks for a price.
    doc().turn().setRuleOption(option, 9);
    StoreCorpsFunds(corps(), 5000);
    r = RenovateFacility(doc(), 8);
    EXPECT_EQ(r.outcome, FundsOutcome::Nothing) << "the top level";
    EXPECT_EQ(corps().funds, 5000);
    EXPECT_EQ(doc().turn().getRuleOptionRaw(option), 9);
    EXPECT_EQ(RenovateFacility(doc(), 9).outcome, FundsOutcome::Nothing);

    // A damaged table: a price that is not a number buys nothing; a
    // negative one pays out only up to the cap.
    InvestRecord bad = Facility(1.0f, 100.0f);
    // Offset 121 is the step from level 0. Comparisons with NaN are false, so the funds check must
    // be written to refuse when it does not hold, rather than to refuse when the price is greater.
    PutFloat(bad, 121, std::numeric_limits<float>::quiet_NaN());
    doc().tables().setInvestRecord(8, bad);
    // Back to level 0, where the damaged step is read; at level 9 the answer would be Nothing
    // whatever the price.
    doc().turn().setRuleOption(option, 0);
    EXPECT_EQ(RenovateFacility(doc(), 8).outcome, FundsOutcome::RefusedFunds);
    EXPECT_EQ(corps().funds, 5000);
    // Funds plus 1e30 do not fit a 64-bit integer, and converting such a float is undefined, so
    // the clamp has to come before the conversion.
    PutFloat(bad, 121, -1e30f);
    doc().tables().setInvestRecord(8, bad);
    EXPECT_TRUE(RenovateFacility(doc(), 8).Done());
    EXPECT_EQ(corps().funds, 99999999);
}

TEST(CorpsResearch, TheLevelCostsTheRateTimesTheSpanAndNeverPaysOut)
{
    auto corps = std::make_unique<MyCorpsInfo_t>();
    struct Case
    {
        int rate;
        int64_t span, funds;
        FundsOutcome outcome;
        int64_t after;
    };
    // The rate is a percentage of the span: 125 x 1000 / 100 = 1250. A negative rate or span gives
    // a negative cost, which is refused here, while PayFromCorps would add it to the funds.
    const Case cases[] = {
        {125, 1000, 1250, FundsOutcome::Done, 0},
        {125, 1000, 1249, FundsOutcome::RefusedFunds, 1249},
        {99, 101, 100, FundsOutcome::Done, 1}, // 99.99 rounds down
        {-1, 1000, 99999999, FundsOutcome::RefusedFunds, 99999999},
        {100, -5000, 99999999, FundsOutcome::RefusedFunds, 99999999},
    };
    for (const Case& c : cases) {
        StoreCorpsFunds(*corps, c.funds);
        EXPECT_EQ(PayResearch(*corps, c.rate, c.span).outcome, c.outcome) << c.rate << " x " << c.span;
        EXPECT_EQ(corps->funds, c.after);
    }
}

TEST_F(CorpsMoney, SortieCostsHalfThePriceOfTheMembersFromTheSide)
{
    struct Case
    {
        int64_t price;
        int members;
        int64_t cost;
    };
    // Price times members, halved and cut: 3003 / 2 gives 1501, 1500 x 10 / 2 gives 7500. A
    // negative price costs 0 instead of bringing money in.
    const Case cases[] = {{3003, 1, 1501}, {1500, 10, 7500}, {-5, 10, 0}, {0, 6, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SortieCost(c.price, c.members), c.cost) << c.price << " x " << c.members;

    SideRecord& side = doc().sides().getSide(2);
    side.funds = 7500;
    EXPECT_TRUE(PaySortie(doc(), 2, 7500).Done());
    EXPECT_EQ(side.funds, 0) << "funds equal to the cost";
    EXPECT_EQ(PaySortie(doc(), 2, 1).outcome, FundsOutcome::RefusedFunds);
    side.funds = -10;
    EXPECT_EQ(PaySortie(doc(), 2, 0).outcome, FundsOutcome::RefusedFunds) << "negative funds buy nothing";
    EXPECT_EQ(side.funds, -10);
    // There is no side with index 8, so nothing is charged, even at a cost of 0.
    EXPECT_EQ(PaySortie(doc(), 8, 0).outcome, FundsOutcome::Nothing);
}

TEST_F(CorpsMoney, TheResultBonusIsTheScoreTimesTheMultiplierPaidToTheSide)
{
    struct Step
    {
        int state;
        float ratio, multiplier;
    };
    // The ratio picks the multiplier in steps: 0.3 still earns 0.7, 0.29 only 0.5. State 3 gives 0
    // even at the full ratio of 1.0, so there the state overrides the ratio.
    const Step steps[] = {{0, 1.0f, 1.5f},  {0, 0.9f, 1.5f},  {1, 0.75f, 1.2f},
                          {0, 0.6f, 1.0f},  {0, 0.45f, 0.9f}, {0, 0.3f, 0.7f},
                          {0, 0.29f, 0.5f}, {0, 0.0f, 0.5f},  {3, 1.0f, 0.0f}};
    for (const Step& s : steps)
        EXPECT_EQ(ResultMultiplier(s.state, s.ratio), s.multiplier) << s.state << " " << s.ratio;
    EXPECT_EQ(ResultBonus(1000, 1.5f), 1500);
    EXPECT_EQ(ResultBonus(333, 0.7f), 233) << "truncated";
    // 0.9f lies slightly below 0.9: in double precision the product is about -449.99999 and would
    // be cut to -449, while rounded to float it is -450.
    EXPECT_EQ(ResultBonus(-500, 0.9f), -450) << "toward zero";
    EXPECT_EQ(ResultBonus(INT_MAX, 1.5f), INT_MAX);

    SideRecord& side = doc().sides().getSide(1);
    side.funds = 2000;
    EXPECT_EQ(PayResultBonus(doc(), 1, 1500), 3500);
    // The side's funds may go up to the 32-bit limit, far above the corps' cap, which is why the
    // commit after it has to clamp.
    side.funds = INT32_MAX - 10;
    EXPECT_EQ(PayResultBonus(doc(), 1, 1500), INT32_MAX) << "no wrap past the field";
    // The corps takes the side's funds at the cap.
    EXPECT_EQ(CommitResultFunds(doc(), 1), 99999999);
    side.funds = 4321;
    // Committing replaces the corps' funds instead of adding to them; added to the 99999999 from
    // before, the result would have stayed at the cap.
    EXPECT_EQ(CommitResultFunds(doc(), 1), 4321);
    EXPECT_EQ(corps().funds, 4321);
}

} // namespace
