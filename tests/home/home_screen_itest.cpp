// The home base screen on the demo tables, headless (no layouts are drawn):
// its menu rules under a script window that records the notices, the mission
// request and training pages, and the story run into the home and out to its
// first stage.
#include "app/config_window.h"
#include "app/document_link.h"
#include "app/home_port.h"
#include "app/kit_kinds.h"
#include "app/save_load_window.h"
#include "app/script_window.h"
#include "app/standin_sound.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "engine/core/path_fold.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player_mgr.h"
#include "home/hangar_buy.h"
#include "home/hangar_sell.h"
#include "home/home_figures.h"
#include "home/home_page.h"
#include "home/home_screen.h"
#include "home/request_list.h"
#include "home/research_page.h"
#include "home/training_list.h"
#include "home/weapon_catalogue.h"
#include "host/base/text_code.h"
#include "model/campaign_globals.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "platform/p_fade.h"
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/story_window.h"
#include "harness/script/story_window_run.h"
#include "system/media_links.h"

#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;

namespace {

using namespace ov;
using namespace ov::home;

// The trailing slash is part of the value, because the same string serves as the data root, the
// model's data root and the root the story's script reader resolves under.
const std::string kRoot = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";

// The expected Japanese texts are written here as UTF-8 while the screen holds its own in code
// page 932, so a literal must pass through this before it is compared. The target code comes first
// in the call and the source code second.
std::string Sjis(const char* utf8)
{
    return ConvertTextLossy(TextCode::Cp932, TextCode::Utf8, utf8);
}

// The script window as the home base sees it: named variables and the
// notices it is sent.
class RecordingScript : public GWinScriptBase
{
public:
    RecordingScript() : GWinScriptBase(1920, 1080, 0, 0) {}
    bool RunScript(const char*, int, int) override { return true; }
    bool IsStopped() const override { return false; }
    // An unknown name returns false and leaves *value untouched, so a variable that is missing
    // differs from one that holds 0. The training test rests on this: m011_select_flag is present
    // with the value 0 and its training is still listed.
    bool GetScriptVariable(const char* name, int* value) const override
    {
        auto it = vars.find(name);
        if (it == vars.end())
            return false;
        *value = it->second;
        return true;
    }
    // Writes to a name that is not yet in vars are dropped. A test that wants to see the screen
    // write a variable must therefore have put it in the map beforehand, as SetUp does for
    // COMMAND_ID and Select_Stage_ID.
    void SetScriptVariable(const char* name, int value) override
    {
        if (vars.count(name))
            vars[name] = value;
    }
    // Keeps the codes in the order they arrive, so that tests can compare the whole list and catch
    // an extra or repeated notice. A wrong child id fails the test but does not stop it.
    void OnChildNotify(int child, int code) override
    {
        EXPECT_EQ(child, HOME_CHILD_ID);
        notices.push_back(code);
    }
    std::map<std::string, int> vars;
    std::vector<int> notices;
};

// The frame number starts again at 0 on each call. A wait split over two calls, such as nine
// frames and then one, passes 0 to 8 and then 0 again, so waits are met by the count of frames
// stepped and not by the number.
void StepFrames(GMainWinHome& home, int frames)
{
    for (int f = 0; f < frames; ++f) {
        home.FrameWork(uint32_t(f));
        DrawScreenFade();
    }
}

// Each test gets a new script window and home screen, but the game document and the singletons are
// shared by the whole suite. State in the document that a test changes stays for the next one
// unless SetUp puts it back.
class HomeScreenRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SetDataRoot(kRoot.c_str());
        model::SetModelDataRoot(kRoot);
        CreateGameSingletons();
        LoadDemoSystemTexts();
    }

    void SetUp() override
    {
        // The corps lives in the shared document, so the units of the test before are cleared here
        // and one unit of weapon 3854 is added. The unit count of 1 in the entering test and the
        // single row of the research test both depend on it.
        model::MyCorpsInfo_t& corps = Corps();
        corps.Init();
        corps.ClearUnits();
        corps.AddUnit(*model::GetGameDocument(), 3854, -1, -1);
        model::GetGameDocument()->turn().ruleOptions().fill(0);
        // A command left pending would open a page on entering, which is just what the request and
        // training tests use it for with 1 and 2.
        model::GetHomeEntryState().reason = model::HOME_ENTRY_NONE;
        model::GetHomeEntryState().pendingCommand = 0;
        script_ = std::make_unique<RecordingScript>();
        // Mission 1 is open and not cleared, mission 2 open and cleared, mission 3 not open.
        // Training 11 is present with 0 and training 12 with 1. These values decide the row counts
        // and cleared marks that the list tests expect.
        script_->vars = {{"COMMAND_ID", 0},       {"Select_Stage_ID", -1}, {"Rank", 0},
                         {"tutorial_status", 0},  {"m001_select_flag", 1}, {"m001_clear_flag", 0},
                         {"m002_select_flag", 1}, {"m002_clear_flag", 1},  {"m003_select_flag", 0},
                         {"m011_select_flag", 0}, {"m012_select_flag", 1}};
        // The two windows are linked both ways: the parent link carries the notices to script_,
        // and the child link hands the screen over to it. The tests never delete home_ themselves,
        // and it must not be used once TearDown has reset script_.
        home_ = new GMainWinHome(1920, 1080);
        home_->SetParent(script_.get(), HOME_CHILD_ID);
        script_->SetChild(home_, HOME_CHILD_ID);
    }
    void TearDown() override { script_.reset(); }

    static model::MyCorpsInfo_t& Corps() { return model::GetGameDocument()->corps().getCorpsInfo(); }
    // Runs one frame after entering, so a page opened by a pending command is already there when
    // this returns. The research test makes the first two calls itself and gives its command
    // before any frame has run.
    void Enter()
    {
        home_->Enter();
        home_->SetReady();
        StepFrames(*home_, 1);
    }

    std::unique_ptr<RecordingScript> script_;
    GMainWinHome* home_ = nullptr; // a child of the script window
};

