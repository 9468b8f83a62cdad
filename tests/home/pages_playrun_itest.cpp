// The money pages of the home base played through playrun from the real
// entry on the demo corps: each page opened as its menu command does and
// driven with the pad, the corps printed after each step. The transcripts
// must hold the expected lines in order; the hangar units printed before a
// step's facility line are checked as a whole.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string RunPages(const std::string& script, int& status)
{
    return ov::test::RunBuiltTool("playrun " + std::string(OSTREVAN_SOURCE_DIR) + "/tests/home/data/" + script, status,
                                  false);
}

// The "unit" lines printed right before the given line.
std::vector<std::string> UnitsBefore(const std::string& transcript, const std::string& marker)
{
    std::istringstream in(transcript);
    std::vector<std::string> units;
    for (std::string line; std::getline(in, line);) {
        if (line == marker)
            return units;
        if (line.rfind("unit ", 0) == 0)
            units.push_back(line);
        else if (line.rfind("sound ", 0) != 0)
            units.clear();
    }
    return {"(no line " + marker + ")"};
}

std::string Levels(int barracks, int funds, int adjutant, int next)
{
    return "facilities option63=0 option64=0 option65=0 option66=0 option67=0 option68=0 option69=" +
           std::to_string(barracks) + " option70=0 option71=0 funds=" + std::to_string(funds) +
           " adjutant=" + std::to_string(adjutant) + " next=" + std::to_string(next);
}

const std::string kStoryTank =
    "unit key=1 weapon=3854 set=0 fuel=150 ammo=20,20,4,0,0 strengths=15,15,15,15,15,15,15,15,15,15 crew=-1 "
    "namekind=5 name=主力戦車";
const std::string kFighter =
    "unit key=2 weapon=2001 set=0 fuel=300 ammo=4,20,0,0,0 strengths=12,12,12,12,0,0,0,0,0,0 crew=-1 namekind=5 "
    "name=戦闘機";
const std::string kBoughtTank =
    "unit key=3 weapon=3854 set=0 fuel=150 ammo=20,20,4,0,0 strengths=15,15,15,15,15,15,15,15,15,15 crew=-1 "
    "namekind=5 name=主力戦車";

TEST(PagesPlayrun, BuyingSellingAcrossTabsAndMaintainingChangeTheHangarAndTheFunds)
{
    int status = -1;
    const std::string out = RunPages("hangar_pages.play", status);
    ASSERT_EQ(status, 0) << out;
    // A fighter at 1,600 and a tank at 1,500 (rate 100); the sale of the
    // story's tank and the fighter at 60 % (900 + 960); the worn tank's fuel
    // and strength for 600.
    const std::string bought = Levels(0, 96900, 1, -1), sold = Levels(0, 98760, 1, -1),
                      maintained = Levels(0, 98160, 1, -1);
    EXPECT_EQ(ov::test::FirstLineMissingInOrder(out, {Levels(0, 100000, 1, -1), "achievement 23", "achievement 23",
                                                      bought, sold, "text layer=19 name=CHK_MAINTE_COUNT value=1",
                                                      "text layer=19 name=CHK_MAINTE_TOTAL value=600",
                                                      maintained}),
              "")
        << out;
    EXPECT_EQ(UnitsBefore(out, bought), (std::vector<std::string>{kStoryTank, kFighter, kBoughtTank})) << out;
    EXPECT_EQ(UnitsBefore(out, sold), std::vector<std::string>{kBoughtTank}) << "one unit of each tab sold";
    EXPECT_EQ(UnitsBefore(out, maintained), std::vector<std::string>{kBoughtTank}) << "full again";
}

TEST(PagesPlayrun, HiringDismissalAndATreatmentStartedAndStopped)
{
    int status = -1;
    const std::string out = RunPages("personnel_pages.play", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(ov::test::FirstLineMissingInOrder(
                  out, {"achievement 21", "achievement 21", "achievement 24",
                        "character number=2 cost=1200 injury=300 treatment=1",
                        "character number=2 cost=1200 injury=300 treatment=0"}),
              "")
        << out;
    // Two candidates hired (which ones the draw decides; the demo's generic
    // soldiers cost nothing), then one dismissed: the runs of character lines.
    std::istringstream in(out);
    std::vector<int> counts;
    int run = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("character ", 0) == 0)
            ++run;
        else if (run > 0)
            counts.push_back(run), run = 0;
    }
    ASSERT_GE(counts.size(), 2u) << out;
    EXPECT_EQ(counts[0], 2) << out;
    EXPECT_EQ(counts[1], 1) << out;
}

TEST(PagesPlayrun, ARenovationAndTheAdjutantTakenAtTheNextEntryAfterABattle)
{
    int status = -1;
    const std::string out = RunPages("facility_pages.play", status);
    ASSERT_EQ(status, 0) << out;
    // The barracks from 3 to 4 for 1,200, then to 5 for 1,500 by a decide
    // held past its auto-repeat (one level, not one per pulse); the second
    // officer chosen, taken over when the home base is entered again after a
    // battle.
    EXPECT_EQ(ov::test::FirstLineMissingInOrder(out, {"achievement 20", Levels(4, 98800, 1, -1), "achievement 20",
                                                      Levels(5, 97300, 1, -1), Levels(5, 97300, 1, 2), "enter 2 1",
                                                      Levels(5, 97300, 2, -1)}),
              "")
        << out;
}

} // namespace

namespace {

// The catalogue from a new game: the tank the story gives the corps is seen,
// named in its row and opens its detail and turning model; after the
// catalogue the home's footer shows its own label again, not the catalogue's.
TEST(PagesWalk, TheCatalogueOfANewGameNamesTheCorpsWeaponAndGivesTheFooterBack)
{
    int status = -1;
    const std::string out = RunPages("catalogue.play", status);
    ASSERT_EQ(status, 0) << out;
    const std::string missing = ov::test::FirstLineMissingInOrder(
        out, {"applied=0,0,0,0 edited=0,0,0,0 page=0 detail=1 selected=3854",
              "text layer=8 name=KYO_DB_NAME_TXT value=主力戦車"});
    EXPECT_EQ(missing, "") << out;
    // The description opened with its model.
    const size_t described = out.rfind("preview=1 ");
    ASSERT_NE(described, std::string::npos) << out;
    // Back on the home menu: its own bar's label, none of the catalogue's.
    const std::string after = out.substr(described);
    EXPECT_NE(after.find("name=CMN_TXT_KEY_ASSIGN_01 value=システムメニュー"), std::string::npos) << after;
    EXPECT_EQ(after.find("value=フィルター表示"), std::string::npos) << after;
}

} // namespace
