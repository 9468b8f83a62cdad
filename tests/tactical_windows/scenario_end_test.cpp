// The end of a scenario: the banner's outcomes and decide presses, the
// results window's pages, its leave dialog and its one write-back, the
// evaluation rows' reveal sounds, and the game-over window's timed steps.
#include "tactical_windows/result_window.h"
#include "tactical_windows/scenario_end.h"

#include "engine/core/data_file.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "platform/p_pad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::tactical_windows;

namespace {

// A parent that records what its children tell it.
struct Parent : GWindow
{
    Parent() : GWindow(1920, 1080, 0, 0) {}
    // Keeps the pairs in order of arrival, so a test can read the latest report with notes.back().
    void OnChildNotify(int id, int value) override { notes.emplace_back(id, value); }
    std::vector<std::pair<int, int>> notes;
};

// Takes the place of the results window for the banner: it only counts Open calls, so a test can
// tell on which step the banner opened it and that it did so once.
struct Results : GWindow
{
    Results() : GWindow(0, 0, 0, 0) {}
    void Open(int) override { ++opens; }
    int opens = 0;
};

TEST(Banner, OutcomesPickLayoutMusicAndLine)
{
    const int table[][4] = {{0, 0, 12, 50}, {1, 0, 12, 50}, {2, 1, 13, 51}, {3, 1, 13, 51},
                            {4, 2, 13, 52}, {-1, 2, 13, 52}, {5, -1, -1, -1}};
    for (const auto& c : table) {
        EXPECT_EQ(GWinSlgOver::LayoutOfOutcome(c[0]), c[1]) << c[0];
        EXPECT_EQ(GWinSlgOver::MusicOfOutcome(c[0]), c[2]) << c[0];
        EXPECT_EQ(GWinSlgOver::LineOfOutcome(c[0]), c[3]) << c[0];
    }
}

TEST(Banner, ThreeDecidesThenTheNextFrameOpensTheResults)
{
    // Outcome 5 has no layout, music or line, yet the presses must lead through the same states
    // and still open the results.
    for (int outcome : {0, 5}) {
        Parent parent;
        auto* banner = new GWinSlgOver(0, 0, 0, 0);
        banner->OnCreate();
        parent.SetChild(banner, 13);
        Results results;
        ov::model::zqCEvent done;
        banner->Open(0);
        banner->SetOutcome(outcome);
        banner->SetResultWindow(&results);
        banner->SetCompletionEvent(&done);
        EXPECT_EQ(parent.GetFocusChild(), banner);
        banner->Decide(); // the layouts run
        EXPECT_EQ(banner->GetState(), GWinSlgOver::kStarted);
        // A press alone leaves the banner in kStarted; it takes a frame to reach kRunning, the
        // state from which the second press brings up the dialog.
        banner->FrameWork(0);
        EXPECT_EQ(banner->GetState(), GWinSlgOver::kRunning);
        banner->Decide(); // the dialog
        EXPECT_TRUE(banner->DialogShown());
        // A window that takes the focus meanwhile loses it to the banner.
        banner->OnFocusLost();
        EXPECT_EQ(parent.GetFocusChild(), banner);
        banner->Decide();
        EXPECT_EQ(banner->GetState(), GWinSlgOver::kFinished);
        // The last press only marks the banner finished. Opening the results, hiding the banner
        // and signalling the event are all left to the next frame.
        EXPECT_EQ(results.opens, 0);
        banner->FrameWork(0);
        EXPECT_EQ(results.opens, 1) << outcome;
        EXPECT_FALSE(banner->IsVisible());
        EXPECT_EQ(done.signalCount(), 1);
    }
}

TEST(Banner, WithoutAResultsWindowItOnlyCloses)
{
    Parent parent;
    auto* banner = new GWinSlgOver(0, 0, 0, 0);
    banner->OnCreate();
    parent.SetChild(banner, 13);
    banner->Open(0);
    banner->SetOutcome(2);
    // Each round is one press and one frame, the same three presses as above. With neither a
    // results window nor a completion event set, the last frame must cope with both being absent
    // and still hide the banner.
    for (int i = 0; i < 3; ++i) {
        banner->Decide();
        banner->FrameWork(0);
    }
    EXPECT_FALSE(banner->IsVisible());
}

TEST(ResultSteps, StepsRunInOrderAndStopWhileOneWaits)
{
    GWinResultGameOver w(0, 0, 5, 5);
    // The third argument is the step's limit, in the same units that RunSteps is given.
    w.AddStep(0, 0, 10, GWinResultBase::AdvanceStep);
    w.AddStep(1, 0, 0, GWinResultBase::WaitStep); // a limit of 0: gone on its first run
    w.AddStep(2, 0, 5, nullptr);                  // no function: gone
    // The first step stands at 4 of 10, a fraction of 0.4, and holds up the queue: the two behind
    // it would go on their first run but are not reached, so all three remain. The result is 1
    // while a step still waits.
    EXPECT_EQ(w.RunSteps(4), 1);
    EXPECT_EQ(w.StepCount(), 3u);
    EXPECT_FLOAT_EQ(w.StepAt(0).fraction, 0.4f);
    // 4 + 6 reaches the limit of 10, and the same call goes on to the steps behind, so the queue
    // empties at once.
    EXPECT_EQ(w.RunSteps(6), 0); // the first reaches its limit; the others go
    EXPECT_EQ(w.StepCount(), 0u);
    w.AddStep(0, 0, 3, GWinResultBase::WaitStep);
    EXPECT_EQ(w.RunSteps(1), 1);
    EXPECT_EQ(w.StepCount(), 1u);
    // The next screen's code comes from the application when child 0 reports.
    SetPendingCode(7);
    // A report from any child but 0 must leave the pending code where it is.
    w.OnChildNotify(1, 0);
    EXPECT_FALSE(w.HasNextCode());
    w.OnChildNotify(0, 0);
    EXPECT_TRUE(w.HasNextCode());
    // Taking the code also clears it, so it is handed over once.
    EXPECT_EQ(w.TakeNextCode(), 7);
    EXPECT_FALSE(w.HasNextCode());
    // The pending code is not held by this window, so it is set back to 0 for the tests that
    // follow.
    SetPendingCode(0);
}

// A story document with the demo tables: side 0 person-played and victorious.
struct ResultScreen : ::testing::Test
{
    // The order matters: the data roots are set before the tables load from them, and the document
    // is filled and made current before the window is created.
    void SetUp() override
    {
        const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
        SetDataRoot(root.c_str());
        ov::model::SetModelDataRoot(root);
        doc = std::make_unique<ov::model::KVORDocument>();
        doc->loadLandTable();
        doc->loadArmamentTable(false);
        ASSERT_TRUE(doc->loadWeaponTable(false));
        for (int s = 0; s < 2; ++s) {
            // Side 0 gets inPlay 1 and mask 1, side 1 gets 2 and 2, so neither mask includes the
            // other side.
            doc->sides().getSide(s).inPlay = uint8_t(s + 1);
            doc->sides().getSide(s).friendMask = uint8_t(1 << s);
            doc->sides().setTroopArray(s, 4);
        }
        doc->turn().setStory(true);
        doc->turn().phase().SetTurn(4);
        doc->sides().getSide(0).funds = 1000;
        ov::model::TroopRecord& t = doc->sides().getTroop(0, 0);
        t.presence = 1, t.weaponNo = 3854, t.characterNo1 = 1, t.members[0] = 10;
        // Starting from an empty hangar, the unit count after a write-back is the number of units
        // written.
        doc->corps().getCorpsInfo().ClearUnits();
        ov::model::SetGameDocument(doc.get());
        window = new GWinResult(1920, 1080, 0, 0);
        parent.SetChild(window, 49);
        window->OnCreate();
        window->SetReplyEvent(&reply);
        window->SetVisible(false);
    }
    void TearDown() override
    {
        // The current document is a plain pointer to doc, so it is cleared before the fixture's
        // members are destroyed.
        ov::model::SetGameDocument(nullptr);
    }
    static PadRecord Pad(uint32_t triggered)
    {
        PadRecord r{};
        r.triggered = triggered;
        return r;
    }
    std::unique_ptr<ov::model::KVORDocument> doc;
    Parent parent;
    GWinResult* window = nullptr;
    ov::model::zqCEvent reply;
};

TEST_F(ResultScreen, OpeningRatesTheSidePaysTheBonusAndShowsTheEvaluation)
{
    EXPECT_FALSE(window->Points().empty()); // the demo table
    window->Open(0);
    EXPECT_EQ(window->GetPage(), GWinResult::kEvaluation);
    EXPECT_EQ(window->GetChartKind(), 3);
    EXPECT_EQ(window->GetDetailTab(), 0);
    const resultscore::Evaluation& e = window->Evaluation();
    EXPECT_EQ(e.scores[0], 10000 + 10000 + 10000); // victory by turn 4, every unit left
    // The bonus is paid into the side's funds by Open itself, not when the player leaves.
    EXPECT_EQ(doc->sides().getSide(0).funds, 1000 + e.bonus);
    EXPECT_GT(e.bonus, 0);
}

TEST_F(ResultScreen, RevealSoundsPlayAtTheirFramesOnlyForRowsThatScored)
{
    window->Open(0);
    window->SetActive(true);
    for (int f = 0; f < 300; ++f)
        window->FrameWork(0);
    // Rows 0 and 4 scored; the others have maxima of 0 or nothing.
    std::vector<int> expect;
    // The expected list follows the window's own flags in row order: with only rows 0 and 4
    // flagged it is 41, 46.
    for (int row = 0; row < 5; ++row)
        if (window->RevealFlag(row))
            expect.push_back(row == 4 ? 46 : 41);
    // Without these two checks the test would also pass if no row were flagged and no sound
    // played.
    EXPECT_TRUE(window->RevealFlag(0));
    EXPECT_TRUE(window->RevealFlag(4));
    EXPECT_EQ(window->SoundsPlayed(), expect);
}

TEST_F(ResultScreen, LeaveDialogCancelsBackAndASecondConfirmWritesNothing)
{
    window->Open(0);
    window->SetPage(GWinResult::kDetails);
    window->HandleInput(Pad(0x400)); // the next tab
    EXPECT_EQ(window->GetDetailTab(), 1);
    // This is a single 0x100 press, from tab 1 back to 0, which puts the next one at the wrap.
    window->HandleInput(Pad(0x100 | 0x100));
    window->HandleInput(Pad(0x100)); // wraps to 3
    EXPECT_EQ(window->GetDetailTab(), 3);
    window->HandleInput(Pad(0x4));
    EXPECT_EQ(window->GetPage(), GWinResult::kLeaveDialog);
    window->HandleInput(Pad(0x2));
    EXPECT_EQ(window->GetPage(), GWinResult::kDetails);
    EXPECT_EQ(doc->corps().getCorpsInfo().CountUnits(), 0);
    // Charts: the kinds cycle both ways.
    window->SetPage(GWinResult::kCharts);
    // Open left the kind at 3, so the presses give 4, then 0, then back to 4: five kinds, 0 to 4.
    window->HandleInput(Pad(0x400));
    EXPECT_EQ(window->GetChartKind(), 4);
    window->HandleInput(Pad(0x400));
    EXPECT_EQ(window->GetChartKind(), 0);
    window->HandleInput(Pad(0x100));
    EXPECT_EQ(window->GetChartKind(), 4);
    // Confirm, then confirm again during the close animation.
    window->HandleInput(Pad(0x4));
    // The first press opened the dialog and this one confirms. The third must not commit again, or
    // the troop would enter the corps twice.
    window->HandleInput(Pad(0x4));
    window->HandleInput(Pad(0x4));
    EXPECT_EQ(window->CommitCount(), 1);
    EXPECT_EQ(doc->corps().getCorpsInfo().CountUnits(), 1);
    // The side's funds already include the bonus, so the corps receives it too.
    EXPECT_EQ(doc->corps().getCorpsInfo().funds, doc->sides().getSide(0).funds);
    EXPECT_EQ(reply.signalCount(), 0); // answered when the window closes
    window->Close(0);
    EXPECT_EQ(reply.signalCount(), 1);
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes.back(), std::make_pair(49, 1));
}