TEST_F(HomeScreenRun, EnteringShowsTheFacilityGroupAndTheCorpsFigures)
{
    // Set before entering, so that the figures panel has this value to show from the start.
    Corps().SetFunds(12345);
    Enter();
    EXPECT_EQ(home_->Group(), HOME_GROUP_FACILITY);
    EXPECT_EQ(home_->ButtonText(1), Sjis("作戦依頼"));
    EXPECT_EQ(home_->ButtonText(5), Sjis("施設改修"));
    EXPECT_EQ(home_->PanelText("funds"), "12345");
    EXPECT_EQ(home_->PanelText("land_units"), "1");
    EXPECT_EQ(home_->PanelText("land_capacity"), "10") << "the demo's land hangar holds ten units at level 0";
    EXPECT_FALSE(home_->IsHangarOverCapacity());
    EXPECT_EQ(script_->vars["Rank"], 0);
    // The laboratory's page exists and is prepared on entering, before any command asks for it;
    // the other pages are looked up through CurrentPage after their command.
    EXPECT_TRUE(home_->LaboPage() && home_->LaboPage()->IsPrepared());
    EXPECT_EQ(home_->FacilityLevels()[0], 0) << "facility level 0 shows picture level 0";
    EXPECT_TRUE(script_->notices.empty());
}

TEST_F(HomeScreenRun, GroupButtonsWaitTenFramesAfterASwitchAndTheFundsKeyAddsFunds)
{
    Enter();
    // HandlePad returns the home's own id when it takes a press and -1 when it does not. The first
    // switch after entering needs no wait.
    EXPECT_EQ(home_->HandlePad(HOME_PAD_NEXT_GROUP, 0), home_->GetId());
    EXPECT_EQ(home_->Group(), 1);
    EXPECT_EQ(home_->ButtonText(2), Sjis("兵器図鑑"));
    EXPECT_EQ(home_->ButtonText(3), "") << "two buttons in the laboratory";
    // Nine frames leave the wait one short, so the next press is refused; the single frame after
    // it completes the ten and the same kind of press works.
    StepFrames(*home_, 9);
    home_->HandlePad(HOME_PAD_NEXT_GROUP, 0);
    EXPECT_EQ(home_->Group(), 1) << "refused inside the ten frames";
    StepFrames(*home_, 1);
    home_->HandlePad(HOME_PAD_PREVIOUS_GROUP, 0);
    EXPECT_EQ(home_->Group(), 0);
    StepFrames(*home_, 10);
    // Going back from group 0 lands on 3, so the groups run from 0 to 3.
    home_->HandlePad(HOME_PAD_PREVIOUS_GROUP, 0);
    EXPECT_EQ(home_->Group(), 3) << "the groups wrap round";

    // The funds start at 99949999, which is 50000 below the cap, so any addition of 50000 or more
    // must end on exactly 99999999.
    Corps().SetFunds(99999999 - 50000);
    // The funds key is both group buttons together in the second argument. One of them alone there
    // is not taken, as the -1 below shows.
    EXPECT_EQ(home_->HandlePad(0, HOME_PAD_NEXT_GROUP | HOME_PAD_PREVIOUS_GROUP), home_->GetId());
    EXPECT_EQ(Corps().funds, 99999999) << "capped";
    EXPECT_EQ(home_->PanelText("funds"), "99999999");
    EXPECT_EQ(home_->HandlePad(0, HOME_PAD_NEXT_GROUP), -1);
}

