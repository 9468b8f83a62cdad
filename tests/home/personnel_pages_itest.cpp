// The barracks, medical, renovation and adjutant pages inside the home
// screen on the demo tables (headless: the layouts load but nothing draws),
// opened by the screen's commands and driven by their list and key events:
// what each action changes in the corps, its refusals and its achievements.
#include "app/document_link.h"
#include "app/home_port.h"
#include "app/kit_kinds.h"
#include "app/script_window.h"
#include "app/standin_sound.h"
#include "engine/core/data_file.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "home/facility_officer.h"
#include "home/facility_renovation.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/page_objects.h"
#include "home/soldier_pages.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "platform/p_achievement.h"
#include "platform/p_fade.h"
#include "script/message_window.h"
#include "script/story_window.h"

#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;

namespace {

using namespace ov;
using namespace ov::home;

// Each fixture test fills the corps, enters the home, opens a page by its menu command, feeds it
// list events and key bits, and then reads back the corps, the achievement queue and the page's
// own getters. The singletons and tables are created once for the suite, while SetUp rebuilds the
// corps, rule options, entry state, queue and window for each test; a test that edits a table
// therefore puts it back itself. Tests that look into layouts create the UI player manager before
// entering and destroy it after the window. The last test stands outside the fixture because it
// needs a real script window.
const std::string kPersonnelRoot = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";
constexpr uint32_t kPersonnelDecide = 0x4, kPersonnelCancel = 0x2;

class PersonnelScript : public GWinScriptBase
{
public:
    PersonnelScript() : GWinScriptBase(1920, 1080, 0, 0) {}
    bool RunScript(const char*, int, int) override { return true; }
    bool IsStopped() const override { return false; }
    bool GetScriptVariable(const char* name, int* value) const override
    {
        // An unknown name returns false and leaves the caller's value untouched.
        auto it = vars.find(name);
        if (it == vars.end())
            return false;
        *value = it->second;
        return true;
    }
    void SetScriptVariable(const char* name, int value) override
    {
        if (vars.count(name))
            vars[name] = value;
    }
    std::map<std::string, int> vars{{"COMMAND_ID", 0}, {"Select_Stage_ID", -1}, {"Rank", 0}, {"tutorial_status", 0}};
};

// Copies the queue from its front up to the first negative entry or the queue's capacity. The
// order is kept, so tests can check which achievement came first as well as which ones came.
std::vector<int> Achievements()
{
    std::vector<int> out;
    for (int i = 0; i < ACHIEVEMENT_QUEUE && AchievementQueueEntry(i) >= 0; ++i)
        out.push_back(AchievementQueueEntry(i));
    return out;
}

class PersonnelPages : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Both data roots are set before the singletons are created.
        SetDataRoot(kPersonnelRoot.c_str());
        model::SetModelDataRoot(kPersonnelRoot);
        CreateGameSingletons();
        LoadDemoSystemTexts();
    }

    void SetUp() override
    {
        model::MyCorpsInfo_t& corps = Corps();
        corps.Init();
        corps.ClearUnits();
        // Every record gets its own index as its number, so a test can use the same n for the
        // array, a candidate slot and the number a row reports.
        for (int n = 0; n < model::kCharacterCapacity; ++n)
            corps.characters[size_t(n)].number = uint16_t(n);
        // The first entry is the adjutant in office and the second the one chosen to follow;
        // 0xFFFF reads back as -1, meaning no change is pending.
        corps.stageNumbers = {1, 0xFFFF};
        corps.value668724 |= 1; // the candidates are drawn: none
        Doc().turn().ruleOptions().fill(0);
        // The entry state is global and would outlive the corps. Without this, a battle ending set
        // by one test would alter the next test's entry.
        model::GetHomeEntryState().reason = model::HOME_ENTRY_NONE;
        model::GetHomeEntryState().pendingCommand = 0;
        ResetAchievements();
        script_ = std::make_unique<PersonnelScript>();
        home_ = new GMainWinHome(1920, 1080);
        home_->SetParent(script_.get(), HOME_CHILD_ID);
        script_->SetChild(home_, HOME_CHILD_ID);
    }
    // Tests that destroy the window early have already emptied this pointer, and resetting it
    // again does nothing.
    void TearDown() override { script_.reset(); }

    static model::KVORDocument& Doc() { return *model::GetGameDocument(); }
    static model::MyCorpsInfo_t& Corps() { return Doc().corps().getCorpsInfo(); }
    // Puts character n into the corps and overwrites its injury and treatment, which default to
    // healthy and untreated. The reference points into the corps itself, so a test can keep it and
    // see later changes made by a page.
    static model::CharacterRecord& Member(int n, int injury = 0, int treated = 0)
    {
        model::CharacterRecord& c = Corps().characters[size_t(n)];
        c.useByte = 1;
        c.conditionValue = uint16_t(injury);
        c.treatment = uint8_t(treated);
        return c;
    }
    void Enter()
    {
        home_->Enter();
        // Readiness is forced instead of waiting for the entry to play out, so one frame is enough
        // before a page can be opened.
        home_->SetReady();
        Frames(1);
    }
    void Frames(int n)
    {
        for (int f = 0; f < n; ++f) {
            home_->FrameWork(uint32_t(f));
            DrawScreenFade();
        }
    }
    // Gives null both when the command opened no page and when it opened one of another type, so
    // callers assert on the result before using it.
    template <class Page> Page* Open(int group, int item)
    {
        home_->ExecuteCommand(group, item, false);
        return dynamic_cast<Page*>(home_->CurrentPage());
    }

    std::unique_ptr<PersonnelScript> script_;
    GMainWinHome* home_ = nullptr;
};