// A result list placed under the results screen moves the cursor of the
// details list shown: onto the row asked, scrolled to it, clamped to the rows.
TEST_F(ResultScreen, AResultListUnderTheScreenMovesTheDetailsCursor)
{
    doc->sides().setTroopArray(0, 12);
    for (int i = 0; i < 12; ++i) {
        ov::model::TroopRecord& t = doc->sides().getTroop(0, i);
        t.presence = 1, t.weaponNo = 3854, t.members[0] = 10;
    }
    // The manager must exist before OnCreate for the window to have layouts. The fixture's own
    // window was created without one, hence a second window, under id 48.
    CreateUIPlayerMgr(); // this screen with its layouts
    auto* results = new GWinResult(1920, 1080, 0, 0);
    parent.SetChild(results, 48);
    results->SetParent(&parent, 48);
    results->OnCreate();
    results->Open(0);
    results->SetPage(GWinResult::kDetails); // tab 0: a troop a row
    auto* list = new GWinResultList(0, 0, 0, 0);
    results->SetChild(list, 7);
    list->SetParent(results, 7);
    list->OnCreate();
    EXPECT_EQ(list->GetOwner(), static_cast<ResultListOwner*>(results));
    constexpr uint32_t kTroopsTabList = 0x1382F4A1u;
    auto* rows = results->Layout(1) ? dynamic_cast<UIListObject*>(results->Layout(1)->FindObject(kTroopsTabList))
                                    : nullptr;
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetRowItemCount(), 12);
    const int shown = rows->GetRowCount();
    EXPECT_GT(shown, 1);
    struct Case
    {
        int asked, item;
    };
    for (const Case c : {Case{1, 1}, Case{11, 11}, Case{99, 11}, Case{-4, 0}}) {
        list->ForwardCursorPosition(c.asked);
        // The item under the cursor is the scroll row plus the cursor's row within the view: with
        // 8 rows shown, item 11 could be scroll 4 and cursor 7.
        EXPECT_EQ(rows->GetScrollRow() + rows->GetCursorRow(), c.item) << c.asked;
        EXPECT_LT(rows->GetCursorRow(), shown) << c.asked;
    }
    // The window is deleted while the manager still exists, and taken out of the parent first so
    // that no pointer to it is left there.
    parent.RemoveChild(results);
    delete results;
    DestroyUIPlayerMgr();
}

TEST_F(ResultScreen, WithoutTheCorpsFlagNothingIsWrittenBack)
{
    // The same two presses as in a story, one to open the dialog and one to confirm, but the
    // confirm must leave the corps untouched.
    doc->turn().setStory(false);
    window->Open(0);
    window->HandleInput(Pad(0x4));
    window->HandleInput(Pad(0x4));
    EXPECT_EQ(window->CommitCount(), 0);
    EXPECT_EQ(doc->corps().getCorpsInfo().CountUnits(), 0);
}

} // namespace