TEST_F(HomeScreenRun, TutorialStatusTwoLocksTheTabsAndTheSystemMenuToItsLastItem)
{
    // Set before entering, because the tabs must already be locked when the first frame has run.
    script_->vars["tutorial_status"] = 2;
    Enter();
    EXPECT_FALSE(home_->HeaderTabsEnabled());
    StepFrames(*home_, 1);
    EXPECT_FALSE(home_->HeaderTabsEnabled()) << "still 2: still disabled";
    home_->SelectGroup(2);
    EXPECT_EQ(home_->Group(), 0);
    EXPECT_EQ(home_->HandlePad(HOME_PAD_CANCEL, 0), -1) << "cancel is not taken in the tutorial";

    // The menu does not open on the press itself: it waits kHomeSystemMenuDelay frames, which have
    // to pass before an item is chosen.
    home_->HandlePad(HOME_PAD_SYSTEM_MENU, 0);
    StepFrames(*home_, kHomeSystemMenuDelay);
    home_->OnSystemMenuItem(0);
    EXPECT_EQ(home_->State(), HOME_STATE_MENU) << "save refused";
    home_->OnSystemMenuItem(3);
    EXPECT_EQ(home_->State(), HOME_STATE_CONFIRM_TITLE);
    StepFrames(*home_, 1);
    home_->HandlePad(HOME_PAD_CONFIRM, 0);
    // The whole list is compared, so the refused save and the cancel press before it must have
    // sent nothing.
    EXPECT_EQ(script_->notices, std::vector<int>{HOME_NOTICE_TITLE});

    // The status is read again as the frames run: one frame after it returns to 0 the tabs are
    // enabled without a new entry. The pad reads it too, as status 14 is obeyed below with no
    // frame in between.
    script_->vars["tutorial_status"] = 0;
    StepFrames(*home_, 1);
    EXPECT_TRUE(home_->HeaderTabsEnabled());
    script_->vars["tutorial_status"] = 14;
    EXPECT_EQ(home_->HandlePad(HOME_PAD_NEXT_GROUP, 0), -1) << "status 14 takes no input";
}

TEST_F(HomeScreenRun, FacilityCommandsFromTheMenuGoBackToTheScriptWithTheirCommand)
{
    Enter();
    // The item's index plus one becomes COMMAND_ID: item 0 stands for command 1 and item 1 for
    // command 2. Both calls write the same variable, so only the 2 of the later one is left to
    // check.
    home_->ExecuteCommand(HOME_GROUP_FACILITY, 0, false);
    home_->ExecuteCommand(HOME_GROUP_FACILITY, 1, false);
    EXPECT_EQ(script_->notices, (std::vector<int>{HOME_NOTICE_RESUME, HOME_NOTICE_RESUME}));
    EXPECT_EQ(script_->vars["COMMAND_ID"], 2);

    // Without a unit and outside the tutorial the requests do nothing.
    Corps().ClearUnits();
    // Clears the two notices from above, so that an empty list afterwards proves the refusal.
    // CurrentPage is checked as well because item 2 opens its page in the home itself instead of
    // going through the script.
    script_->notices.clear();
    home_->ExecuteCommand(HOME_GROUP_FACILITY, 0, false);
    home_->ExecuteCommand(HOME_GROUP_FACILITY, 2, false);
    EXPECT_TRUE(script_->notices.empty());
    EXPECT_EQ(home_->CurrentPage(), nullptr);
}

