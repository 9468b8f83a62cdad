// The game commands: corps changes, campaign records, the next scenario,
// chained scripts, the home base and mini games.
#include "model/campaign_globals.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "model/script_variables.h"
#include "platform/frame_hooks.h"
#include "script/script_runner.h"
#include "support/script_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace ov::platform;

using namespace ov::script;
using namespace ov::model;
using ov::test::ScriptFolder;

namespace {

// Runs short script sources through a real controller and checks what the commands leave in the
// corps, the campaign records and the script's variables. Run saves the source as script G and
// plays it with the given choices; the tests then read variables by their declaration index,
// starting at 0, and calls to the owner as lines of the trace. The document is new for each test,
// but the save data, the records and the global variables outlive it, so the constructor resets
// them before the controller is connected.
struct Game : ::testing::Test
{
    Game() : doc(std::make_unique<KVORDocument>())
    {
        std::memset(ShellSystemSaveData(), 0, SYSTEM_SAVE_DATA_SIZE);
        NextScenarioName().clear();
        GetCampaignRecord() = CampaignRecord();
        GetMiniGameRecord() = MiniGameRecord();
        GetGlobalScriptState().Clear();
        // One trace object serves as output and as owner, so calls such as owner.OpenHome land in
        // the same lines that Has searches.
        controller.SetOutput(&output);
        controller.SetOwner(&output);
        controller.SetDocument(doc.get());
    }
    ~Game() override { NextScenarioName().clear(); }
    // The start value decides where campaign variables live: with 2 they stay in the script's own
    // table, where GetValueAt can read them, while 0 uses the global table. The route test at the
    // end shows both.
    ScriptRunResult Run(const std::string& source, std::vector<int> choices = {}, int startValue = 0)
    {
        folder.PutSource("G", source);
        ScriptRunOptions o;
        o.name = "G";
        o.choices = std::move(choices);
        o.startValue = startValue;
        o.frames = 300;
        return RunScript(controller, output, o);
    }
    bool Has(const std::string& line) const
    {
        // The whole line has to match, including the number in front of the owner call.
        for (auto& l : output.Lines())
            if (l == line)
                return true;
        return false;
    }
    MyCorpsInfo_t& Corps() { return doc->corps().getCorpsInfo(); }

    // Declared first and so destroyed last, because the controller keeps a raw pointer to it.
    std::unique_ptr<KVORDocument> doc;
    ScriptFolder folder;
    GScriptController controller;
    ScriptTraceOutput output;
};

TEST_F(Game, InfoFindsUnitsByTheirMember)
{
    Corps().units[4].inUse = 1;
    Corps().units[4].weaponNo = 0; // no weapon
    // The unit stores the character number plus one: 8 here is the character the script asks for
    // as 7, the same one as characters[7] below.
    Corps().units[4].characterIndex1 = 8;
    Corps().units[4].key = 444;
    Corps().units[9].inUse = 1;
    Corps().units[9].weaponNo = 3801;
    Corps().units[9].characterIndex1 = 8;
    Corps().units[9].key = 999;
    Corps().characters[7].experience = 1500 * 4; // level 2
    auto r = Run(R"(
.var arms -1
.var butai -1
.var exp -1
    SCOM_GET_INFO 7 "ARMS" $arms
    SCOM_GET_INFO 7 "BUTAI" $butai
    SCOM_GET_INFO 7 "EXP" $exp
    SCOM_GET_INFO 900 "EXP" $exp
    END 0
)",
                 {}, 2);
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    // The variables start at -1, so this 0 was really written by the command. ARMS accepts unit 4
    // although it has no weapon, while BUTAI passes over it and returns the key of unit 9.
    EXPECT_EQ(0, controller.GetValueAt(0));   // the weaponless unit, weapon 0
    EXPECT_EQ(999, controller.GetValueAt(1)); // the first unit with a weapon
    // The stored 6000 reads as 3. The request for character 900 names the same variable afterwards
    // and must leave it alone.
    EXPECT_EQ(3, controller.GetValueAt(2));
}