TEST_F(PersonnelPages, HiringPaysTheCostEmptiesTheSlotAndEndsWithTheLastCandidate)
{
    // The first slot is left empty on purpose: row 0 must then be character 3 from slot 1, and
    // hiring it must clear slot 1, not the slot with the row's number.
    Corps().selections = {uint16_t(-1), 3, 4, uint16_t(-1), uint16_t(-1), uint16_t(-1),
                          uint16_t(-1), uint16_t(-1), uint16_t(-1), uint16_t(-1)};
    Corps().characters[3].hiringCost = 700;
    Corps().characters[4].hiringCost = 100;
    // Exactly the price of character 3, to check the boundary: 700 - 700 leaves 0 and the hiring
    // goes through.
    Corps().SetFunds(700);
    Enter();
    auto* page = Open<GHomeSoldierEmployment>(HOME_GROUP_SOLDIERS, 2);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Count(), 2) << "negative slots are no rows";
    EXPECT_EQ(page->At(0)->number, 3);
    EXPECT_EQ(page->Detail().cost, 700);

    // Hiring takes two steps: the list's decide only opens the check, and the decide key in the
    // check pays and hires.
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    ASSERT_TRUE(page->CheckOpen());
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_EQ(Corps().funds, 0) << "funds equal to the cost";
    EXPECT_EQ(Corps().characters[3].useByte, 1);
    EXPECT_EQ(int16_t(Corps().selections[1]), -1);
    EXPECT_FALSE(page->CheckOpen());
    EXPECT_EQ(page->Count(), 1);
    EXPECT_EQ(Achievements(), std::vector<int>{21});
    EXPECT_EQ(home_->PanelText("funds"), "0");

    // Not enough funds: refused, the check stays and nothing changes.
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    // Funds are 0 after the first hiring and character 4 costs 100.
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_TRUE(page->CheckOpen());
    EXPECT_EQ(Corps().characters[4].useByte, 0);
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelCancel);
    EXPECT_FALSE(page->CheckOpen());

    Corps().SetFunds(100);
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_EQ(page->Count(), 0);
    // The page reports closing at once but stays current until its closing has run, hence the
    // frames before the next check.
    EXPECT_TRUE(page->Closing()) << "the last candidate hired";
    Frames(40);
    EXPECT_EQ(home_->CurrentPage(), nullptr);

    // An empty candidate set: no rows and no detail (the menu refuses it
    // before, with its message).
    GHomeSoldierEmployment empty(home_);
    // Both hirings have cleared their slots, so all ten are empty now. The page is built and
    // opened directly, without the menu command.
    empty.Open();
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Detail().number, -1);
    // Row 0 does not exist here; the decide must be ignored rather than open a check on no
    // candidate.
    empty.OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_FALSE(empty.CheckOpen());
}

