// The home base's figures: the adjutant's modifiers in the rates, the
// medical recovery after a battle, the employment candidates, the hangar
// capacities and the information panel on a corps made for the test.
#include "home/home_figures.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "model/map_fixtures.h"
#include "model/script_variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

using namespace ov::model;
using namespace ov::home;

// Gives all ten levels of a record the same float, so a figure read through it does not depend on
// the facility level. The floats stand at bytes 81, 85 and so on up to 117, which are not aligned
// for a float, so memcpy writes them.
InvestRecord Factors(float f)
{
    InvestRecord r;
    for (int level = 0; level < 10; ++level)
        std::memcpy(&r.bytes[size_t(81 + 4 * level)], &f, sizeof f);
    return r;
}

// Puts the document into a neutral state before each test, which then changes just the figures it
// is about. The helpers write into the live document, so what SetUp does not set again has to be
// put back by the test that changed it.
class HomeFigures : public test::DemoDocumentSuite
{
protected:
    void SetUp() override
    {
        corps().Init();
        // A factor of 1.0 in all nine records leaves the plain rates, 100 for research for
        // example, so a test sees the effect of the one record it replaces.
        for (int i = 0; i < 9; ++i)
            doc().tables().setInvestRecord(i, Factors(1.0f));
        doc().turn().ruleOptions().fill(0);
        // Slot 0 holds officer number 1: numbers count from 1 and slots from 0, so an adjutant
        // number of 1 finds this record.
        OfficerRecord adjutant;
        adjutant.bytes[0] = 1; // number 1
        adjutant.bytes[2] = 'A';
        doc().tables().setOfficer(0, adjutant);
        // 0xFFFF marks an empty place, read back as -1. The first entry is the current adjutant
        // and the second the one chosen to follow.
        corps().stageNumbers = {0xFFFF, 0xFFFF};
        GetCampaignVariables().Clear();
    }
    static MyCorpsInfo_t& corps() { return doc().corps().getCorpsInfo(); }
    // Changes one modifier byte and keeps the officer's others, then makes officer 1 the current
    // adjutant. Without that last step the record would have no effect on the rates.
    static void Modifier(AdjutantModifierOffset at, int v)
    {
        OfficerRecord r = doc().tables().getOfficer(0);
        // Modifiers are signed bytes: -10 is stored as 0xF6 and has to be read back as int8_t.
        r.bytes[size_t(at)] = uint8_t(int8_t(v));
        doc().tables().setOfficer(0, r);
        corps().stageNumbers[0] = 1;
    }
    // Returns a reference to the live record, so a test can watch recovery change it. The injury
    // counts down towards 0, which is healthy.
    static CharacterRecord& Member(int n, int injury, int treated)
    {
        CharacterRecord& c = corps().characters[size_t(n)];
        c.useByte = 1;
        c.conditionValue = uint16_t(injury);
        c.treatment = uint8_t(treated);
        return c;
    }
};

TEST_F(HomeFigures, AdjutantChangesOnlyToAnotherChosenOne)
{
    corps().stageNumbers = {1, 0xFFFF};
    EXPECT_FALSE(ApplyNextAdjutant(corps())) << "none chosen";
    // Choosing the adjutant already in place is no change. Choosing 3 is one: it moves to the
    // first entry and the second becomes empty again.
    SetNextAdjutant(corps(), 1);
    EXPECT_FALSE(ApplyNextAdjutant(corps())) << "the same one";
    SetNextAdjutant(corps(), 3);
    EXPECT_TRUE(ApplyNextAdjutant(corps()));
    EXPECT_EQ(GetAdjutantNumber(corps(), 0), 3);
    EXPECT_EQ(GetAdjutantNumber(corps(), 1), -1);
}

