// The rules behind the barracks, medical, renovation and adjutant pages on a
// document with the demo tables and a corps made for each test: treatment
// time, beds, hiring limits, what the detail panel shows of a character, the
// renovation dialog's figures and which adjutants are available.
#include "home/facility_officer.h"
#include "home/facility_renovation.h"
#include "home/soldier_pages.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/map_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using namespace ov::model;
using namespace ov::home;

// The bytes are copied because the offsets used here, such as 81, are not multiples of four, so a
// float pointer to them would be misaligned. The caller keeps the whole float inside the record.
void PutFloat(InvestRecord& r, size_t at, float f)
{
    std::memcpy(&r.bytes[at], &f, sizeof f);
}

// Effects `effect` at every level, the step from L costing 100 x (L + 1) + 0.5.
InvestRecord Facility(const char* name, float effect)
{
    InvestRecord r;
    // strncpy fills the rest of the 80 bytes with zeros, so a shorter name is terminated and the
    // effects from offset 81 stay untouched.
    std::strncpy(reinterpret_cast<char*>(r.bytes.data()), name, 80);
    for (int level = 0; level < 10; ++level)
        PutFloat(r, size_t(81 + 4 * level), effect + float(level));
    // Nine costs for ten levels, as the top level has no next step. The half is exact in a float
    // and lets a test see how a cost is cut for display.
    for (int level = 0; level < 9; ++level)
        PutFloat(r, size_t(121 + 4 * level), 100.0f * float(level + 1) + 0.5f);
    return r;
}

// Tests write into the document reached through the static doc(), so SetUp puts back the corps,
// rule options and facility records they share. A test that relies on other tables fills them
// itself.
class PersonnelRules : public test::DemoDocumentSuite
{
protected:
    void SetUp() override
    {
        corps().Init();
        corps().ClearUnits();
        doc().turn().ruleOptions().fill(0);
        for (int i = 0; i < 9; ++i)
            doc().tables().setInvestRecord(i, Facility("F", 1.0f));
    }
    static MyCorpsInfo_t& corps() { return doc().corps().getCorpsInfo(); }
    // Marks slot n as used and returns the live record, so later changes through the reference
    // reach the document without being stored again.
    static CharacterRecord& Member(int n, int injury = 0, int treated = 0)
    {
        CharacterRecord& c = corps().characters[size_t(n)];
        c.useByte = 1;
        c.conditionValue = uint16_t(injury);
        c.treatment = uint8_t(treated);
        return c;
    }
};

TEST(TreatmentTime, ShareRoundedUpThenInjuryOverShareRoundedUp)
{
    struct Case
    {
        float amount;
        int patients, injury, turns;
    };
    // The first row shows that the share itself is rounded: 50 over an unrounded 3.33 would take
    // about 15 turns, not 13. A result of 0 means no injury is left, while -1 means there is no
    // time to show.
    const Case cases[] = {
        {10.0f, 3, 50, 13}, // share ceil(3.33) = 4, ceil(12.5) = 13
        {10.0f, 4, 10, 4},  // share 3, ceil(3.33) = 4
        {2.5f, 1, 5, 2},    // share 3
        {12.0f, 1, 100, 9}, // share 12
        {10.0f, 1, 0, 0},
        {10.0f, 0, 50, -1}, // no patients: nothing shown
        {0.0f, 2, 50, -1},  // a share of 0 hides the time
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreatmentTurnsLeft(c.amount, c.patients, c.injury), c.turns)
            << c.amount << " / " << c.patients << ", injury " << c.injury;
}

TEST_F(PersonnelRules, BedsFollowTheMedicalLevelAndStoppingIsAlwaysAllowed)
{
    struct Case
    {
        int level, patients;
        bool start;
    };
    // Each pair of rows sits on a limit: treatment starts while the patients number fewer than 5
    // at stored level 3, 10 at level 4 and 15 at level 9.
    const Case cases[] = {{3, 4, true}, {3, 5, false}, {4, 5, true}, {4, 9, true}, {4, 10, false}, {9, 14, true}, {9, 15, false}};
    for (const Case& k : cases) {
        // Each row starts from an empty corps, so the rows can stand in any order and a smaller
        // count may follow a larger one.
        SetUp();
        doc().turn().setRuleOption(70, k.level);
        // Patients start at slot 10 to stay clear of the newcomer in slot 1. The stopping check
        // reads slot 10, so each row needs at least one patient.
        for (int i = 0; i < k.patients; ++i)
            Member(10 + i, 50, 1);
        const CharacterRecord& newcomer = Member(1, 50, 0);
        EXPECT_EQ(CanChangeTreatment(doc(), newcomer), k.start) << "level " << k.level << ", " << k.patients;
        EXPECT_TRUE(CanChangeTreatment(doc(), corps().characters[10])) << "stopping";
    }
}

