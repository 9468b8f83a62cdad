// The rating of a finished scenario: the result-point table, ranks and
// multipliers at their bounds, the categories on a small document and the
// write-back into the corps.
#include "tactical_windows/result_scoring.h"
#include "tactical_windows/result_window.h"

#include "engine/core/data_file.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/sides_troops.h"
#include "model/training_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace ov::core;
using namespace ov::tactical_windows;
using namespace ov::tactics;

using namespace resultscore;

namespace {

TEST(ResultPoints, RecordsAreTheSizeOverThirtyEightAndKeysNameWeaponsOrBases)
{
    std::vector<ResultPointRecord> in(2);
    in[0].key = 12, in[0].points = 300, in[0].extra = 7;
    in[1].key = 10012, in[1].points = 900;
    std::vector<uint8_t> bytes = WriteResultPoints(in);
    ASSERT_EQ(bytes.size(), 76u);
    // 77 / 38 leaves two whole records and one byte over, so the parse must round down and not
    // read a third.
    bytes.push_back(0xFF); // 77 bytes: the remainder is ignored
    const auto table = ParseResultPoints(bytes.data(), bytes.size());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(PointsOf(table, 12), 300);
    EXPECT_EQ(PointsOf(table, 10012), 900);
    EXPECT_EQ(FindResultPoint(table, 12)->extra, 7);
    EXPECT_EQ(PointsOf(table, 13), 0);
    EXPECT_EQ(FindResultPoint(table, 13), nullptr);
    // One byte short of a record gives an empty table, and so does a null pointer even when the
    // size claims data.
    EXPECT_TRUE(ParseResultPoints(bytes.data(), 37).empty());
    EXPECT_TRUE(ParseResultPoints(nullptr, 100).empty());
}

TEST(ResultRanks, EachBoundBelongsToTheHigherStepInSinglePrecision)
{
    struct Case
    {
        float bound;
        Rank at, below;
        float multiplierAt, multiplierBelow;
    };
    // The last row keeps rank D on both sides of 0.3: there only the multiplier drops, from 0.7 to
    // 0.5, so ranks and multipliers do not change at all the same bounds.
    const Case cases[] = {{0.9f, Rank::S, Rank::A, 1.5f, 1.2f},
                          {0.75f, Rank::A, Rank::B, 1.2f, 1.0f},
                          {0.6f, Rank::B, Rank::C, 1.0f, 0.9f},
                          {0.45f, Rank::C, Rank::D, 0.9f, 0.7f},
                          {0.3f, Rank::D, Rank::D, 0.7f, 0.5f}};
    for (const Case& c : cases) {
        // The nearest float under the bound. Testing it together with the bound itself leaves no
        // value between them where the step could wrongly lie.
        const float below = std::nextafter(c.bound, 0.0f);
        EXPECT_EQ(RankOf(kStateVictory, c.bound), c.at) << c.bound;
        EXPECT_EQ(RankOf(kStateVictory, below), c.below) << c.bound;
        EXPECT_EQ(MultiplierOf(kStateVictory, c.bound), c.multiplierAt) << c.bound;
        EXPECT_EQ(MultiplierOf(kStateVictory, below), c.multiplierBelow) << c.bound;
    }
    // 3 of 5 is 0.6f exactly in single precision, so B; a double 0.6 bound would miss it.
    EXPECT_EQ(RankOf(kStateVictory, RowRatio(3, 5)), Rank::B);
    EXPECT_EQ(MultiplierOf(kStateVictory, TotalRatio(9, 10)), 1.5f);
}

TEST(ResultRanks, EvaluationOfWithdrawalEmptyMaximaAndNoAllies)
{
    // Withdrawal: F everywhere, "0.00", no bonus, every row silent.
    Evaluation w = Evaluate(kStateWithdrawal, 3, {30000, 500, 400, 300}, {30000, 500, 400, 300});
    for (Rank r : w.ranks)
        EXPECT_EQ(r, Rank::F);
    EXPECT_EQ(MultiplierText(w.multiplier), "0.00");
    EXPECT_EQ(w.bonus, 0);
    for (bool f : w.failed)
        EXPECT_TRUE(f);
    // A maximum of 0 rates 0: D; the defence row of a side without allies shows DEF_LINE.
    for (int mask : {0, 1, 3}) {
        // Masks 0 and 1 hold nobody but side 0 itself, while mask 3 adds side 1 as an ally and so
        // gives the defence row a real rank. The first row, 12500 of 30000, is about 0.42: under
        // the 0.45 bound, yet it does not fail, so a low rating alone does not set the failed
        // flag.
        Evaluation e = Evaluate(kStateVictory, mask, {12500, 0, 0, 0}, {30000, 0, 0, 0});
        EXPECT_EQ(e.ranks[1], Rank::D);
        EXPECT_EQ(e.ranks[2], mask <= 1 ? Rank::DefLine : Rank::D) << mask;
        EXPECT_EQ(e.ranks[3], Rank::D);
        EXPECT_TRUE(e.failed[1]);
        EXPECT_FALSE(e.failed[0]);
    }
    // A total of 0 rates 0 and fails the total row.
    Evaluation z = Evaluate(kStateVictory, 3, {0, 0, 0, 0}, {30000, 0, 0, 0});
    // A victory with nothing scored still has the lowest multiplier, 0.50; 0.00 is what a
    // withdrawal shows.
    EXPECT_EQ(z.totalRatio, 0.0f);
    EXPECT_TRUE(z.failed[4]);
    EXPECT_EQ(MultiplierText(z.multiplier), "0.50");
    // The bonus: the sum times the multiplier, truncated.
    Evaluation b = Evaluate(kStateVictory, 3, {20001, 0, 0, 0}, {30000, 0, 0, 0});
    // 20001 / 30000 is about 0.667, between the bounds 0.6 and 0.75, so the multiplier is 1.0 and
    // the bonus equals the sum.
    EXPECT_EQ(b.multiplier, 1.0f);
    EXPECT_EQ(b.bonus, 20001);
    // 1001 * 0.7 is 700.7; rounding to nearest would give 701.
    EXPECT_EQ(BonusOf(1001, 0.7f), 700);
}

TEST(ResultRanks, SpeedPointsGradeAndPulse)
{
    // The points fit 10000 less 500 for each full five turns: turn 4 loses nothing, turn 5 loses
    // 500, turn 104 has 20 full fives and reaches 0, and turn 105 goes below zero, since the
    // result is not held at 0.
    const int turns[][2] = {{4, 10000}, {5, 9500}, {104, 0}, {105, -500}};
    for (const auto& [turn, points] : turns)
        EXPECT_EQ(SpeedPoints(kStateVictory, turn), points) << turn;
    EXPECT_EQ(SpeedPoints(kStateWithdrawal, 4), 0);
    // Ratios outside 0 to 1 are held to 0 and 100 percent. The grade counter runs the other way,
    // from 6 at 0 percent down to 0 at 100.
    EXPECT_EQ(GradePercentage(-0.5f), 0);
    EXPECT_EQ(GradePercentage(0.87f), 87);
    EXPECT_EQ(GradePercentage(1.4f), 100);
    EXPECT_EQ(GradeCounterOf(0), 6);
    EXPECT_EQ(GradeCounterOf(45), 4);
    EXPECT_EQ(GradeCounterOf(100), 0);
    // The highlighted side's colour pulses: darkest at 0, unchanged at 10, brightest at 20.
    const std::array<uint8_t, 3> blue = GWinResult::SideColour(0);
    EXPECT_EQ(GWinResult::PulseColour(blue, 0), (std::array<uint8_t, 3>{0, 0, 191}));
    EXPECT_EQ(GWinResult::PulseColour(blue, 10), blue);
    EXPECT_EQ(GWinResult::PulseColour(blue, 20), (std::array<uint8_t, 3>{79, 79, 255}));
    // Step 30 matches step 10: past the brightest point the colour goes back down the way it came
    // instead of jumping to the darkest.
    EXPECT_EQ(GWinResult::PulseColour(blue, 30), blue);
}

// A document with the demo tables and two sides; side 0 is person-played.
struct ScoringDoc : ::testing::Test
{
    void SetUp() override
    {
        // Both data roots must be set before the tables are loaded from the document, or the loads
        // would look elsewhere for the demo files.
        const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
        SetDataRoot(root.c_str());
        ov::model::SetModelDataRoot(root);
        doc = std::make_unique<ov::model::KVORDocument>();
        doc->loadLandTable();
        doc->loadArmamentTable(false);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests below can rely on
        // the weapon table being there.
        ASSERT_TRUE(doc->loadWeaponTable(false));
        for (int s = 0; s < 3; ++s) {
            doc->sides().getSide(s).inPlay = 1;
            doc->sides().getSide(s).state = 1;
            // Bit s stands for side s, so each side starts as a friend of itself alone. A test
            // that needs an ally has to add the bits.
            doc->sides().getSide(s).friendMask = uint8_t(1 << s);
            doc->sides().setTroopArray(s, 8);
        }
        doc->sides().getSide(0).inPlay = 1; // person-played
        doc->sides().getSide(1).inPlay = 2; // computer
        doc->sides().getSide(2).inPlay = 2;
        table.resize(3);
        // The first two keys are weapon numbers as troops and log entries carry them; 10031 is
        // 10000 plus terrain 31, the land of the bases in the occupation test.
        table[0].key = 3854, table[0].points = 400;
        table[1].key = 3801, table[1].points = 200;
        table[2].key = 10031, table[2].points = 1000;
    }
    // Fills one troop slot in the document and returns a reference to it, so a test can change
    // further fields in place. The character is an index from 0 stored plus one; passing -1
    // therefore stores 0, which means no character. The first `members` places get 10 and the rest
    // 0, so 0 members makes a troop that is present but has nobody left.
    ov::model::TroopRecord& Troop(int side, int index, int weapon, int members = 10, int character = 0)
    {
        ov::model::TroopRecord& t = doc->sides().getTroop(side, index);
        t.presence = 1;
        t.weaponNo = uint16_t(weapon);
        t.characterNo1 = uint16_t(character + 1);
        t.members = {};
        for (int m = 0; m < members; ++m)
            t.members[size_t(m)] = 10;
        return t;
    }
    std::unique_ptr<ov::model::KVORDocument> doc;
    std::vector<ResultPointRecord> table;
};

TEST_F(ScoringDoc, DestructionCountsKillsInScoreAndMaximumSurvivorsInTheMaximumOnly)
{
    Troop(1, 0, 3854);
    Troop(1, 1, 3801);
    // Losses stand in the log of the side that lost the troop, and kind1 names the destroyer as
    // its side number plus one: 1 is side 0, 3 is side 2.
    ov::model::SideLogEntry& kill = doc->sides().sideLogEntry(1, 0);
    kill.turn = 3, kill.weaponNo = 3854, kill.kind1 = 1; // destroyed by side 0
    ov::model::SideLogEntry& other = doc->sides().sideLogEntry(1, 1);
    other.turn = 3, other.weaponNo = 3854, other.kind1 = 3; // by side 2
    const TabResult r = DestructionTab(*doc, 0, table);
    EXPECT_EQ(r.score, 400);
    // Side 0's own kill gives 400 and the two survivors add 400 and 200. The troop side 2
    // destroyed adds to neither score nor maximum, though it has the same weapon.
    EXPECT_EQ(r.maximum, 400 + 400 + 200);
    EXPECT_EQ(r.figures[1], 2); // two enemy ground units left
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].points, 400);
}