TEST_F(PersonnelPages, EachPageCutsTheSkillDescriptionToItsOwnLineCounts)
{
    // A skill whose description breaks into 40 lines, more than any page shows.
    // (The skill table is read-only to the game; the test writes its record in
    // place and puts it back.)
    model::SkillRecord& skill = const_cast<model::SkillRecord&>(Doc().tables().getSkillAt(1));
    // Restores the record on leaving the test, also when a failed assertion returns early. The
    // first initialiser binds the reference and the second makes the copy, so this must stand
    // before the first write to the description.
    struct PutBack
    {
        model::SkillRecord& record;
        const model::SkillRecord kept;
        ~PutBack() { record = kept; }
    } putBack{skill, skill};
    std::string text;
    // Each line is one letter and a line break, 80 bytes in all, with the letters starting again
    // at 'a' after 26 lines.
    for (int i = 0; i < 40; ++i)
        text += std::string(1, char('a' + i % 26)) + "\n";
    // The copy below brings no terminating zero, so the zeros written here end the text.
    skill.description.fill(0);
    std::memcpy(skill.description.data(), text.data(), text.size());
    Corps().selections.fill(uint16_t(-1));
    Corps().selections[0] = 5;
    Corps().characters[5].skillEntry[1] = int16_t(skill.number);
    Member(2, 30).skillEntry[1] = int16_t(skill.number); // in use and injured: on every other page
    CreateUIPlayerMgr();
    Enter();
    // Counts line breaks plus one, so "a\nb" is 2 lines and a trailing break would count as one
    // more. Empty text is 0.
    auto lines = [](const std::string& s) { return s.empty() ? 0 : int(std::count(s.begin(), s.end(), '\n')) + 1; };
    // Returns -1 when the object is missing or has no text, which keeps a layout fault apart from
    // an empty description.
    auto shownLines = [&](UIPlayer* layout) {
        UIBaseObject* o = FindPageObject(layout, "BRK_SKILL_DESC");
        return o && o->GetText() ? lines(o->GetText()) : -1;
    };
    // The item is the row in the soldiers' menu, and panel and check are the line counts expected
    // in the page's panel and in its check dialog. A check of 0 skips the dialog part.
    struct Case
    {
        const char* page;
        int item, panel, check;
    };
    for (const Case& c : {Case{"hiring", 2, 24, 11}, Case{"dismissal", 1, 13, 11}, Case{"roster", 0, 24, 0},
                          Case{"medical", 3, 13, 0}}) {
        home_->ExecuteCommand(HOME_GROUP_SOLDIERS, c.item, false);
        auto* page = dynamic_cast<GHomeSoldierPage*>(home_->CurrentPage());
        ASSERT_NE(page, nullptr) << c.page;
        ASSERT_EQ(page->Count(), 1) << c.page;
        EXPECT_EQ(lines(page->Detail().skillText), c.panel) << c.page;
        // The cut is checked twice: in the page's own data above and here in the text the layout
        // really received.
        EXPECT_EQ(shownLines(page->MainLayout()), c.panel) << c.page;
        EXPECT_EQ(page->Detail().skillText.substr(0, 4), "a\nb\n") << c.page << ": the first lines show";
        if (c.check) {
            page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
            ASSERT_TRUE(page->CheckOpen()) << c.page;
            EXPECT_EQ(lines(page->Check().skillText), c.check) << c.page;
            EXPECT_EQ(shownLines(page->CheckLayout()), c.check) << c.page;
            page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelCancel);
        }
        page->OnListEvent(UI_LIST_EVENT_CANCEL, 0);
        page->OnMainLayoutEvent(UI_EVENT_CLOSED); // the close animation's end
        Frames(2);
        EXPECT_EQ(home_->CurrentPage(), nullptr) << c.page;
    }
    // The window and its pages go before the manager that their layouts come from. TearDown is too
    // late for that, as it runs after the manager is destroyed.
    script_.reset();
    DestroyUIPlayerMgr();
}