TEST_F(HomeFigures, RatesWithAndWithoutTheAdjutant)
{
    GetCampaignVariables().Declare(0, "broker02", 90);
    // No adjutant record: no modifier.
    EXPECT_EQ(GetBrokerRate(doc(), 2), 90);
    EXPECT_EQ(ResearchCostRate(doc()), 100);
    // The broker modifier is subtracted from the script's rate: 90 - 95 would be negative, so the
    // result is held at 1, while 90 - (-10) gives 100.
    Modifier(ADJUTANT_BROKER, 95);
    EXPECT_EQ(GetBrokerRate(doc(), 2), 1) << "at or below the modifier";
    Modifier(ADJUTANT_BROKER, -10);
    EXPECT_EQ(GetBrokerRate(doc(), 2), 100);

    doc().tables().setInvestRecord(3, Factors(0.8f));
    doc().tables().setInvestRecord(4, Factors(1.2f));
    doc().tables().setInvestRecord(5, Factors(0.5f));
    Modifier(ADJUTANT_MAINTENANCE, -5);
    // Records 3, 4 and 5 serve classes 0, 1 and 2, and the modifier is added after the factor: 80
    // - 5, 120 - 5 and 50 - 5. Classes outside that range, here 3 and -1, get the figure of class
    // 0.
    const int rates[][2] = {{0, 75}, {1, 115}, {2, 45}, {3, 75}, {-1, 75}};
    for (const auto& r : rates)
        EXPECT_EQ(MaintenanceRate(doc(), r[0]), r[1]) << "class " << r[0];

    doc().tables().setInvestRecord(8, Factors(0.0f));
    Modifier(ADJUTANT_RESEARCH, 3);
    EXPECT_EQ(ResearchCostRate(doc()), 103) << "a factor of 0 gives the plain rate";
    // Research divides by its factor: 103 / 0.8 is 128.75, cut to 128. This is why a factor of 0
    // needs the plain rate above.
    doc().tables().setInvestRecord(8, Factors(0.8f));
    EXPECT_EQ(ResearchCostRate(doc()), 128);
}

// Recovery per turn: ceil(medical factor x (100 + modifier) / 100 / patients).
TEST_F(HomeFigures, MedicalRecoverySharedByThePatients)
{
    doc().tables().setInvestRecord(7, Factors(5.0f));
    ApplyMedicalRecovery(doc(), 4); // nobody treated: nothing changes, nothing divides by 0
    CharacterRecord& injured = Member(0, 9, 0);
    EXPECT_EQ(MedicalRecoveryPerTurn(doc()), 0);
    ApplyMedicalRecovery(doc(), 4);
    EXPECT_EQ(injured.conditionValue, 9) << "not under treatment";

    CharacterRecord& a = Member(1, 30, 1);
    CharacterRecord& b = Member(2, 7, 1);
    Modifier(ADJUTANT_MEDICAL, 20);
    EXPECT_EQ(MedicalRecoveryPerTurn(doc()), 3); // 5 x 1.2 / 2
    // Two turns at 3 points take 6 from each patient: 30 becomes 24 and 7 becomes 1. The next turn
    // would take b below 0, so it stops at 0.
    ApplyMedicalRecovery(doc(), 2);
    EXPECT_EQ(a.conditionValue, 24);
    EXPECT_EQ(a.treatment, 1);
    EXPECT_EQ(b.conditionValue, 1);
    ApplyMedicalRecovery(doc(), 1);
    EXPECT_EQ(b.conditionValue, 0);
    EXPECT_EQ(b.treatment, 0) << "healed: out of treatment";
    EXPECT_EQ(injured.conditionValue, 9);
    // Counts the injured whether treated or not: the untreated member and a, but no longer b.
    EXPECT_EQ(CountInjured(corps()), 2);
}