TEST_F(ScoringDoc, BasicDefenceAndOccupation)
{
    doc->turn().phase().SetTurn(5);
    doc->sides().getSide(0).result = kStateVictory;
    Troop(0, 0, 3854);
    Troop(0, 1, 3801, 0); // no members left
    Troop(0, 2, 3801).flags = 0x40; // a reserve troop is not counted
    const TabResult basic = BasicTab(*doc, 0);
    EXPECT_EQ(basic.figures[4], 1);
    EXPECT_EQ(basic.figures[5], 2);
    // Turn 5 brings 9500 speed points, and one of the two counted troops still having members
    // brings half of 10000; the remaining 10000 is for the victory. Counting the reserve troop
    // would change that half to a third or two thirds.
    EXPECT_EQ(basic.score, 10000 + 9500 + 5000);
    EXPECT_EQ(basic.maximum, 30000);
    // Without allies the defence has nothing; with side 2 allied its troops count.
    EXPECT_EQ(DefenceTab(*doc, 0, table).maximum, 0);
    // The alliance is entered in both masks, bit 0 for side 0 and bit 2 (value 4) for side 2, so
    // that the two sides agree.
    doc->sides().getSide(2).friendMask |= 1;
    doc->sides().getSide(0).friendMask |= 4;
    Troop(2, 0, 3854);
    Troop(2, 1, 3801, 0);
    const TabResult defence = DefenceTab(*doc, 0, table);
    // The ally's troop with members counts 400 in both sums; the one with none left adds its 200
    // to the maximum only.
    EXPECT_EQ(defence.score, 400);
    EXPECT_EQ(defence.maximum, 600);
    EXPECT_EQ(defence.figures[0], 1);
    // Bases on terrain 31: one owned, one an enemy's, one neutral.
    doc->bases().setBaseCount(3);
    for (int n = 0; n < 3; ++n)
        doc->bases().getBase(n).land = 31;
    // The owner is stored as side number plus one, so 1 is side 0 and 2 is side 1. The third base
    // is given no owner.
    doc->bases().getBase(0).owner1 = 1;
    doc->bases().getBase(1).owner1 = 2;
    const TabResult occupation = OccupationTab(*doc, 0, table);
    // Each base is worth the 1000 points of key 10031. All three make up the maximum, whoever
    // holds them, but only side 0's own base scores.
    EXPECT_EQ(occupation.score, 1000);
    EXPECT_EQ(occupation.maximum, 3000);
    EXPECT_EQ(occupation.figures[0], 1);
    EXPECT_EQ(occupation.figures[1], 1);
}