TEST_F(HomeScreenRun, RefusedPagesShowTheirMessageAndOtherPagesGiveTheMenuBack)
{
    Enter();
    home_->ExecuteCommand(HOME_GROUP_SOLDIERS, 0, false);
    EXPECT_TRUE(home_->MessageOpen());
    EXPECT_EQ(home_->MessageText(), Sjis("現在対象の士官はいません"));
    // The confirm closes the message although it returns -1, so the return value alone does not
    // tell whether a press had an effect.
    EXPECT_EQ(home_->HandlePad(HOME_PAD_CONFIRM, 0), -1);
    EXPECT_FALSE(home_->MessageOpen());

    Corps().ClearUnits();
    home_->ExecuteCommand(HOME_GROUP_HANGAR, 1, false);
    EXPECT_EQ(home_->MessageText(), Sjis("現在対象の兵器はありません"));
    home_->CloseMessage();

    // The purchase page opens and gives the menu back when its broker
    // selection is left.
    home_->ExecuteCommand(HOME_GROUP_HANGAR, 0, false);
    EXPECT_TRUE(home_->PageOpen());
    // The cast gives null both when no page is open and when the page is of another kind, so the
    // one assertion covers both.
    auto* buy = dynamic_cast<GHomeHangarBuy*>(home_->CurrentPage());
    ASSERT_NE(buy, nullptr);
    StepFrames(*home_, 1);
    EXPECT_EQ(home_->CurrentPage(), buy);
    // Leaving the broker selection only marks the page as done; the next frame of the home drops
    // it and gives the menu back.
    buy->OnBrokerKey(HOME_PAD_CANCEL);
    StepFrames(*home_, 1);
    EXPECT_EQ(home_->CurrentPage(), nullptr);
    EXPECT_FALSE(home_->PageOpen());

    // The catalogue stays until its list is cancelled and it has closed.
    home_->ExecuteCommand(HOME_GROUP_LABORATORY, 1, false);
    EXPECT_EQ(home_->LaboPage()->OpenCount(), 1);
    StepFrames(*home_, 1);
    EXPECT_TRUE(home_->LaboPage()->IsActive());
    // The catalogue closes over several frames, and StepFrames does not update the UI player, so
    // the loop does it by hand. The limit of 60 turns a catalogue that never finishes into a
    // failed check instead of an endless test.
    home_->LaboPage()->Catalogue()->OnListEvent(UI_LIST_EVENT_CANCEL);
    for (int f = 0; f < 60 && !home_->LaboPage()->Catalogue()->IsFinished(); ++f) {
        StepFrames(*home_, 1);
        if (UIPlayerMgr* mgr = GetUIPlayerMgr())
            mgr->Update(1.0f);
    }
    // One more frame lets the home see that the catalogue has finished and close the laboratory's
    // page.
    StepFrames(*home_, 1);
    EXPECT_FALSE(home_->LaboPage()->IsActive());
    EXPECT_FALSE(home_->PageOpen());
}