TEST_F(HomeFigures, EmploymentCandidatesByStageRequirements)
{
    std::vector<ScenarioInfoRecord> missions(3);
    const int stages[] = {1, 2, 0};
    for (size_t i = 0; i < missions.size(); ++i) {
        missions[i].bytes[0] = uint8_t(stages[i]);
        missions[i].bytes[2] = i < 2 ? 'M' : 0; // the third is not in use
    }
    doc().tables().setScenarioInfo(missions);
    // The flag's name carries the stage number in three digits, so stage 1 is looked up as
    // m001_clear_flag.
    GetCampaignVariables().Declare(1, "m001_clear_flag", 1);
    GetCampaignVariables().Declare(2, "m002_clear_flag", 0);
    EXPECT_EQ(CountClearedStages(doc()), 1);

    // Nobody qualifies: the list is empty and ready.
    RollEmploymentCandidates(doc());
    EXPECT_EQ(CountEmploymentCandidates(corps()), 0);
    EXPECT_TRUE(IsEmploymentListReady(corps()));
    EXPECT_EQ(corps().selections[0], 0xFFFF);

    // Fills a slot from scratch. Kind 0 compares the stage value with the number of cleared
    // stages, kind 1 takes it as the one stage that must be cleared, and 'c' keeps the character
    // out.
    auto recruit = [](int n, int number, int kind, int stage) {
        CharacterRecord& c = corps().characters[size_t(n)];
        c = CharacterRecord();
        c.number = uint16_t(number);
        c.name[0] = 'N';
        c.recruitKind = uint8_t(kind);
        c.requiredStage = uint16_t(stage);
    };
    recruit(10, 110, 0, 1);   // one stage cleared: enough
    recruit(11, 111, 0, 2);   // two needed
    recruit(12, 112, 1, 1);   // stage 1 cleared
    recruit(13, 113, 1, 2);   // stage 2 not cleared
    recruit(14, 114, 1, 0);   // a named stage is needed
    recruit(15, 115, 'c', 0); // closed
    recruit(16, 116, 0, 0);
    corps().characters[16].useByte = 1; // already in the corps
    ClearEmploymentList(corps());
    RollEmploymentCandidates(doc());
    ASSERT_EQ(CountEmploymentCandidates(corps()), 2);
    // Compared as a set, because the draw decides the order of the two.
    std::set<int> got{corps().selections[0], corps().selections[1]};
    EXPECT_EQ(got, (std::set<int>{110, 112}));

    // A single candidate is taken without a draw.
    recruit(10, 110, 'c', 0);
    const auto before = doc().turn().randomPool().position;
    RollEmploymentCandidates(doc());
    EXPECT_EQ(corps().selections[0], 112);
    EXPECT_EQ(doc().turn().randomPool().position, before);
    for (int n : {10, 11, 12, 13, 14, 15, 16})
        corps().characters[size_t(n)] = CharacterRecord();
    doc().tables().setScenarioInfo({});
}