TEST_F(ScoringDoc, ChartsShareEachTurnAndPlotAtMostOneHundredAndOneRecords)
{
    auto& records = doc->sides().lists().situations;
    records.resize(130);
    // Record 0 shares 3 and 1 out of a sum of 4, which gives 75 and 25 percent. In the result the
    // second index is the record.
    records[0].values[0][2] = 3;
    records[0].values[1][2] = 1;
    // records[1]: every counter 0
    records[120].values[0][2] = 5; // beyond the plot
    const ChartValues v = BuildChartValues(*doc, 3);
    EXPECT_FLOAT_EQ(v[0][0], 75.0f);
    EXPECT_FLOAT_EQ(v[1][0], 25.0f);
    // A record whose counters sum to 0 must chart as 0; dividing by that sum would give NaN and
    // fail here.
    EXPECT_EQ(v[0][1], 0.0f);
    EXPECT_EQ(v[1][1], 0.0f);
}

TEST_F(ScoringDoc, ResultSideIsThePersonPlayedSideWhenAComputerPhaseEnded)
{
    // Side 1 is computer-played, so its phase ending must still give the person's side 0, the same
    // answer as when side 0's own phase ended.
    doc->turn().phase().SetCurrentSide(1);
    EXPECT_EQ(ResultSideOf(*doc), 0);
    doc->turn().phase().SetCurrentSide(0);
    EXPECT_EQ(ResultSideOf(*doc), 0);
}