// The system menu, opened from the footer: its load and options. The slot
// list opens and, backed out of, gives the menu back; the options likewise;
// an answer of the save/load window that comes on its worker is taken up by
// the next frame.
TEST_F(HomeScreenRun, TheSystemMenusLoadAndOptionsGiveTheMenuBack)
{
    Enter();
    // A failed ASSERT inside the lambda leaves only the lambda: the item is then not chosen, but
    // the test itself goes on.
    auto chooseItem = [&](int item) {
        home_->HandlePad(HOME_PAD_SYSTEM_MENU, 0);
        StepFrames(*home_, kHomeSystemMenuDelay);
        ASSERT_TRUE(home_->SystemMenuOpen());
        home_->OnSystemMenuItem(item);
    };
    // A footer click acts as its button, whatever its menu: button 2 (cancel)
    // of menu 0 opens nothing, button 0 the system menu.
    home_->OnPCFooterCallback(nullptr, 0, 2, 0, 0);
    // A delay of 0 means that no menu is about to open. Button 0 sets the full delay, which the
    // frames then count down.
    EXPECT_EQ(home_->SystemMenuDelay(), 0);
    home_->OnPCFooterCallback(nullptr, 1, 0, 0, 0);
    EXPECT_EQ(home_->SystemMenuDelay(), kHomeSystemMenuDelay);
    StepFrames(*home_, kHomeSystemMenuDelay);
    ASSERT_TRUE(home_->SystemMenuOpen());
    home_->OnSystemMenuItem(1);
    StepFrames(*home_, 1);
    EXPECT_EQ(home_->State(), HOME_STATE_LOADING);
    ASSERT_NE(home_->SaveLoad(), nullptr);
    EXPECT_TRUE(home_->IsSaveLoadBusy()) << "pages ignore their input meanwhile";
    // The cancel is only an answer of the window. The frames after it take the answer up, remove
    // the window and return to the menu, which is why SaveLoad is null only then.
    home_->SaveLoad()->Cancel();
    StepFrames(*home_, 2);
    EXPECT_EQ(home_->State(), HOME_STATE_MENU);
    EXPECT_EQ(home_->SaveLoad(), nullptr);
    EXPECT_TRUE(home_->MenuEnabled());

    chooseItem(2);
    ASSERT_NE(home_->Options(), nullptr);
    EXPECT_FALSE(home_->Options()->IsClosed());
    StepFrames(*home_, 3);
    EXPECT_EQ(home_->State(), HOME_STATE_OPTIONS) << "open until the player leaves it";
    home_->Options()->RestoreOptions();
    home_->Options()->CloseWindow();
    StepFrames(*home_, 1);
    EXPECT_EQ(home_->State(), HOME_STATE_MENU);
    EXPECT_EQ(home_->Options(), nullptr);

    // The worker's answer: stored there, acted on by the frame step.
    chooseItem(1);
    StepFrames(*home_, 1);
    // The callback receives the home as its second argument. Joining before the checks means the
    // answer is fully stored and no other thread touches the screen while this one steps it.
    std::thread worker([this] { GMainWinHome::OnSaveLoadDone(0, home_); });
    worker.join();
    EXPECT_EQ(home_->State(), HOME_STATE_LOADING) << "nothing happens on the worker";
    // The answer 0 leads back to the menu without a notice, so the script is not told of a load.
    StepFrames(*home_, 2);
    EXPECT_EQ(home_->State(), HOME_STATE_MENU);
    EXPECT_TRUE(script_->notices.empty());
}

// Research from the laboratory's menu: the tank the corps fields is listed,
// its dialog opens on the chosen row and accepting buys a level: the funds
// pay the cost, the tank and its transform target gain the points, the
// unit's stores grow and achievement 22 is unlocked.
TEST_F(HomeScreenRun, TheResearchPageBuysALevelThroughItsDialog)
{
    // The lambda below captures nothing and can therefore only reach a static variable. Being
    // static, the list outlives a run of the test and has to be cleared first.
    static std::vector<int> unlocked;
    unlocked.clear();
    ov::system::SetAchievementLink(nullptr, [](int n, int) { unlocked.push_back(n); });
    model::KVORDocument& doc = *model::GetGameDocument();
    // The points are in the shared document, so both the tank and its transform target start from
    // 0; otherwise the 200 expected of each would depend on earlier purchases.
    doc.setDevelopPoints(3854, 0);
    doc.setDevelopPoints(3855, 0);
    Corps().SetFunds(100000);
    home_->Enter();
    home_->SetReady();
    home_->ExecuteCommand(HOME_GROUP_LABORATORY, 0, false);
    auto* page = dynamic_cast<GHomeLaboResearch*>(home_->CurrentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Weapons(), std::vector<int>{3854});
    // Read before the purchase, so that the expected price comes from the rate that applied at
    // that moment.
    const int rate = ResearchCostRate(doc);
    const model::CorpsUnitRecord* unit = nullptr;
    // The slots can include unused ones, so a match needs inUse as well as the weapon number. The
    // pointer stays on the live record while the copy below keeps its old stores for comparison.
    for (const model::CorpsUnitRecord& u : Corps().units)
        if (u.inUse && u.weaponNo == 3854)
            unit = &u;
    ASSERT_NE(unit, nullptr);
    const model::CorpsUnitRecord before = *unit;

    // (This screen runs without layouts: the dialog's opening is in the golden.)
    page->OnListEvent(UI_LIST_EVENT_DECIDE);
    page->OnResearchDialogEvent(UI_EVENT_INPUT, kResearchAccept);
    // The price is the rate times 200 points over 100, so a rate of 150 would cost 300. The
    // product is formed in 64 bits and divided last, which keeps it from overflowing or losing a
    // remainder early.
    EXPECT_EQ(Corps().funds, 100000 - int(uint64_t(rate) * 200 / 100));
    EXPECT_EQ(doc.getDevelopPoints(3854), 200u);
    EXPECT_EQ(doc.getDevelopPoints(3855), 200u);
    EXPECT_GT(unit->fuel, before.fuel);
    EXPECT_EQ(unlocked, std::vector<int>{22});

    // Back on the list closes the page and gives the menu back.
    page->OnListEvent(UI_LIST_EVENT_CANCEL);
    for (int f = 0; f < 60 && !page->IsFinished(); ++f) {
        StepFrames(*home_, 1);
        if (UIPlayerMgr* mgr = GetUIPlayerMgr())
            mgr->Update(1.0f);
    }
    EXPECT_TRUE(page->IsFinished());
    // Removes the hook again, so that achievements unlocked by later tests are not sent to this
    // test's list.
    ov::system::SetAchievementLink(nullptr, nullptr);
}