TEST_F(Game, CorpsSlotsAndCharacters)
{
    doc->corps().setCorpsSlot(1);
    // The live corps and its slot start with different funds, so a copy that took the slot's 0
    // would end at 50 instead of 100 + 50 = 150.
    Corps().funds = 100;
    GetCampaignProgress().slots[1].funds = 0;
    GetCampaignProgress().slots[2].funds = 0;
    auto r = Run(R"(
    SCOM_COPY_CORPS 1
    SCOM_COPY_CHARACTER 1 5
    SCOM_SET_CHARACTER_FLAG 5
    SCOM_SET_CHARACTER_FLAG 800
    SCOM_MARK_CHARACTER 5
    SCOM_ADD_FUNDS 50
    END 0
)");
    // Character 800 must be passed over without an error, since the script still has to reach its
    // END.
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    EXPECT_EQ(150, Corps().funds);
    EXPECT_EQ(1, Corps().characters[5].useByte);
    EXPECT_EQ(0x80, Corps().characters[5].flags & 0x80);
    // The copies to the current slot did nothing; the store rule kept slot 1 up to date.
    EXPECT_EQ(150, GetCampaignProgress().slots[1].funds);
    // While a saved corps is resumed, nothing is stored.
    doc->turn().setCampaign(true);
    // The live corps goes from 150 to 155 while slot 1 stays at 150, which separates the change
    // itself from the storing.
    auto r2 = Run("    SCOM_ADD_FUNDS 5\n    END 0\n");
    ASSERT_EQ(ScriptRunEnd::Ended, r2.end);
    EXPECT_EQ(155, Corps().funds);
    EXPECT_EQ(150, GetCampaignProgress().slots[1].funds);
    doc->turn().setCampaign(false);
}

TEST_F(Game, OutcomeAndCharacterState)
{
    Corps().characters[2].joined = 1;
    Corps().characters[3].joined = 1;
    // Both characters have joined, so this flag alone makes the state of character 3 read -1 where
    // character 2 gives 1.
    Corps().characters[3].flags = 0x04;
    struct Case
    {
        int outcome, stored;
    };
    // The first four outcomes come back unchanged, but 7 is reported as 2. The script variables
    // start at 9, which no check expects, so a command that wrote nothing would be noticed.
    for (Case c : {Case{-1, -1}, Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{7, 2}}) {
        doc->turn().setGameOutcome(c.outcome);
        auto r =
            Run(".var o 9\n.var s2 9\n.var s3 9\n    SCOM_GET_OUTCOME 0 $o\n"
                "    SCOM_GET_CHARACTER_STATE 2 0 $s2\n    SCOM_GET_CHARACTER_STATE 3 0 $s3\n    END 0\n");
        ASSERT_EQ(ScriptRunEnd::Ended, r.end);
        EXPECT_EQ(c.stored, controller.GetValueAt(0)) << c.outcome;
        EXPECT_EQ(1, controller.GetValueAt(1));
        EXPECT_EQ(-1, controller.GetValueAt(2));
    }
    doc->turn().setGameOutcome(-1);
}

TEST_F(Game, MiniGameBranchTakesTheLastMatch)
{
    GetMiniGameRecord().chosenIndex = 1;
    // The chosen value is chosenValues[1] = 5. The script's list 5 1 5 2 holds it at positions 0
    // and 2; the later one wins and selects the third label, c, which ends with 3. END 9 would
    // show that no label was taken.
    GetMiniGameRecord().chosenValues = {0, 5, 0, 0};
    auto r = Run(R"(
    SCOM_MINI_GAME 5 1 5 2
    SCOM_MINI_GAME_BRANCH "a" "b" "c" "d"
    END 9
a:
    END 1
b:
    END 2
c:
    END 3
d:
    END 4
)");
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    EXPECT_EQ(3, r.result);
    EXPECT_TRUE(Has("0 owner.StartMiniGame"));
}

TEST_F(Game, StartScenarioStopsUnlessACorpsIsResumed)
{
    // The wait makes the stop visible: a script that ran on would need more than one frame and
    // would end with 5.
    const char* src = "    SCOM_START_SCENARIO \"MAP01\"\n    SCOM_WAIT 3\n    END 5\n";
    auto r = Run(src);
    ASSERT_EQ(ScriptRunEnd::Ended, r.end);
    EXPECT_EQ(1, r.frames); // stops in the frame that asked
    EXPECT_EQ("MAP01", NextScenarioName());
    EXPECT_EQ(0, ScenarioLoadedFlag());
    // With a corps resumed the same source runs past the command, through the wait, to END 5.
    doc->turn().setCampaign(true);
    r = Run(src);
    ASSERT_EQ(ScriptRunEnd::Ended, r.end);
    EXPECT_EQ(5, r.result);
    doc->turn().setCampaign(false);
}