TEST_F(PersonnelPages, TheBarracksCapacityRefusesAndTheThirtiethMemberUnlocksTwoAchievements)
{
    // The demo barracks' factor grows from 2 at level 0 to 12 at level 9.
    Corps().selections.fill(uint16_t(-1));
    Corps().selections[0] = 6;
    Member(1);
    Member(2);
    Enter();
    auto* page = Open<GHomeSoldierEmployment>(HOME_GROUP_SOLDIERS, 2);
    ASSERT_NE(page, nullptr);
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    // All rule options are 0, so the barracks is at level 0 and its factor of 2 is already used up
    // by members 1 and 2.
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_TRUE(page->CheckOpen()) << "two members, factor 2";
    EXPECT_EQ(Corps().CountCharacters(), 2);
    EXPECT_TRUE(Achievements().empty());
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelCancel);

    // Room for a 30th member: achievements 21 and 10.
    model::InvestRecord roomy = Doc().tables().getInvestRecord(6);
    // Record 6 is the barracks. Its level 0 factor is a float at byte 81, an unaligned place, so
    // it is written with memcpy; 40 leaves ample room for 30 members.
    const float forty = 40.0f;
    std::memcpy(&roomy.bytes[81], &forty, sizeof forty);
    const model::InvestRecord kept = Doc().tables().getInvestRecord(6);
    Doc().tables().setInvestRecord(6, roomy);
    // Characters 100 to 126 are 27 members, which with 1 and 2 make 29, one short of the count
    // that unlocks the second achievement.
    for (int n = 100; n < 127; ++n)
        Member(n);
    ASSERT_EQ(Corps().CountCharacters(), 29);
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_EQ(Corps().CountCharacters(), 30);
    EXPECT_EQ(Achievements(), (std::vector<int>{21, 10}));
    // The tables are shared by the whole suite and SetUp does not reload them, so the raised
    // capacity would reach later tests.
    Doc().tables().setInvestRecord(6, kept);
}

TEST_F(PersonnelPages, DismissalTakesTheMemberOffItsUnitAndTheLastOneClosesThePage)
{
    Member(2);
    const int slot = Corps().AddUnit(Doc(), 3854, -1, -1);
    ASSERT_GE(slot, 0);
    // The index is the character number plus one, so 3 puts character 2 in the tank; the 0
    // expected after the dismissal means no crew.
    Corps().units[size_t(slot)].characterIndex1 = 3;
    Enter();
    auto* page = Open<GHomeSoldierDismissal>(HOME_GROUP_SOLDIERS, 1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Count(), 1);
    EXPECT_EQ(page->Detail().unit, Corps().units[size_t(slot)].GetName());
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_EQ(Corps().characters[2].useByte, 0);
    EXPECT_EQ(Corps().units[size_t(slot)].characterIndex1, 0) << "the unit lost its crew";
    EXPECT_EQ(Achievements(), std::vector<int>{24});
    // Character 2 was the only member, so the dismissal leaves no rows and the page closes by
    // itself.
    EXPECT_TRUE(page->Closing());
    Frames(40);
    EXPECT_EQ(home_->CurrentPage(), nullptr);

    // The roster only shows: deciding on a row opens nothing.
    Member(5);
    auto* roster = Open<GHomeSoldierList>(HOME_GROUP_SOLDIERS, 0);
    ASSERT_NE(roster, nullptr);
    roster->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_FALSE(roster->CheckOpen());
    EXPECT_EQ(roster->Detail().number, 5);
}

