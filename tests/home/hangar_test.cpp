// The hangar's arithmetic on small fixtures: prices, the quantity limit,
// levels and gauges, the armament property texts and rows, the crew panel's
// skill lines, the broker file's reader and its entries, sale values and
// maintenance costs, the unit list and its counts, and tab stepping.
#include "app/broker_table.h"
#include "engine/core/byte_io.h"
#include "home/armament_property_texts.h"
#include "home/hangar_buy.h"
#include "home/hangar_sell.h"
#include "home/hangar_units.h"
#include "home/home_figures.h"
#include "home/page_objects.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/land_table.h"
#include "model/map_fixtures.h"
#include "model/script_variables.h"
#include "model/skilled_weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::app;


namespace {

using namespace ov::model;
using namespace ov::home;

// These weapon numbers must exist in the demo document's tables as one air, one ground and one sea
// weapon. The broker, list and tab tests count on that split.
constexpr int kAir = 2001, kGround = 3854, kSea = 4001;

TEST(HangarPrices, RateTimesValueTimesMembersScaledAndRoundedUp)
{
    WeaponInfo_t w;
    w.unitPrice = 150;
    w.members = 10;
    struct Case
    {
        int rate;
        bool full;
        int price;
    };
    // The price is unitPrice x rate / 100, times the members for a full unit: 150 x 10 x 60 / 100
    // = 900. Fractions round up, so one member at rate 1 costs 1.5 and gives 2. Rates 0 and -40
    // price like rate 1, which sets the lower bound, while 110 passes through uncapped.
    const Case cases[] = {
        {100, true, 1500}, {1, true, 15},  {60, true, 900},  {100, false, 150},
        {1, false, 2},     {0, true, 15},  {-40, true, 15},  {110, true, 1650},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetUnitPrice(w, c.rate, c.full), c.price) << c.rate << " full " << c.full;
    // The product is taken unsigned before the scaling.
    w.unitPrice = 30000000;
    // 30000000 x 100 is 3000000000, beyond a signed 32-bit int but within an unsigned one. A
    // signed product would overflow before the division by 100 brings it back into range.
    EXPECT_EQ(w.CalcPrice(100, false), 30000000);
}

TEST(HangarPrices, TheQuantityLimitIsTheRoomOrWhatTheFundsPayBeyondTheRestOfTheOrder)
{
    struct Case
    {
        // total0 is the order's cost with none of this item and total1 its cost with one, so their
        // difference is the price of one.
        int room;
        long long funds, total0, total1;
        int max;
    };
    // In the third case one costs 4500 - 3000 = 1500, and the 7000 left after the rest of the
    // order pays for 4 whole ones. A negative room or a shortfall of funds gives 0, not a negative
    // limit.
    const Case cases[] = {
        {10, 10000, 0, 1500, 6},     // the funds limit
        {5, 10000, 0, 1500, 5},      // the room limits
        {10, 10000, 3000, 4500, 4},  // the other sets' order is paid first
        {10, 2000, 3000, 4500, 0},   // the rest of the order already costs more
        {0, 10000, 0, 1500, 0},      // no room
        {-3, 10000, 0, 1500, 0},     // over capacity
        {7, 0, 0, 0, 7},             // a price of 0: the room alone limits
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaxQuantityFor(c.room, c.funds, c.total0, c.total1), c.max)
            << c.room << " " << c.funds << " " << c.total0 << " " << c.total1;
}

TEST(HangarLevels, ThresholdsFloorsAndProgress)
{
    CharacterRecord c;
    c.experience = 1499;
    EXPECT_EQ(c.GetLevel(), 0);
    EXPECT_FLOAT_EQ(c.GetLevelProgress(), 1499.0f / 1500.0f);
    EXPECT_EQ(c.GetExperienceInLevel(), 1499u);
    EXPECT_EQ(c.GetLevelSpan(), 1500u);
    c.experience = 1500;
    EXPECT_EQ(c.GetLevel(), 1);
    EXPECT_FLOAT_EQ(c.GetLevelProgress(), 0.0f);
    // Level n starts at 1500 x n x n, so level 2 spans 6000 to 13500. 9750 is 3750 into those
    // 7500, which is half the gauge.
    c.experience = 9750; // between 6000 (2) and 13500 (3)
    EXPECT_EQ(c.GetLevel(), 2);
    EXPECT_FLOAT_EQ(c.GetLevelProgress(), 0.5f);
    // 121500 is 1500 x 81, the start of level 9. No level follows to measure against, so the
    // progress is fixed at full.
    c.experience = 121500;
    EXPECT_EQ(c.GetLevel(), 9);
    EXPECT_FLOAT_EQ(c.GetLevelProgress(), 1.0f) << "the top level shows a full gauge";

    struct Case
    {
        uint32_t experience;
        int level;
        uint32_t floor, next;
    };
    // Unit levels start at 500 x n x n: 4499 is one short of the 4500 for level 3. At level 9 the
    // floor and the next threshold are both 40500, so the span there is 0 and must not be used as
    // a divisor.
    const Case units[] = {{0, 0, 0, 500},          {499, 0, 0, 500},       {500, 1, 500, 2000},
                          {4499, 2, 2000, 4500},   {32000, 8, 32000, 40500}, {40500, 9, 40500, 40500},
                          {999999, 9, 40500, 40500}};
    for (const Case& u : units) {
        EXPECT_EQ(CorpsUnitRecord::LevelFromExperience(u.experience), u.level) << u.experience;
        EXPECT_EQ(CorpsUnitRecord::LevelFloor(u.level), u.floor) << u.experience;
        EXPECT_EQ(CorpsUnitRecord::NextLevelThreshold(u.level), u.next) << u.experience;
    }
}

TEST(HangarPropertyTexts, FlagWordsPickTheTexts)
{
    struct Case
    {
        uint32_t flags;
        uint32_t a, b;
    };
    // Text A depends on 0x08 and 0x10, with 0x40 choosing another set of texts; with neither of
    // the two it is 0, even when 0x40 is set. Text B depends only on the low two bits, whose
    // values 0 to 3 each have their own text.
    const Case cases[] = {
        {0x40 | 0x08 | 0x10, 0x3B429E00u, 0x8908FCACu}, {0x40 | 0x08, 0x273D93FAu, 0x8908FCACu},
        {0x40 | 0x10 | 0x1, 0x0C9E0EBCu, 0x95C398D3u},  {0x40 | 0x2, 0u, 0x580F4F27u},
        {0x08 | 0x10 | 0x3, 0xE410B480u, 0xA7339323u},  {0x08, 0xF86FB97Au, 0x8908FCACu},
        {0x10, 0xD3CC243Cu, 0x8908FCACu},               {0, 0u, 0x8908FCACu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArmamentPropertyTextA(c.flags), c.a) << std::hex << c.flags;
        EXPECT_EQ(ArmamentPropertyTextB(c.flags), c.b) << std::hex << c.flags;
    }
}

TEST(HangarArmamentRows, TheAttackIsADashForKindsTwoAndThreeAndBelowOne)
{
    struct Case
    {
        int kind, attack;
        bool dash;
    };
    // Kinds 2 and 3 are dashed even with an attack of 9; the other kinds are dashed only when the
    // attack is below 1.
    const Case cases[] = {{0, 6, false}, {1, 1, false}, {1, 0, true}, {2, 9, true},
                          {3, 9, true},  {4, 9, false}, {5, -1, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ArmamentAttackDashed(c.kind, c.attack), c.dash) << c.kind << " " << c.attack;
        ArmamentRecord a{};
        a.kind = uint8_t(c.kind);
        a.armsValue3 = uint8_t(c.attack);
        // The text is checked only for undashed rows. The -1 case would be stored in the byte as
        // 255, so it could not be compared with its number here.
        if (!c.dash) {
            EXPECT_EQ(ArmamentAttackText(a), std::to_string(c.attack));
        }
    }
    // Bit 0x80 alone decides: 0x81 gives one text, and 0x7F, with all the other low bits set,
    // gives the other.
    EXPECT_EQ(ArmamentFlag80Text(0x80 | 0x1), 0x2B923750u);
    EXPECT_EQ(ArmamentFlag80Text(0x7F), 0x72413DE6u);
    ArmamentRecord a{};
    a.armsValue1 = 1;
    a.armsValue2 = 2;
    // Each layer gets a distinct value, so the row shows which ones are printed: 11 to 15 are
    // layers 1 to 5, and the 10 of layer 0 and the 16 to 18 of layers 6 to 8 must not appear.
    for (int layer = 0; layer < 9; ++layer)
        a.attack[size_t(layer)] = uint8_t(10 + layer);
    a.armsValue4 = 7;
    a.armsValue5 = 250;
    EXPECT_EQ(ArmamentValuesText(a), "1  2  11  12  13  14  15  7  250") << "bytes 8, 9, 11-15, 20 and the price";
}

TEST(HangarCrewSkill, LongTextsAreCutIntoLinesOfWhichTheFirstOnesShow)
{
    struct Case
    {
        const char* text;
        int chars, lines;
        std::string shown;
    };
    const std::string twoByte = "\x82\xa0";
    std::string twelveTwoByte;
    for (int i = 0; i < 12; ++i)
        twelveTwoByte += twoByte;
    std::string twentyLines;
    std::string seventeen;
    // The break goes before each letter except the first, so neither string starts or ends with an
    // empty line. The expected text stops after 17 lines, which ties this test to the value of
    // kCrewSkillLines.
    for (int i = 0; i < 20; ++i) {
        twentyLines += std::string(i ? "\n" : "") + char('a' + i);
        if (i < 17)
            seventeen += std::string(i ? "\n" : "") + char('a' + i);
    }
    // Width counts characters, not bytes: twelve two-byte characters at width 10 break after byte
    // 20. A backslash followed by n breaks a line just as a real newline does. Lines past the
    // limit are dropped without a mark, and null reads as empty text.
    const Case cases[] = {
        {"", 10, 17, ""},
        {nullptr, 10, 17, ""},
        {"short", 10, 17, "short"},
        {"abcdefghijklmnopqrstuvwxy", 10, 17, "abcdefghij\nklmnopqrst\nuvwxy"},
        {"one\\ntwo", 10, 17, "one\ntwo"},
        {twelveTwoByte.c_str(), 10, 17, twelveTwoByte.substr(0, 20) + "\n" + twelveTwoByte.substr(20)},
        {twentyLines.c_str(), 10, kCrewSkillLines, seventeen},
        {"abcdefghijklmnopqrstuvwxy", 10, 2, "abcdefghij\nklmnopqrst"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipTextLines(c.text, c.chars, c.lines), c.shown) << (c.text ? c.text : "(null)");
}

// A broker file of records (number, name bytes, offers).
struct BrokerFixture
{
    std::vector<uint8_t> bytes;
    // The name's length is passed in because a name may hold a zero byte, where strlen would stop.
    // Name and offers together must fit in BROKER_RECORD_BYTES.
    void Add(int number, const char* name, size_t nameBytes, std::vector<std::pair<int, int>> offers)
    {
        // Starting from zeros leaves the unused offer slots as 0, which the reader does not turn
        // into offers.
        std::vector<uint8_t> r(BROKER_RECORD_BYTES, 0);
        r[0] = uint8_t(number);
        std::memcpy(&r[1], name, nameBytes);
        // Each offer takes four bytes from byte 17 on: the weapon number, then the stage, both
        // 16-bit little-endian. Being written after the name, offers overwrite any part of it that
        // runs past its 16 bytes.
        for (size_t k = 0; k < offers.size(); ++k) {
            ov::StoreLE<uint16_t>(&r[17 + 4 * k], uint16_t(offers[k].first));
            ov::StoreLE<uint16_t>(&r[19 + 4 * k], uint16_t(offers[k].second));
        }
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
};

TEST(HangarBrokerFile, NamesEndAtTheirZeroOrAtTheFieldsEnd)
{
    BrokerFixture f;
    f.Add(1, "Alpha\0junk", 10, {{kGround, 999}});
    f.Add(2, "ABCDEFGHIJKLMNOPQRS", 19, {}); // runs into the offers: cut at 16
    f.bytes.push_back(7);                    // a trailing part record is ignored
    std::vector<BrokerRecord> records;
    std::string why;
    ASSERT_TRUE(ParseBrokerTable(f.bytes.data(), f.bytes.size(), records, &why));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Alpha");
    EXPECT_EQ(records[1].name, "ABCDEFGHIJKLMNOP");
}

class HangarDoc : public test::DemoDocumentSuite
{
protected:
    // The document is reached through static accessors, so changes can outlast a test. Corps,
    // units, rule options and campaign variables are reset here so that no test depends on the
    // order in which they run.
    void SetUp() override
    {
        corps().Init();
        corps().ClearUnits();
        doc().turn().ruleOptions().fill(0);
        GetCampaignVariables().Clear();
    }
    static MyCorpsInfo_t& corps() { return doc().corps().getCorpsInfo(); }
    // The reference points into the corps' own array, so writing through it changes the document
    // that the functions under test read. Tests hold it across later AddUnit calls, so the array
    // must not move its elements.
    static CorpsUnitRecord& Unit(int weapon)
    {
        const int slot = corps().AddUnit(doc(), weapon, -1, -1);
        EXPECT_GE(slot, 0);
        return corps().units[size_t(slot)];
    }
};

bool EvenStagesCleared(int stage, void*)
{
    return stage % 2 == 0;
}

TEST_F(HangarDoc, BrokerEntriesCountOfferedWeaponsByClassAndSkipBadBrokerNumbers)
{
    BrokerFixture f;
    // Stage 999 is offered although the callback reports odd stages as not cleared, and stage 0 is
    // not offered although it is even. Between these the callback decides: 4 is offered, 3 is not.
    f.Add(2, "First", 5, {{kAir, 999}, {kGround, 0}, {kSea, 4}, {kGround, 3}});
    f.Add(7, "Seventh", 7, {{kGround, 999}}); // no seventh panel
    f.Add(0, "Zero", 4, {{kGround, 999}});
    f.Add(2, "Second", 6, {{kGround, 999}}); // adds offers, replaces the name
    std::vector<BrokerRecord> records;
    std::string why;
    ASSERT_TRUE(ParseBrokerTable(f.bytes.data(), f.bytes.size(), records, &why));
    std::array<BrokerEntry, kBrokerEntries> entries;
    FillBrokerEntries(doc(), records, EvenStagesCleared, nullptr, entries);
    // Broker number n fills entry n - 1, so both records numbered 2 land here, and their offers
    // add up to 4 + 1 = 5 in file order.
    const BrokerEntry& e = entries[1];
    EXPECT_EQ(e.number, 2);
    EXPECT_EQ(e.name, "Second");
    ASSERT_EQ(e.offers.size(), 5u);
    const bool offered[] = {true, false, true, false, true};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(e.offers[i].offered, offered[i]) << i;
    // The class counts cover only offers that are open: three of the five are ground weapons, but
    // the ones at stages 0 and 3 are left out.
    EXPECT_EQ(e.airCount, 1);
    EXPECT_EQ(e.groundCount, 1);
    EXPECT_EQ(e.seaCount, 1);
    EXPECT_EQ(e.CountOffered(), 3);
    for (int i : {0, 2, 3, 4, 5}) {
        EXPECT_EQ(entries[size_t(i)].number, 0) << i;
        EXPECT_EQ(entries[size_t(i)].CountOffered(), 0) << i;
    }
}

TEST_F(HangarDoc, SaleValueIsTheFullUnitAtSixtyPercent)
{
    const CorpsUnitRecord& u = Unit(kGround);
    const WeaponInfo_t& w = doc().tables().getWeaponInfo(kGround);
    EXPECT_EQ(UnitSaleValue(doc(), u), w.CalcPrice(60, true));
    // Adding 99 before dividing by 100 rounds the sale value up, as the price calculation does.
    EXPECT_EQ(UnitSaleValue(doc(), u), (w.unitPrice * w.members * 60 + 99) / 100);
}

TEST_F(HangarDoc, MaintenanceCostsWhatIsMissingAtTheClassRate)
{
    CorpsUnitRecord& u = Unit(kGround);
    EXPECT_FALSE(UnitNeedsMaintenance(doc(), u));
    EXPECT_EQ(UnitMaintenanceCost(doc(), u), 0);
    // The rates number the ground class 1, while the hangar's tabs number it 2.
    const int rate = MaintenanceRate(doc(), 1);
    ASSERT_GT(rate, 0);
    // Fuel alone: (capacity - fuel) x rate / 100.
    u.fuel = uint16_t(u.fuel - 7);
    EXPECT_TRUE(UnitNeedsMaintenance(doc(), u));
    EXPECT_EQ(UnitMaintenanceCost(doc(), u), 7LL * rate / 100);
    // Refuelling first leaves the weakened member as the only cost in the next check.
    u.fuel = uint16_t(u.fuel + 7);
    // A member at half strength: its price less the share its strength holds.
    const WeaponInfo_t& w = doc().tables().getWeaponInfo(kGround);
    u.members[0] = uint8_t(w.strengthPerMember / 2);
    const long long member = w.CalcPrice(100, false);
    // The order of the integer steps matters: the held share is rounded down, subtracted, and only
    // then is the rate applied. A member priced 150 at strength 5 of 10 leaves 75 to be scaled.
    EXPECT_EQ(UnitMaintenanceCost(doc(), u),
              (member - member * u.members[0] / w.strengthPerMember) * rate / 100);
}

TEST(HangarMaintenance, MemberRepairDividesPerMemberAndNeverByZero)
{
    const uint8_t strengths[] = {10, 5, 0, 3};
    // Strength 3 of 10 holds 150 x 3 / 10 = 45, leaving 105 to pay. With 0, 75 and 150 for the
    // others the sum is 330.
    EXPECT_EQ(MemberRepairCost(150, 10, strengths, 4), 0 + 75 + 150 + (150 - 45));
    EXPECT_EQ(MemberRepairCost(7, 3, strengths + 3, 1), 0);
    // The share held is 7 x 5 / 10 = 3 after truncation, so the cost is 4. Rounding the missing
    // half directly would give 3.
    EXPECT_EQ(MemberRepairCost(7, 10, strengths + 1, 1), 7 - 3) << "integer division per member";
    EXPECT_EQ(MemberRepairCost(150, 0, strengths, 4), 0) << "strength per member 0";
}

TEST_F(HangarDoc, GaugesShareTheirFullValueAndShowZeroWithoutOne)
{
    CorpsUnitRecord& u = Unit(kGround);
    // This is a copy, so the zeros written to it below leave the document's tables as they were
    // for later tests.
    WeaponInfo_t w = doc().tables().getWeaponInfo(kGround);
    ASSERT_EQ(w.members, 10);
    for (int m = 5; m < 10; ++m)
        u.members[size_t(m)] = 0;
    UnitGauges g = ComputeUnitGauges(doc(), u, w);
    EXPECT_FLOAT_EQ(g.durability, 0.5f);
    EXPECT_FLOAT_EQ(g.fuel, 1.0f);
    // With strength and fuel capacity at 0 there is no full value to divide by, and both gauges
    // must read 0 rather than an invalid number.
    w.strengthPerMember = 0;
    for (ArmamentSetEntry& s : w.sets)
        s.fuel = 0;
    g = ComputeUnitGauges(doc(), u, w);
    EXPECT_EQ(g.durability, 0.0f);
    EXPECT_EQ(g.fuel, 0.0f);
    EXPECT_EQ(GaugeShare(3, 0), 0.0f);
    // More than full (fuel beyond a smaller capacity) fills the bar, no more.
    EXPECT_EQ(GaugeShare(170, 160), 1.0f);
    EXPECT_EQ(GaugeShare(-5, 160), 0.0f);
}

TEST_F(HangarDoc, AUnitWithoutANameShowsItsWeaponTypesName)
{
    CorpsUnitRecord& u = Unit(kGround);
    const std::string type = doc().tables().getWeaponInfo(kGround).name;
    EXPECT_EQ(std::string(UnitShownName(doc(), u)), type) << "a bought unit";
    u.nameKind = 1;
    std::strcpy(u.ownName.data(), "Kuma");
    EXPECT_EQ(std::string(UnitShownName(doc(), u)), "Kuma");
    u.nameKind = 2; // back from a battle, named after a troop without a name
    // An empty weaponName makes kind 2 fall back to the type's name. Kind 0 ignores ownName,
    // although "Kuma" is still stored there.
    u.weaponName.fill(0);
    EXPECT_EQ(std::string(UnitShownName(doc(), u)), type);
    u.nameKind = 0;
    EXPECT_EQ(std::string(UnitShownName(doc(), u)), type);
    u.weaponNo = 1; // no such weapon
    EXPECT_EQ(std::string(UnitShownName(doc(), u)), "");
}

TEST_F(HangarDoc, TheListShowsPlaceholdersTheTabCountsLeaveThemOut)
{
    Unit(kAir);
    CorpsUnitRecord& ground = Unit(kGround);
    Unit(kSea);
    corps().AddUnit(doc(), CorpsUnitRecord::kPlaceholderWeapon, -1, -1);
    HangarUnitList list;
    BuildHangarUnitList(doc(), list, 0, false);
    // Tab 0 takes every class. The list has four rows with the placeholder, while the count has
    // three, so the list's size can't serve as the tab's count.
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(CountHangarUnits(doc(), 0, false), 3);
    BuildHangarUnitList(doc(), list, 2, false);
    EXPECT_EQ(list.size(), 2u) << "the placeholder reads as a ground weapon";
    EXPECT_EQ(CountHangarUnits(doc(), 2, false), 1);
    // Fresh units need no maintenance, so the filter empties each class tab, and it drops the
    // placeholder as well.
    for (int tab = 1; tab <= 3; ++tab) {
        BuildHangarUnitList(doc(), list, tab, true);
        EXPECT_TRUE(list.empty()) << tab;
    }
    ground.fuel = 0;
    BuildHangarUnitList(doc(), list, 0, true);
    ASSERT_EQ(list.size(), 1u);
    // The list holds pointers to the corps' units, not copies, so it must be rebuilt after units
    // are added or removed.
    EXPECT_EQ(list[0], &ground);
    EXPECT_EQ(CountHangarUnits(doc(), 2, true), 1);
}

TEST_F(HangarDoc, TabSteppingSkipsEmptyTabsAndStaysWhenNoneHasUnits)
{
    corps().AddUnit(doc(), CorpsUnitRecord::kPlaceholderWeapon, -1, -1);
    EXPECT_EQ(StepHangarTab(doc(), 0, +1, false), 0) << "only a placeholder";
    EXPECT_EQ(StepHangarTab(doc(), 3, -1, false), 3);
    Unit(kGround);
    // Only tabs 0 and 2 have units now. From 0 the step passes empty tab 1; from 2 it passes 3 and
    // wraps to 0; backwards from 0 it wraps to 3 and goes on to 2.
    EXPECT_EQ(StepHangarTab(doc(), 0, +1, false), 2);
    EXPECT_EQ(StepHangarTab(doc(), 2, +1, false), 0);
    EXPECT_EQ(StepHangarTab(doc(), 1, +1, false), 2);
    EXPECT_EQ(StepHangarTab(doc(), 3, +1, false), 0);
    EXPECT_EQ(StepHangarTab(doc(), 0, -1, false), 2);
    EXPECT_EQ(StepHangarTab(doc(), 0, +1, true), 0) << "nothing needs maintenance";
}

TEST_F(HangarDoc, SetsAreUsableByTheirValuesAndTheClassFollowsTheLayer)
{
    WeaponInfo_t w;
    EXPECT_FALSE(IsArmamentSetUsable(w, 0));
    // One non-zero value among fuel, setValue and the ammo entries is enough to make a set usable,
    // so each set here gets a different one.
    w.sets[1].fuel = 1;
    w.sets[2].setValue = 1;
    w.sets[3].ammo[4] = 1;
    EXPECT_TRUE(IsArmamentSetUsable(w, 1));
    EXPECT_TRUE(IsArmamentSetUsable(w, 2));
    EXPECT_TRUE(IsArmamentSetUsable(w, 3));
    EXPECT_FALSE(IsArmamentSetUsable(w, 4));
    // The index is the layer: 0 to 2 give class 2, 3 gives 3, 4 and 5 share 4, and 6 gives 6. No
    // layer here gives class 5.
    const int classes[] = {2, 2, 2, 3, 4, 4, 6};
    for (int layer = 0; layer <= 6; ++layer) {
        w.layer = uint8_t(layer);
        EXPECT_EQ(GetHangarClass(w), classes[layer]) << layer;
    }
}

} // namespace