TEST_F(Game, CostumesRecordsAndCampaignValues)
{
    GetCampaignRecord().bytes[3] = 42;
    auto r = Run(R"(
.var getcos_0002_05 0
.var rb 0
.var a 0
.var b 0
    SCOM_GET_COSTUME 2 5
    SCOM_GET_COSTUME 6 1
    SCOM_GET_RECORD_BYTE 3 0 $rb
    SCOM_GET_RECORD_BYTE 999 0 $rb
    SCOM_SET_CAMPAIGN_VALUES 7 8
    SCOM_GET_CAMPAIGN_VALUES $a $b
    SCOM_SET_CHAPTER "第一章"
    SCOM_SET_PLACE "港"
    END 0
)",
                 {}, 2);
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    const uint8_t* sys = ShellSystemSaveData();
    // Bytes 8806 and 8807 are read as one 16-bit value, low byte first; costume 5 sets bit 5, so
    // the value must be exactly 32.
    EXPECT_EQ(1 << 5, sys[8804 + 2] | sys[8805 + 2] << 8);
    // The variable is found by a name built from both arguments: 2 becomes 0002 and 5 becomes 05.
    EXPECT_EQ(1, controller.GetValueAt(0));
    // Record 999 is read into the same variable afterwards, so 42 also shows that this second read
    // changed nothing.
    EXPECT_EQ(42, controller.GetValueAt(1));
    EXPECT_EQ(7, controller.GetValueAt(2));
    EXPECT_EQ(8, controller.GetValueAt(3));
    // The place is kept with an asterisk in front, and its single character takes two bytes.
    EXPECT_STREQ("*\x8d\x60", GetCampaignRecord().markedPlace.data());
}

TEST_F(Game, ChainedScriptsKeepTheCampaignVariables)
{
    // Each wrong path has its own result: starting at the top instead of at the label here would
    // end with 6, and taking this script's own 0 for carried would give 1 instead of 40 + 1 = 41.
    folder.PutSource(
        "NEXT",
        ".var carried 0\n.var local 1\nthere:\n    END 6\nhere:\n    SCOM_ADD $carried 1\n    END 7\n");
    auto r = Run(".var carried 40\n    SCOM_CHAIN_SCRIPT \"NEXT\" \"here\"\n    END 0\n", {}, 2);
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    EXPECT_EQ(7, r.result);
    EXPECT_EQ(41, controller.GetValueAt(0)); // carried over, then counted
    EXPECT_EQ("NEXT", controller.Live().GetScriptName());
}

TEST_F(Game, HomeBaseParksTheScriptAndResumesAfter)
{
    auto r = Run(R"(
.var n 0
    SCOM_SELECT_EXTERNAL [ @x "一" ]
    SCOM_ADD $n 1
    SCOM_GO_HOME "2"
    SCOM_ADD $n 10
    END 0
x:
    END 1
)",
                 {1, 1});
    ASSERT_EQ(ScriptRunEnd::Ended, r.end) << r.error;
    EXPECT_TRUE(Has("0 owner.ExternalChoiceText 0 \"一\""));
    EXPECT_TRUE(Has("2 owner.OpenHome 2"));
    EXPECT_EQ(2, HomeMode());
    EXPECT_EQ(2, ov::model::GetHomeEntryState().pendingCommand) << "the training list opens";
    // The constructor does not reset the home entry state, so the command is cleared by hand
    // before other tests run.
    ov::model::GetHomeEntryState().pendingCommand = 0;
    // The end of the script chains to itself after the home command: the
    // reload declares the variables afresh and runs the rest once more.
    EXPECT_EQ(10, controller.GetValueAt(0));
    // An empty name shows that the reload used up the chain, so the script does not chain to
    // itself again.
    EXPECT_EQ("", controller.Live().GetChainedName());
}

TEST_F(Game, RouteIsZeroOrOne)
{
    // A fresh document: route 0, no game played yet; the controller names itself.
    EXPECT_EQ(0, doc->turn().getRoute());
    EXPECT_EQ(-1, doc->turn().getGameOutcome());
    EXPECT_STREQ("TarvelDX Script 1.00", controller.Signature());
    // The variable starts at 5, which is no valid route, so a write by SetRoute cannot be mistaken
    // for the initial value.
    folder.PutSource("R", ".var routeABC 5\n    END 0\n");
    ASSERT_TRUE(controller.Start("R", 2));
    EXPECT_TRUE(controller.SetRoute(1));
    EXPECT_EQ(1, controller.GetValueAt(0));
    EXPECT_EQ(1, doc->turn().getRoute());
    // A refused route changes nothing: the variable keeps the 1 set before.
    EXPECT_FALSE(controller.SetRoute(2));
    EXPECT_EQ(1, controller.GetValueAt(0));

    // Any other start value keeps the campaign in the global script state.
    ov::model::GetGlobalScriptState().Declare(0, "routeABC", 0);
    ASSERT_TRUE(controller.Start("R", 0));
    EXPECT_TRUE(controller.SetRoute(1));
    int32_t global = 0;
    EXPECT_TRUE(ov::model::GetGlobalScriptState().GetByName("routeABC", &global));
    EXPECT_EQ(1, global);
    // The second Start declared the variable afresh with 5, and SetRoute wrote to the global table
    // instead of here.
    EXPECT_EQ(5, controller.GetValueAt(0));
    // The destructor clears only the scenario name, so the variable declared above is removed
    // here.
    ov::model::GetGlobalScriptState().ClearVariables();
}

} // namespace