TEST_F(PersonnelPages, TreatmentNeedsABedStoppingAlwaysWorksAndTheCrewLeavesItsUnit)
{
    // Medical level 3: five beds, all taken.
    Doc().turn().setRuleOption(70, 3);
    // Kept as a reference so the refusal and the later success are both read from the live record.
    model::CharacterRecord& newcomer = Member(1, 60, 0);
    for (int n = 10; n < 15; ++n)
        Member(n, 30, 1);
    const int slot = Corps().AddUnit(Doc(), 3854, -1, -1);
    Corps().units[size_t(slot)].characterIndex1 = 11; // character 10
    Enter();
    auto* page = Open<GHomeSoldierMedical>(HOME_GROUP_SOLDIERS, 3);
    ASSERT_NE(page, nullptr);
    // The newcomer and the five patients, in order of their numbers: row 0 is character 1 and row
    // 1 is character 10.
    ASSERT_EQ(page->Count(), 6);
    EXPECT_EQ(page->RowTurns(0), -1) << "not under treatment";
    // The demo medical amount at level 3 is 13: a share of ceil(13 / 5) = 3.
    EXPECT_EQ(page->RowTurns(1), 10) << "injury 30 / 3 rounded up";

    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(page->CheckAction(), SOLDIER_TEXT_START_TREATMENT);
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_TRUE(page->CheckOpen()) << "a sixth patient at level 3";
    EXPECT_EQ(newcomer.treatment, 0);
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelCancel);

    page->SelectRow(1);
    // The same decide that was refused as a start is a stop on a treated row, and needs no free
    // bed.
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    EXPECT_EQ(page->CheckAction(), SOLDIER_TEXT_STOP_TREATMENT);
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_FALSE(page->CheckOpen());
    EXPECT_EQ(Corps().characters[10].treatment, 0);
    EXPECT_EQ(Corps().units[size_t(slot)].characterIndex1, 0) << "a treatment change takes the crew off";
    // Character 10 still has its injury of 30, and it is the injury that keeps a member on this
    // list, not the treatment.
    EXPECT_EQ(page->Count(), 6) << "the medical list keeps its rows";
    EXPECT_EQ(home_->PanelText("patients"), "4");

    page->SelectRow(0);
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    // Four patients remain after the stop, so the newcomer takes the fifth bed, which the same
    // request was refused before.
    page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_EQ(newcomer.treatment, 1) << "a bed is free now";
}

TEST_F(PersonnelPages, TheMedicalCheckShowsItsOwnFormInTheHangarsDialog)
{
    Doc().turn().setRuleOption(70, 3);
    // Members 1 and 2 fill rows 0 and 1, so a row's character is its number plus one. The names
    // differ to show that the check is filled again for each row.
    std::strcpy(Member(1, 60, 0).name.data(), "Starting");
    std::strcpy(Member(2, 30, 1).name.data(), "Stopping");
    CreateUIPlayerMgr(); // the check dialog's layout is made
    Enter();
    auto* page = Open<GHomeSoldierMedical>(HOME_GROUP_SOLDIERS, 3);
    ASSERT_NE(page, nullptr);
    UIPlayer* check = page->CheckLayout();
    ASSERT_NE(check, nullptr);
    // A name the layout does not have counts as not shown, the same as a hidden object.
    auto shown = [&](const char* name) {
        UIBaseObject* o = FindPageObject(check, name);
        return o != nullptr && o->IsVisible();
    };
    struct Case
    {
        int row;
        uint32_t action;
        bool note;
    };
    // Member 1 is untreated and member 2 treated, so the two rows bring up both forms of the same
    // dialog, one after the other. Cancelling each time leaves the treatments as they were.
    for (const Case& c : {Case{0, SOLDIER_TEXT_START_TREATMENT, true}, Case{1, SOLDIER_TEXT_STOP_TREATMENT, false}}) {
        page->SelectRow(c.row);
        page->OnListEvent(UI_LIST_EVENT_DECIDE, c.row);
        ASSERT_TRUE(page->CheckOpen());
        EXPECT_EQ(page->CheckAction(), c.action);
        for (const char* hangarPart : {"CHK_SELL", "CHK_MAINTE", "CHK_OTHER", "CHK_BG", "ICN_KEY_ACKNOW_TXT"})
            EXPECT_FALSE(shown(hangarPart)) << hangarPart << " of the hangar's forms shows over the medical check";
        for (const char* medicalPart : {"CHK_MEDICAL", "MED_ACTION", "BRK_NAME", "BRK_GAUGE_COND"})
            EXPECT_TRUE(shown(medicalPart)) << medicalPart;
        EXPECT_EQ(shown("MED_START_PARTS"), c.note) << "the note only when a treatment would start";
        UIBaseObject* name = FindPageObject(check, "BRK_NAME");
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name->GetText(), Corps().characters[size_t(c.row + 1)].name.data());
        page->OnCheckEvent(UI_EVENT_INPUT, kPersonnelCancel);
    }
    script_.reset();
    DestroyUIPlayerMgr();
}