TEST_F(PersonnelRules, HiringNeedsTheCostAndRoomBelowTheBarracksFactor)
{
    // Barracks factor 2.5 at level 0: two members leave room, three do not.
    InvestRecord barracks = Facility("B", 2.5f);
    doc().tables().setInvestRecord(6, barracks);
    // Taken without Member, so the candidate is not marked as used and does not count against the
    // room.
    CharacterRecord& candidate = corps().characters[7];
    candidate.hiringCost = 300;
    corps().SetFunds(300);
    Member(1);
    Member(2);
    EXPECT_TRUE(CanHire(doc(), candidate)) << "funds equal to the cost, 2 < 2.5";
    corps().SetFunds(299);
    EXPECT_FALSE(CanHire(doc(), candidate));
    // The funds are enough again, so only the third member can cause the refusal.
    corps().SetFunds(300);
    Member(3);
    EXPECT_FALSE(CanHire(doc(), candidate)) << "3 members, factor 2.5";
    doc().tables().setInvestRecord(6, Facility("B", 3.0f));
    EXPECT_FALSE(CanHire(doc(), candidate)) << "as many members as the factor";
    EXPECT_FALSE(CanDismiss(MyCorpsInfo_t()));
}

TEST_F(PersonnelRules, TheDetailShowsLevelsPortraitCrewAndInjury)
{
    CharacterRecord& c = Member(2, 100);
    std::strcpy(c.name.data(), "Mira");
    c.experience = 1499;
    c.specialNumber = 0;
    c.hiringCost = 1200;
    // The view takes entries 1, 3 and 4 as hundredths. Their values differ, so a swapped index
    // would show.
    c.layerValueB = {0, 70, 0, 40, 55, 0};
    const int slot = corps().AddUnit(doc(), 3854, -1, -1);
    ASSERT_GE(slot, 0);
    // The unit refers to its character by slot plus one: the member in slot 2 is stored as 3.
    corps().units[size_t(slot)].characterIndex1 = 3;

    CharacterView v = MakeCharacterView(doc(), c, false);
    EXPECT_EQ(v.level, 0);
    EXPECT_FLOAT_EQ(v.experience, 1499.0f / 1500.0f);
    EXPECT_EQ(v.portrait, 0);
    EXPECT_EQ(v.cost, 1200);
    EXPECT_EQ(v.unit, corps().units[size_t(slot)].GetName());
    EXPECT_FLOAT_EQ(v.aptitude[0], 0.7f);
    EXPECT_FLOAT_EQ(v.aptitude[1], 0.4f);
    EXPECT_FLOAT_EQ(v.aptitude[2], 0.55f);
    EXPECT_FLOAT_EQ(v.condition, 1.0f);
    EXPECT_EQ(v.status, SOLDIER_TEXT_BADLY_INJURED) << "injury above 99";
    EXPECT_EQ(MakeCharacterView(doc(), c, true).status, SOLDIER_TEXT_HEALTHY) << "the hiring page";
    EXPECT_EQ(MakeCharacterView(doc(), c, true).unit, "") << "the hiring page shows no unit";

    // One point more than before reaches level 1 and empties the progress bar. An injury of 99 is
    // the highest still shown as healthy.
    c.experience = 1500;
    c.conditionValue = 99;
    c.specialNumber = 4;
    v = MakeCharacterView(doc(), c, false);
    EXPECT_EQ(v.level, 1);
    EXPECT_FLOAT_EQ(v.experience, 0.0f);
    EXPECT_EQ(v.portrait, 4);
    EXPECT_EQ(v.status, SOLDIER_TEXT_HEALTHY);
    // 121500 is 1500 x 9 x 9, so the thresholds do not lie at even steps of 1500.
    c.experience = 121500;
    EXPECT_EQ(MakeCharacterView(doc(), c, false).level, 9);
}