TEST_F(ScoringDoc, CommitReturnsActiveTroopsAsHangarUnitsAndPaysTheFunds)
{
    ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    corps.ClearUnits();
    // The character numbers decide whether a returning unit keeps its member: number 10 stays tied
    // to its unit, number 600 does not.
    corps.GetCharacter(3)->number = 10;
    corps.GetCharacter(4)->number = 600; // a generic soldier
    ov::model::TroopRecord& tank = Troop(0, 0, 3854, 10, 3);
    tank.experience = 50000;
    tank.condition = 64;
    std::snprintf(tank.name.data(), tank.name.size(), "Alpha");
    Troop(0, 1, 3801, 10, 4);
    Troop(0, 2, 3894);                        // the headquarters never returns
    Troop(0, 3, 3801, 10, -1);                // no member at all: active only with a member
    Troop(0, 4, 3801, 0, 5);                  // no members left: not active
    ov::model::SideLogEntry& lost = doc->sides().sideLogEntry(0, 0);
    lost.turn = 2, lost.characterIndex = 7;
    // A copy of troop 1 goes on the side's captured list, so the commit adds it to the hangar
    // apart from the side's own troops.
    doc->sides().lists().sideTroops[0].push_back(doc->sides().getTroop(0, 1));
    doc->sides().getSide(0).funds = 12345;
    const CommitReport report = CommitToCorps(*doc, 0, 0);
    // Of the five troops only the first two return: the third is the headquarters, the fourth has
    // no character and the fifth has no members left. With the captured one the hangar holds three
    // units.
    EXPECT_EQ(report.unitsAdded, 2);
    EXPECT_EQ(report.capturedAdded, 1);
    EXPECT_EQ(corps.CountUnits(), 3);
    // Units enter the cleared hangar in troop order, so slot 0 is the tank and slot 1 the generic
    // soldier's troop.
    const ov::model::CorpsUnitRecord* u = corps.GetHangarUnit(0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->weaponNo, 3855); // its alternate moves further
    EXPECT_EQ(u->nameKind, 2);
    EXPECT_STREQ(u->weaponName.data(), "Alpha");
    EXPECT_EQ(u->experience, 40500u);
    EXPECT_EQ(u->GetCharacterIndex(), 3);
    // The troop's condition is written back to its character, while character 7, known only from
    // the loss log, ends at 100.
    EXPECT_EQ(corps.GetCharacter(3)->conditionValue, 64);
    EXPECT_FALSE(corps.GetHangarUnit(1)->HasMember()); // a generic soldier is untied
    EXPECT_EQ(corps.GetCharacter(7)->conditionValue, 100);
    EXPECT_EQ(corps.funds, 12345);
    EXPECT_EQ(corps.counters[6], 1);
}