TEST_F(HomeScreenRun, AHangarOverCapacityOpensTheSellPageOnTheFirstFrameOnce)
{
    // The demo's land hangar holds ten units at level 0.
    for (int i = 0; i < 12; ++i)
        Corps().AddUnit(*model::GetGameDocument(), 3854, -1, -1);
    // The twelve units added here and the one from SetUp make thirteen, against a capacity of ten.
    ASSERT_TRUE(home_->IsHangarOverCapacity());
    home_->Enter();
    home_->SetReady();
    home_->FrameWork(0);
    auto* page = dynamic_cast<GHomeHangarSell*>(home_->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Mode(), 0);
    // Still over capacity, the home could open the page on each frame; finding the same pointer
    // after three more shows that it does so once.
    StepFrames(*home_, 3);
    EXPECT_EQ(home_->CurrentPage(), page) << "not opened again";
    // Over capacity the page cannot be left: the warning shows.
    page->OnListEvent(UI_LIST_EVENT_CANCEL, 0);
    EXPECT_TRUE(page->WarningOpen());
    EXPECT_FALSE(page->IsFinished());
}

TEST_F(HomeScreenRun, ThePendingRequestCommandListsOpenMissionsAndChoosingOneHandsItOver)
{
    // Stands in for the script, which leaves its command here before the home is entered. Entering
    // uses the command up and sets it back to 0, so it opens the page only once.
    model::GetHomeEntryState().pendingCommand = 1;
    Enter();
    auto* page = dynamic_cast<GHomeFacilityRequestList*>(home_->CurrentPage());
    ASSERT_NE(page, nullptr) << "the script's command 1 opens the request page";
    EXPECT_EQ(model::GetHomeEntryState().pendingCommand, 0);
    ASSERT_EQ(page->RequestCount(), 2) << "mission 3 is not open";
    EXPECT_EQ(page->Request(0).Number(), 1);
    EXPECT_FALSE(page->RequestCleared(0));
    EXPECT_TRUE(page->RequestCleared(1));
    EXPECT_EQ(page->PanelTitle(), Sjis("国境の朝"));
    // The picture's position is the mission's own point plus the page's origin: (40, 30) for the
    // first row. Moving to row 1 changes x to 220 plus the same origin.
    EXPECT_EQ(page->PictureX(), 40 + GHomeFacilityRequestList::kOriginX);
    EXPECT_EQ(page->PictureY(), 30 + GHomeFacilityRequestList::kOriginY);
    page->OnListEvent(UI_LIST_EVENT_ROW_MOVED, 1);
    EXPECT_EQ(page->PictureX(), 220 + GHomeFacilityRequestList::kOriginX);

    // Back is refused at tutorial step 3.
    script_->vars["tutorial_status"] = 3;
    page->OnListEvent(UI_LIST_EVENT_CANCEL, 0);
    EXPECT_TRUE(script_->notices.empty());
    script_->vars["tutorial_status"] = 0;

    // Choosing closes the page and records the stage in the home, but the script hears of it only
    // when the closing has run out. The 40 frames below cover that, and Select_Stage_ID then
    // changes from -1 to 1.
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_TRUE(page->Closing());
    EXPECT_TRUE(home_->StageSelected());
    EXPECT_EQ(home_->SelectedStage(), 1);
    EXPECT_EQ(std::string(model::GetMissionTitle()), Sjis("国境の朝"));
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    EXPECT_EQ(home_->SelectedStage(), 1) << "closing: a second choice does nothing";
    StepFrames(*home_, 40);
    EXPECT_EQ(home_->CurrentPage(), nullptr);
    EXPECT_EQ(script_->notices, std::vector<int>{HOME_NOTICE_STAGE});
    EXPECT_EQ(script_->vars["Select_Stage_ID"], 1);
    EXPECT_FALSE(home_->StageSelected()) << "handed over once";
}