TEST(FacilityEffects, DisplayedByFacilityType)
{
    struct Case
    {
        int type;
        float effect;
        const char* shown;
    };
    // Type 8 shows the reciprocal, 1 / 0.8 = 1.25, with an effect of 0 kept from dividing. Types 3
    // and 5 show a percentage, which must be rounded because 1.05f lies just below 1.05. The
    // others show the plain effect without decimals.
    const Case cases[] = {
        {8, 0.8f, "1.25"}, {8, 1.0f, "1.00"}, {8, 0.0f, "0.00"}, {3, 1.05f, "105"}, {5, 0.9f, "90"},
        {0, 4.0f, "4"},    {6, 12.0f, "12"},  {7, 10.4f, "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectDisplayValue(c.type, c.effect), c.shown) << c.type << " " << c.effect;
}

TEST_F(PersonnelRules, TheRenovationDialogBelowAndAtTheTopLevel)
{
    doc().tables().setInvestRecord(7, Facility("Medical", 10.0f));
    corps().SetFunds(1000);
    // Option 70 holds the level of facility 7, counted from 0. Stored level 3 is therefore shown
    // as 4, with effect 10 + 3 = 13 and a step cost of 100 x 4 + 0.5.
    doc().turn().setRuleOption(70, 3);
    FacilityDialogView v = MakeFacilityDialog(doc(), 7);
    EXPECT_EQ(v.name, "Medical");
    EXPECT_TRUE(v.next);
    EXPECT_EQ(v.stage, 0);
    EXPECT_EQ(v.levelText, "4");
    EXPECT_EQ(v.nextLevelText, "5");
    EXPECT_EQ(v.effectText, "13");
    EXPECT_EQ(v.nextEffectText, "14");
    EXPECT_EQ(v.costText, "400") << "400.5 shown without decimals";
    EXPECT_EQ(v.fundsText, "1000");
    // The remainder comes from the exact cost, not the text shown: 599.5 becomes 599, so the two
    // displayed figures add up to 999.
    EXPECT_EQ(v.fundsAfterText, "599") << "1000 - 400.5 truncated";

    doc().turn().setRuleOption(70, 9);
    v = MakeFacilityDialog(doc(), 7);
    EXPECT_FALSE(v.next);
    EXPECT_EQ(v.stage, 2);
    EXPECT_EQ(v.levelText, "10");
    EXPECT_EQ(v.effectText, "19");
    EXPECT_EQ(v.costText, "0");
    EXPECT_EQ(v.fundsAfterText, "1000");
    // The stage counts from 0 and the picture's number from 1, so stage 2 names LV3.
    EXPECT_EQ(FacilityUpgradePicturePath(7, 2), "/UI/KYOTEN/HOMELV/KYO_LVUP_MEDICAL_LV3.QVA");

    ClearFacilityLevels(doc());
    for (int option = 63; option <= 71; ++option)
        EXPECT_EQ(doc().turn().getRuleOptionRaw(option), 0) << option;
}

TEST_F(PersonnelRules, AdjutantsUnlockByClearedCountOrByOneStageAndTheListEndsAtANamelessRecord)
{
    // With kind 1 the value is the number of cleared scenarios needed. With kind 0 it is the stage
    // that must be cleared, or 0 for no condition.
    auto officer = [](int key, int value, int kind, const char* name) {
        OfficerRecord r;
        r.bytes[0] = uint8_t(key);
        std::strcpy(reinterpret_cast<char*>(&r.bytes[2]), name);
        r.bytes[6736] = uint8_t(value);
        r.bytes[6738] = uint8_t(kind);
        return r;
    };
    doc().tables().setOfficer(0, officer(1, 0, 0, "always"));
    doc().tables().setOfficer(1, officer(2, 3, 1, "three cleared"));
    doc().tables().setOfficer(2, officer(3, 4, 1, "four cleared"));
    doc().tables().setOfficer(3, officer(4, 12, 0, "stage 12"));
    // The empty name ends the list. The record after it has no condition, so key 6 would appear in
    // the results if reading went on.
    doc().tables().setOfficer(4, officer(5, 0, 0, ""));
    doc().tables().setOfficer(5, officer(6, 0, 0, "after the end"));

    std::map<std::string, int> vars{{"scenario_clear_count", 3}, {"m012_clear_flag", 0}};
    // The reader holds vars by reference, so the changes between the checks below are seen at
    // once. An unknown name returns false and leaves the value unwritten.
    VariableReader read = [&](const char* name, int* value) {
        auto it = vars.find(name);
        if (it == vars.end())
            return false;
        *value = it->second;
        return true;
    };
    auto keys = [&] {
        std::vector<int> out;
        for (const OfficerRecord* r : AvailableOfficers(doc(), read))
            out.push_back(OfficerKey(*r));
        return out;
    };
    // A count of 3 meets a need of exactly 3 but not 4, and stage 12 is looked up as
    // m012_clear_flag, padded to three digits.
    EXPECT_EQ(keys(), (std::vector<int>{1, 2}));
    vars["m012_clear_flag"] = 1;
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 4}));
    vars.erase("scenario_clear_count");
    EXPECT_EQ(keys(), (std::vector<int>{1, 4})) << "no cleared count: 0";
}

} // namespace