TEST_F(ScoringDoc, ATrainingBattleOnlyPaysAndAFullHangarSkipsTroops)
{
    ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    corps.ClearUnits();
    Troop(0, 0, 3854, 10, 3);
    doc->sides().getSide(0).funds = 777;
    // A training battle, by the number the battle set-up reads too.
    ov::model::SetTrainingNumber(doc->turn().phase(), 2);
    ASSERT_EQ(doc->turn().phase().bytes[ov::model::kTrainingNumberAt], 2);
    // The troop is fit to return, so the empty hangar shows that the training number alone holds
    // it back; the funds are still paid.
    CommitToCorps(*doc, 0, 50);
    EXPECT_EQ(corps.CountUnits(), 0);
    EXPECT_EQ(corps.funds, 777);
    // With the number back at 0 the same document counts as an ordinary battle, and the same troop
    // is due to return.
    ov::model::SetTrainingNumber(doc->turn().phase(), 0);
    // With each slot in use the troop has nowhere to go. It must be reported as skipped, not
    // written over a unit already there.
    for (int n = 0; n < ov::model::kCorpsUnitCapacity; ++n)
        corps.GetHangarUnit(n)->inUse = 1;
    const CommitReport full = CommitToCorps(*doc, 0, 50);
    EXPECT_EQ(full.unitsAdded, 0);
    EXPECT_EQ(full.skippedFull, 1);
}

} // namespace