TEST_F(HomeScreenRun, BackingOutOfTheRequestsResumesTheScriptWithCommandZero)
{
    // SetUp leaves COMMAND_ID at 0, so it is set to 1 here to make the page's write of 0 visible.
    script_->vars["COMMAND_ID"] = 1;
    model::GetHomeEntryState().pendingCommand = 1;
    Enter();
    auto* page = dynamic_cast<GHomeFacilityRequestList*>(home_->CurrentPage());
    ASSERT_NE(page, nullptr);
    page->OnListEvent(UI_LIST_EVENT_CANCEL, 0);
    // The variable and the notice are already in place when the cancel returns, before any frame;
    // only the removal of the page waits for the next one.
    EXPECT_EQ(script_->vars["COMMAND_ID"], 0);
    EXPECT_EQ(script_->notices, std::vector<int>{HOME_NOTICE_RESUME});
    StepFrames(*home_, 1);
    EXPECT_EQ(home_->CurrentPage(), nullptr);
}

TEST_F(HomeScreenRun, TheTrainingListShowsUnlockedTrainingsWhoseMapExists)
{
    model::GetHomeEntryState().pendingCommand = 2;
    // SetUp does not list these two names, so they are added before entering, when the home passes
    // them to the turn's phase record. The negative value checks that the sign survives.
    script_->vars["TRAINING_ADD_ENDURANCE"] = 4;
    script_->vars["TRAINING_ADD_HIT"] = -2;
    Enter();
    auto* page = dynamic_cast<GHomeFacilityTrainingList*>(home_->CurrentPage());
    ASSERT_NE(page, nullptr) << "the script's command 2 opens the training list";
    const model::PhaseRecord& phase = model::GetGameDocument()->turn().phase();
    EXPECT_EQ(phase.GetTrainingEndurance(), 4) << "the story's bonuses go to the battle rules";
    EXPECT_EQ(phase.GetTrainingHit(), -2);
    // 11 is unlocked with the value 0 and listed; 12's map is missing.
    ASSERT_EQ(page->EntryCount(), 1);
    EXPECT_EQ(page->Entry(0).Number(), 11);
    EXPECT_EQ(page->DetailTitle(), Sjis("基礎訓練"));
    EXPECT_EQ(page->DetailValue(), Sjis("初級"));
    EXPECT_GT(page->SidesInPlay(), 0);
    EXPECT_GT(page->MiniMapWidth(), 0);
    ASSERT_GE(page->DetailLines().size(), 2u);
    EXPECT_EQ(page->DetailLines()[0], Sjis("部隊の基本的な移動と攻撃を訓練する。地形を活かして敵部隊を撃破せよ。")) << "34 characters";

    // A training is handed over the same way as a mission: its number goes to Select_Stage_ID with
    // the stage notice once the page has closed.
    page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_TRUE(page->Leaving());
    EXPECT_EQ(home_->SelectedStage(), 11);
    StepFrames(*home_, 40);
    EXPECT_EQ(script_->notices, std::vector<int>{HOME_NOTICE_STAGE});
    EXPECT_EQ(script_->vars["Select_Stage_ID"], 11);
}