TEST_F(PersonnelPages, RenovationBuysLevelsWithTheBuildingAnimationAndTheTopAchievementsInOrder)
{
    // The last achievements need all nine facilities at the top level, so seven are put there at
    // once and only the barracks and medical are left short.
    for (int option = 63; option <= 71; ++option)
        Doc().turn().setRuleOption(option, 9);
    Doc().turn().setRuleOption(69, 8); // the barracks one step short
    Doc().turn().setRuleOption(70, 3);
    // A facility's record number is its option minus 63: medical is 70 - 63 = 7 and the barracks
    // 69 - 63 = 6. The prices come from the demo tables, so the test holds no amounts of its own.
    const float step3 = FacilityStepCost(Doc().tables().getInvestRecord(7), 3);
    const float step8 = FacilityStepCost(Doc().tables().getInvestRecord(6), 8);
    Corps().SetFunds(int(step3));
    Enter();
    auto* page = Open<GHomeFacilityRenovation>(HOME_GROUP_FACILITY, 4);
    ASSERT_NE(page, nullptr);

    // Medical (base row 3): 3 -> 4 with the funds exactly at the price.
    page->OnBaseMenuEvent(UI_LIST_EVENT_DECIDE, 3);
    ASSERT_TRUE(page->DialogOpen());
    EXPECT_EQ(page->Type(), 7);
    page->OnDialogEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_EQ(Corps().funds, 0);
    EXPECT_EQ(Doc().turn().getRuleOptionRaw(70), 4);
    // The building pictures cover several levels each and are counted from 0, so going from level
    // 3 to 4 crosses from picture 0 to 1.
    EXPECT_EQ(page->BuildingFrom(), 0);
    EXPECT_EQ(page->BuildingTo(), 1) << "pictures 1 -> 2";
    // Levels are stored from 0 and shown from 1, so the stored 4 reads as 5.
    EXPECT_EQ(page->Dialog().levelText, "5");
    // Sends the animation's end by hand instead of running frames. Until it arrives the dialog
    // takes no keys, so the next decide would be lost.
    page->OnBuildingEvent(UI_EVENT_OPENED);
    EXPECT_FALSE(page->BuildingRunning()) << "the dialog takes keys again";

    // Short of funds: nothing changes.
    page->OnDialogEvent(UI_EVENT_INPUT, kPersonnelDecide);
    // The first step spent everything, so the second has 0 to pay with and the level stays at 4.
    EXPECT_EQ(Doc().turn().getRuleOptionRaw(70), 4);
    page->OnDialogEvent(UI_EVENT_INPUT, kPersonnelCancel);
    EXPECT_FALSE(page->DialogOpen());
    Frames(30);

    // The barracks to 9, the last of the nine: 20, 13 and 4 in that order.
    Doc().turn().setRuleOption(70, 9);
    // The price is a float and the conversion drops any fraction; the extra 1 makes sure the funds
    // cover it.
    Corps().SetFunds(int(step8) + 1);
    page->OnBaseMenuEvent(UI_LIST_EVENT_DECIDE, 2);
    ASSERT_TRUE(page->DialogOpen());
    page->OnDialogEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_EQ(Doc().turn().getRuleOptionRaw(69), 9);
    // The first 20 is from the medical step, as the queue has not been cleared since. The barracks
    // step adds the other three.
    EXPECT_EQ(Achievements(), (std::vector<int>{20, 20, 13, 4}));
    EXPECT_EQ(page->BuildingTo(), 2);
    EXPECT_FALSE(page->Dialog().next);
    page->OnBuildingEvent(UI_EVENT_OPENED);

    // At the top level the purchase only closes the dialog.
    const int funds = Corps().funds;
    // The dialog stays open after a purchase, so this decide reaches a facility that has no next
    // level.
    page->OnDialogEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_FALSE(page->DialogOpen());
    EXPECT_EQ(Corps().funds, funds);
    Frames(30);

    // The hangars' submenu: its row 1 is the land hangar.
    page->OnBaseMenuEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(page->OpenSubMenu(), 1);
    // The submenu is answered at the end of its decide, unlike the base menu, which is driven by
    // the decide itself.
    page->OnSubMenuEvent(1, UI_LIST_EVENT_DECIDE_ENDED, 1);
    EXPECT_EQ(page->Type(), 1);
    page->OnDialogEvent(UI_EVENT_INPUT, kPersonnelCancel);
    Frames(30);
    page->OnSubMenuEvent(1, UI_LIST_EVENT_CANCEL, 0);
    Frames(30);
    EXPECT_EQ(page->OpenSubMenu(), 0);
    page->OnBaseMenuEvent(UI_LIST_EVENT_CANCEL, 0);
    Frames(30);
    EXPECT_EQ(home_->CurrentPage(), nullptr);
}