TEST_F(HomeFigures, EnteringAfterABattleOrALoad)
{
    doc().tables().setInvestRecord(7, Factors(2.0f));
    GetCampaignVariables().Declare(0, "Select_Stage_ID", 5);
    GetCampaignVariables().Declare(1, "Rank", 3);
    // The value is the number of turns to heal after a battle. With a factor of 2 and one patient,
    // 3 turns take the injury from 10 to 4. The last two rows show that a chosen adjutant stays
    // pending for other reasons.
    struct
    {
        int reason, value, current, next;
        int voice, currentAfter, injuryAfter;
    } cases[] = {
        {HOME_ENTRY_BATTLE_ENDED, 3, 1, 2, 2, 2, 4}, // a new adjutant; 2 x 3 turns healed
        {HOME_ENTRY_BATTLE_ENDED, 1, 1, -1, 3, 1, 8},
        {HOME_ENTRY_LOADED, 0, -1, -1, 0, 1, 10}, // a corps without an adjutant gets 1
        {HOME_ENTRY_LOADED, 0, 4, -1, 0, 4, 10},
        {HOME_ENTRY_BRIEFING, 0, 4, 5, -1, 4, 10},
        {HOME_ENTRY_NONE, 0, 4, 5, -1, 4, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A -1 in the table becomes 0xFFFF here, the empty mark.
        corps().stageNumbers = {uint16_t(c.current), uint16_t(c.next)};
        CharacterRecord& patient = Member(3, 10, 1);
        ClearEmploymentList(corps());
        SetHomeEntryReason(c.reason, c.value);
        EXPECT_EQ(EnterHomeBase(doc()), c.voice);
        EXPECT_EQ(GetAdjutantNumber(corps(), 0), c.currentAfter);
        EXPECT_EQ(patient.conditionValue, c.injuryAfter);
        EXPECT_TRUE(IsEmploymentListReady(corps()));
        EXPECT_EQ(GetHomeEntryState().reason, HOME_ENTRY_NONE);
        // Just the first pass starts with 5 and 3 in these variables; the later ones check that
        // they stay reset.
        int32_t v = 0;
        EXPECT_TRUE(GetCampaignVariables().GetByName("Select_Stage_ID", &v) && v == -1);
        EXPECT_TRUE(GetCampaignVariables().GetByName("Rank", &v) && v == 0);
    }
    corps().characters[3] = CharacterRecord();
}

TEST_F(HomeFigures, PanelOfACorps)
{
    corps().SetFunds(12345);
    Member(0, 3, 1);
    Member(1, 0, 0);
    doc().tables().setInvestRecord(6, Factors(20.0f));
    doc().tables().setInvestRecord(8, Factors(0.8f));
    doc().tables().setInvestRecord(0, Factors(4.0f));
    doc().tables().setInvestRecord(1, Factors(6.0f));
    doc().tables().setInvestRecord(2, Factors(2.0f));
    std::map<std::string, std::string> panel;
    for (const PanelValue& v : HomePanelValues(doc()))
        panel[v.name] = v.text;
    EXPECT_EQ(panel["funds"], "12345");
    EXPECT_EQ(panel["members"], "2");
    EXPECT_EQ(panel["patients"], "1");
    EXPECT_EQ(panel["barracks"], "20");
    // The panel shows the research rate as a multiplier, 1 / 0.8.
    EXPECT_EQ(panel["research"], "1.25");
    EXPECT_EQ(panel["air_capacity"], "4");
    EXPECT_EQ(panel["land_capacity"], "6");
    EXPECT_EQ(panel["sea_capacity"], "2");
    EXPECT_EQ(panel["sea_units"], "0");
    EXPECT_EQ(panel["land_rate"], "100");
    // Each pair is a level and the expected figure, chosen at the edges of the steps: 3 to 4 and 8
    // to 9.
    const int medical[][2] = {{0, 5}, {3, 5}, {4, 10}, {8, 10}, {9, 15}};
    for (const auto& m : medical) {
        doc().turn().setRuleOption(70, m[0]);
        // Emptied so that a value left from the previous level cannot pass for the new one.
        panel.clear();
        for (const PanelValue& v : HomePanelValues(doc()))
            panel[v.name] = v.text;
        EXPECT_EQ(panel["medical"], std::to_string(m[1])) << "level " << m[0];
    }
    EXPECT_FALSE(IsHangarOverCapacity(doc()));
    corps().characters[0] = CharacterRecord();
    corps().characters[1] = CharacterRecord();
}

TEST(HomeFiguresPlain, BoardIcons)
{
    // In the rows with an icon the highest set bit decides, and the index is 9 minus its position:
    // 0x182 has bit 8 on top and gives 1, 0x06 has bit 2 and gives 7. Bits 0 and 9 alone have no
    // icon.
    const int cases[][2] = {{0x182, 1}, {0x80, 2}, {0x06, 7}, {0x02, 8}, {0x01, -1}, {0, -1}, {0x200, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(WeaponBoardIconIndex(c[0]), c[1]) << std::hex << c[0];
}

} // namespace