// The demo story in the real script window, into the home base: the menu's
// mission requests (notice 1) bring the script back with command 1, which
// opens the request page; the first stage is chosen (mission title, notice 3)
// and the story starts its map.
TEST(HomeFromTheStory, TheDemoStoryGoesFromTheHomeBaseToItsFirstStage)
{
    SetDataRoot(kRoot.c_str());
    model::SetModelDataRoot(kRoot);
    CreateGameSingletons();
    model::GetGameDocument()->corps().getCorpsInfo().Init();
    model::GetGameDocument()->corps().getCorpsInfo().ClearUnits();
    model::GetGameDocument()->turn().ruleOptions().fill(0);
    model::GetHomeEntryState().pendingCommand = 0;
    // Cleared so that the name found at the end must come from this run.
    model::NextScenarioName().clear();
    // Strips leading slashes, so that "/main/x" is looked up as "main/x" below the root. A name
    // that cannot be resolved or read returns false.
    script::SetScriptFileReader([](const std::string& path, std::vector<uint8_t>& out) {
        std::string host;
        const std::string name = path.substr(path.find_first_not_of('/'));
        return ResolveUnderRoot(kRoot, name, host) && script::ReadWholeFile(host, out);
    });
    // The kinds are registered before the script window is created and the story started, because
    // the home screen is made while the story runs.
    RegisterKitWindowKinds();
    script::RegisterScriptWindowKinds();
    RegisterHomeWindowKinds();
    GSound sound;
    auto w = std::make_unique<script::GWinScript>(1920, 1080, 0, 0);
    w->OnCreate();
    bool button = false;
    w->Message()->SetButtonSource([&] { return button; });
    std::vector<int> notices;
    w->SetHomeNoticeHook([&](int code) { notices.push_back(code); });
    ASSERT_TRUE(w->StartScript("main\\maintk", 0, -1));

    GMainWinHome* home = nullptr;
    int shown = 0, enters = 0;
    bool chose = false;
    // The limit of 3000 frames ends a story that never stops. The time passed to FrameWork is f *
    // 1000 / 30, so frame 30 gets 1000.
    for (int f = 0; f < 3000 && !w->IsStopped(); ++f) {
        button = false;
        // A message must have been counted on more than three frames before the button goes down,
        // so the fourth count presses it. The button is released at the top of the next frame,
        // making each press one frame long.
        if (w->Message()->IsShown() && !w->Message()->IsAdvanceRequested() && ++shown > 3) {
            button = true;
            shown = 0;
        }
        script::GWinSCSelect* c = w->Choice();
        if (c->IsShown() && !c->IsChosen())
            c->Choose(0);
        w->FrameWork(uint32_t(f * 1000 / 30));
        DrawScreenFade();
        // Looked up anew on each frame, since there is no home until the story reaches it and the
        // pointer must not be kept from an earlier frame.
        home = dynamic_cast<GMainWinHome*>(w->Home());
        if (!home)
            continue;
        home->SetReady();
        // The command is given on the first entry only. On the second entry the script's command 1
        // opens the request page without help from the test.
        if (home->EnterCount() == 1 && enters == 0) {
            enters = 1;
            // On the facility menu: the mission requests.
            home->ExecuteCommand(HOME_GROUP_FACILITY, 0, false);
        }
        auto* page = dynamic_cast<GHomeFacilityRequestList*>(home->CurrentPage());
        // The page stays current while it closes, so chose keeps the decision from being sent on
        // each of those frames.
        if (page && !chose && page->RequestCount() > 0) {
            chose = true;
            page->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
        }
    }
    ASSERT_NE(home, nullptr) << "the story reached the home base";
    EXPECT_EQ(home->EnterCount(), 2) << "entered for the menu, then for command 1";
    EXPECT_TRUE(chose);
    EXPECT_EQ(notices, (std::vector<int>{HOME_NOTICE_RESUME, HOME_NOTICE_STAGE}));
    EXPECT_EQ(std::string(model::GetMissionTitle()), Sjis("国境の朝"));
    EXPECT_EQ(model::NextScenarioName(), "CAMP1.JQM");
    EXPECT_TRUE(w->IsStopped()) << "the story ends to start the stage";
    EXPECT_GE(model::GetGameDocument()->corps().getCorpsInfo().CountUnits(), 1) << "the corps got its unit";
    // The window's hooks refer to button and notices, which are declared after it and would be
    // destroyed first at the end of the test. Resetting it here ends it while they are still
    // alive.
    w.reset();
    // Registers null in place of the home screen's maker, so that this registration does not
    // outlast the test.
    GWindowMaker::Register(KIND_HOME_SCREEN, nullptr);
}

} // namespace