TEST_F(PersonnelPages, TheChosenAdjutantTakesOverAtTheNextEntryAfterABattle)
{
    Enter();
    auto* page = Open<GHomeFacilityOfficer>(HOME_GROUP_FACILITY, 3);
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->Count(), 2);
    // The officer in office comes first, matching the 1 that SetUp puts in the corps.
    EXPECT_EQ(OfficerKey(*page->At(0)), 1);
    EXPECT_EQ(page->CurrentPanelKey(), 1);

    page->SelectColumn(1);
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    ASSERT_TRUE(page->DialogOpen());
    page->OnDialogEvent(UI_EVENT_INPUT, kPersonnelDecide);
    EXPECT_FALSE(page->DialogOpen());
    // Confirming writes only the pending entry; officer 1 stays in office, though the mark has
    // already moved to column 1.
    EXPECT_EQ(GetAdjutantNumber(Corps(), 1), 2);
    EXPECT_TRUE(page->Marked(1));
    EXPECT_FALSE(page->Marked(0));

    // Choosing the current adjutant cancels the pending change.
    page->SelectColumn(0);
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    // No confirmation is asked for here, since going back to the officer in office changes nothing
    // but the pending entry.
    EXPECT_FALSE(page->DialogOpen());
    EXPECT_EQ(GetAdjutantNumber(Corps(), 1), -1);

    // The choice is made again, because the step above dropped it and the next entry needs one
    // pending.
    page->SelectColumn(1);
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    page->OnDialogEvent(UI_EVENT_INPUT, kPersonnelDecide);
    page->OnListEvent(UI_LIST_EVENT_CANCEL, 0);
    Frames(30);
    EXPECT_EQ(home_->CurrentPage(), nullptr);

    // The reason must be set before entering, as the entry is what moves the pending officer into
    // office and clears the pending entry to -1.
    model::GetHomeEntryState().reason = model::HOME_ENTRY_BATTLE_ENDED;
    Enter();
    EXPECT_EQ(GetAdjutantNumber(Corps(), 0), 2);
    EXPECT_EQ(GetAdjutantNumber(Corps(), 1), -1);
}

// In the story, an achievement asks the script window's message window to
// show its notice on the next key press.
TEST(PersonnelAchievements, AnAchievementSetsTheStoryMessageWindowsNoticeFlag)
{
    // This test does not use the fixture, so it sets the roots, singletons and queue itself and
    // can run alone.
    SetDataRoot(kPersonnelRoot.c_str());
    model::SetModelDataRoot(kPersonnelRoot);
    CreateGameSingletons();
    // The window kinds are registered before the script window is created, so that it can make its
    // child windows, the message window among them.
    RegisterKitWindowKinds();
    script::RegisterScriptWindowKinds();
    GSound sound;
    ResetAchievements();
    auto w = std::make_unique<script::GWinScript>(1920, 1080, 0, 0);
    w->OnCreate();
    auto* home = new GMainWinHome(1920, 1080);
    home->SetParent(w.get(), HOME_CHILD_ID);
    w->SetChild(home, HOME_CHILD_ID);
    // Read before the unlock as well, so that the 1 below is known to come from the achievement.
    ASSERT_EQ(w->Message()->GetStoredByteA(), 0);
    UnlockHomeAchievement(home, 21);
    EXPECT_EQ(w->Message()->GetStoredByteA(), 1);
    EXPECT_EQ(Achievements(), std::vector<int>{21});
    w.reset();
}

} // namespace
