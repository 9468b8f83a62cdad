// The self-animated system menu: it slides in, hides the screen's windows
// (never itself), steps its cursor around six entries, hands entries back to
// its parent, opens its settings window and comes back from it, and on
// cancel waits for the screen's restore before it slides out, signals and
// gives the focus back. Over a real tactical screen it refuses the first
// three entries to a computer side and goes back to the main menu.
#include "info_windows/system_menu_window.h"

#include "app/config_window.h"
#include "app/gdialog.h"
#include "app/screen_flags.h"
#include "app/system_data.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "platform/p_pad.h"

#include "tactics/tac_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::tactics;

namespace {

// Keeps each notification as a pair (child id, value) in order of arrival, so a test can check the
// last one or that none came.
struct MenuParent : GWindow
{
    MenuParent() : GWindow(1920, 1080, 0, 0) {}
    void OnChildNotify(int id, int value) override { notes.emplace_back(id, value); }
    std::vector<std::pair<int, int>> notes;
};

// Stands in for the screen behind the menu and counts the calls made to it. RestoreFinished
// answers from restoreDone rather than from hidden, so a test can hold the menu in its wait after
// a cancel; it starts true, so other tests are not held.
struct FakeOwner : SystemMenuOwner
{
    void HideWindows() override { hidden = true, ++hides; }
    void RestoreWindows() override { hidden = false, ++restores; }
    bool WindowsHidden() const override { return hidden; }
    bool RestoreFinished() const override { return restoreDone; }
    void BeginLoading() override { ++loadingBegun; }
    void EndLoading() override { ++loadingEnded; }
    void ReturnToMainMenu() override { ++returns; }
    bool hidden = false, restoreDone = true;
    int hides = 0, restores = 0, loadingBegun = 0, loadingEnded = 0, returns = 0;
};

constexpr uint32_t kDecide = 0x4, kCancel = 0x2, kUp = 0x800, kDown = 0x200;

struct SystemMenu : ::testing::Test
{
    // The tutorial mode is shared by the whole process, so it is cleared here as well as in
    // TearDown. The menu sits beside a plain window that has the focus, which gives the closing
    // test something to hand the focus back to.
    void SetUp() override
    {
        SetTutorialMode(0);
        parent.SetChild(&other, 1);
        menu = new GWinSystemMenu(640, 480, 0, 0);
        parent.SetChild(menu, 56);
        menu->SetParent(&parent, 56);
        menu->OnCreate();
        menu->SetOwner(&owner);
        parent.SetFocusChild(&other); // attaching gave the menu the focus
    }
    void TearDown() override
    {
        // The plain window is a member declared after parent, so it is destroyed first; it must be
        // out of the parent's children by then.
        parent.RemoveChild(&other);
        SetTutorialMode(0);
    }
    // The bits stand for one ProcessPad call only, so a later call doesn't see the same press
    // again. No frame runs here: a test that needs the cursor's movement finished calls FrameWork
    // itself.
    void Press(uint32_t bits)
    {
        p_pad_get_state(0)->triggered = bits;
        menu->ProcessPad();
        p_pad_get_state(0)->triggered = 0;
    }
    // Frames until the menu reaches the state (0: never within 100).
    int FramesTo(int state)
    {
        for (int n = 1; n <= 100; ++n) {
            // The frame runs before the state is read, so the smallest success is 1 and 0 is left
            // to mean failure.
            menu->FrameWork(0);
            if (menu->GetState() == state)
                return n;
        }
        return 0;
    }
    // State 30 is where the menu takes input. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void OpenToInput(int ownerKind = GWinSystemMenu::kOwnerTactics)
    {
        menu->OpenWithOwner(0, ownerKind);
        ASSERT_GT(FramesTo(30), 0);
    }
    MenuParent parent;
    GWindow other{10, 10, 0, 0};
    GWinSystemMenu* menu = nullptr;
    FakeOwner owner;
};

TEST_F(SystemMenu, SlidesInHidesTheScreenAndStepsItsCursorAroundSixEntries)
{
    EXPECT_FALSE(menu->IsVisible());
    ASSERT_NE(menu->Settings(), nullptr);
    EXPECT_FALSE(menu->Settings()->IsVisible());
    menu->OpenWithOwner(0, GWinSystemMenu::kOwnerTactics);
    EXPECT_EQ(menu->GetState(), 10);
    EXPECT_EQ(parent.GetFocusChild(), menu);
    Press(kDecide); // nothing before the slide-in ends
    EXPECT_EQ(menu->GetChosen(), -1);
    ASSERT_GT(FramesTo(30), 0);
    EXPECT_EQ(owner.hides, 1);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_FALSE(menu->AnyTweenRunning());
    // The highlight's y is entry * 24 + 57, so entry 0 gives 57 and entry 5 below gives 177.
    EXPECT_EQ(menu->TweenAt(GWinSystemMenu::kHighlight).current[1], 57);
    EXPECT_EQ(menu->TweenAt(GWinSystemMenu::kEntry0).current[0], GWinSystemMenu::kCursorEntryX);
    EXPECT_EQ(menu->TweenAt(GWinSystemMenu::kEntry0 + 1).current[0], GWinSystemMenu::kEntryX);

    // Back from entry 0 wraps to entry 5; the highlight follows over two frames.
    Press(kUp);
    EXPECT_EQ(menu->GetCursor(), 5);
    menu->FrameWork(0);
    EXPECT_TRUE(menu->AnyTweenRunning());
    menu->FrameWork(0);
    EXPECT_FALSE(menu->AnyTweenRunning());
    EXPECT_EQ(menu->TweenAt(GWinSystemMenu::kHighlight).current[1], 5 * 24 + 57);
    EXPECT_EQ(menu->TweenAt(GWinSystemMenu::kEntry0 + 5).current[0], GWinSystemMenu::kCursorEntryX);
    EXPECT_EQ(menu->TweenAt(GWinSystemMenu::kEntry0).current[0], GWinSystemMenu::kEntryX);
    Press(kDown);
    EXPECT_EQ(menu->GetCursor(), 0);
}

TEST_F(SystemMenu, EachEntryDoesItsOwnThing)
{
    // The window that entry 4 opens, looked up as the menu's child 2. It starts hidden so that
    // becoming visible can only come from the decide.
    auto* extra = new GWindow(0, 0, 0, 0);
    menu->SetChild(extra, 2);
    extra->SetVisible(false);
    struct Case
    {
        int entry;
        int state;       // the state after the decide
        bool notified;   // the parent hears (menu id, entry)
        bool extraOpens; // child 2 opened
    };
    // Entries 0, 1 and 5 are passed to the parent, 2 leaves the input state for the settings, and
    // 4 opens child 2. Entry 3 shows none of these effects; only GetChosen tells that it was
    // taken.
    const Case cases[] = {{0, 30, true, false}, {1, 30, true, false}, {2, 50, false, false},
                          {3, 30, false, false}, {4, 30, false, true},  {5, 30, true, false}};
    for (const Case& c : cases) {
        OpenToInput();
        // Cleared after the opening, so that what is found later was sent by this case's presses.
        parent.notes.clear();
        extra->SetVisible(false);
        for (int i = 0; i < c.entry; ++i)
            Press(kDown);
        // Two frames let the highlight and the entries finish moving before the decide. The
        // presses above need no frames between them, as the cursor steps at once.
        menu->FrameWork(0);
        menu->FrameWork(0);
        Press(kDecide);
        EXPECT_EQ(menu->GetChosen(), c.entry);
        EXPECT_EQ(menu->GetState(), c.state) << c.entry;
        EXPECT_EQ(!parent.notes.empty(), c.notified) << c.entry;
        if (c.notified) {
            EXPECT_EQ(parent.notes.back(), std::make_pair(56, c.entry));
        }
        EXPECT_EQ(extra->IsVisible(), c.extraOpens) << c.entry;
        EXPECT_EQ(owner.hides, 1) << "the windows hide once";
        menu->Close(0);
        // Puts the fake screen back to its unhidden start, so the next case again expects exactly
        // one hide.
        owner.hidden = false, owner.hides = 0;
    }
}

TEST_F(SystemMenu, TheTutorialRefusesTheFirstTwoEntries)
{
    SetTutorialMode(1);
    OpenToInput();
    // Bit n stands for entry n, so 0x3 covers entries 0 and 1.
    EXPECT_EQ(menu->DisabledEntries(), 0x3u);
    for (int entry : {0, 1}) {
        // A refused entry can still hold the cursor; if the cursor skipped it, this loop would not
        // end.
        while (menu->GetCursor() != entry)
            Press(kDown);
        menu->FrameWork(0);
        menu->FrameWork(0);
        Press(kDecide);
        EXPECT_EQ(menu->GetChosen(), -1) << entry;
    }
    EXPECT_TRUE(parent.notes.empty());
    // Entry 2 is outside the mask, so its decide goes through and shows that the refusals above
    // were not caused by a dead pad.
    Press(kDown);
    menu->FrameWork(0);
    menu->FrameWork(0);
    Press(kDecide);
    EXPECT_EQ(menu->GetChosen(), 2);
}

TEST_F(SystemMenu, TheSettingsWindowOpensAndTheMenuComesBackFromIt)
{
    OpenToInput();
    Press(kDown);
    Press(kDown);
    menu->FrameWork(0);
    menu->FrameWork(0);
    Press(kDecide);
    ASSERT_EQ(menu->GetState(), 50);
    ASSERT_GT(FramesTo(60), 0);
    GWinConfig* config = menu->Settings();
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->IsClosed());
    EXPECT_EQ(menu->GetFocusChild(), config);
    config->CloseWindow();
    // The return from the settings reaches the parent as the menu's own id in place of an entry
    // number, and the menu is in state 70 before another frame runs.
    EXPECT_EQ(parent.notes.back(), std::make_pair(56, 56));
    EXPECT_EQ(menu->GetState(), 70);
    EXPECT_GT(FramesTo(30), 0);
    // The cursor is still on entry 2 after the settings: 2 * 24 + 57 = 105.
    EXPECT_EQ(menu->TweenAt(GWinSystemMenu::kHighlight).current[1], 2 * 24 + 57);
}

TEST_F(SystemMenu, CancelWaitsForTheRestoreThenSlidesOutSignalsAndGivesTheFocusBack)
{
    for (int ownerKind : {GWinSystemMenu::kOwnerTactics, GWinSystemMenu::kOwnerStory}) {
        // A new event for each owner kind, so the signal count expected below is 1 both times.
        ov::model::zqCEvent closed;
        OpenToInput(ownerKind);
        menu->SetCloseEvent(&closed);
        owner.restoreDone = false;
        Press(kCancel);
        // The wait for the restore has its own state for each kind of owner: 90 for the story, 80
        // for the battle.
        const int waiting = ownerKind == GWinSystemMenu::kOwnerStory ? 90 : 80;
        EXPECT_EQ(menu->GetState(), waiting);
        menu->FrameWork(0);
        menu->FrameWork(0);
        EXPECT_EQ(menu->GetState(), waiting);
        owner.restoreDone = true;
        EXPECT_GT(FramesTo(0), 0);
        EXPECT_EQ(owner.loadingEnded, 1);
        EXPECT_FALSE(owner.hidden);
        EXPECT_FALSE(menu->IsVisible());
        EXPECT_EQ(closed.signalCount(), 1);
        EXPECT_EQ(parent.GetFocusChild(), &other);
        // Assigned in place, so the pointer the menu holds stays good while the counters go back
        // to zero.
        owner = FakeOwner{};
    }
}

TEST_F(SystemMenu, ResetReadsTheSystemDataThenSendsTheScreenToTheMainMenu)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    const std::filesystem::path saves =
        std::filesystem::temp_directory_path() / ("sysmenu-" + std::to_string(getpid()));
    std::filesystem::create_directories(saves);
    setenv("OSTREVAN_SAVE_DIR", saves.c_str(), 1);
    menu->Reset();
    EXPECT_EQ(menu->GetState(), 100);
    // The sleep gives the reading real time to finish, at least two seconds over all passes.
    // FramesTo would give up after 100 frames with no pause.
    for (int i = 0; i < 2000 && menu->GetState() != 0; ++i) {
        menu->FrameWork(0); // runs while the menu is hidden
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(menu->GetState(), 0);
    EXPECT_EQ(owner.returns, 1);
    // The environment belongs to the whole process, so later tests would otherwise still be
    // pointed at the directory removed below.
    unsetenv("OSTREVAN_SAVE_DIR");
    std::filesystem::remove_all(saves);
}

// Over the tactical screen itself (the menu's default owner).
struct SystemMenuOverBattle : tactest::TacScreenFixture
{
};

TEST_F(SystemMenuOverBattle, HidesTheScreensWindowsButNotItselfAndBringsThemBack)
{
    auto* menu = new GWinSystemMenu(640, 480, 0, 0);
    screen->SetChild(menu, 56);
    menu->SetParent(screen.get(), 56);
    menu->OnCreate();
    AWindow* map = screen->FindChild(0);
    ASSERT_NE(map, nullptr);
    // Shown first, so that finding it hidden later proves the menu hid it.
    map->SetVisible(true);
    auto& sides = ov::model::GetGameDocument()->sides();
    const int side = screen->GetCurrentSide();
    const uint8_t was = sides.getSide(side).inPlay;
    // Set before the opening, because the refused entries are checked straight after it. The
    // expected 0x7 is bits 0 to 2, the first three entries.
    sides.getSide(side).inPlay = 2; // the side on the move is the computer's
    menu->OpenWithOwner(0, GWinSystemMenu::kOwnerTactics);
    EXPECT_EQ(menu->DisabledEntries(), 0x7u);
    // Put back before the ASSERT below can end the test and leave the shared document changed.
    sides.getSide(side).inPlay = was;
    for (int n = 0; n < 100 && menu->GetState() != 30; ++n)
        menu->FrameWork(0);
    ASSERT_EQ(menu->GetState(), 30);
    EXPECT_TRUE(screen->ChildrenHidden());
    EXPECT_FALSE(map->IsVisible());
    EXPECT_TRUE(menu->IsVisible());
    p_pad_get_state(0)->triggered = kCancel;
    menu->ProcessPad();
    p_pad_get_state(0)->triggered = 0;
    for (int n = 0; n < 100 && menu->GetState() != 0; ++n)
        menu->FrameWork(0);
    EXPECT_FALSE(screen->ChildrenHidden());
    EXPECT_TRUE(map->IsVisible());
    EXPECT_FALSE(menu->IsVisible());
    // Taken off the screen before the delete, so the screen isn't left holding a pointer to a
    // destroyed window.
    screen->RemoveChild(menu);
    delete menu;
}

// The save entry over the battle asks "save?" (child 41) first; only a yes
// to the menu's own question takes the battle to the save screen. The same
// dialog asked for the engine answers the engine alone.
struct SaveQuestionOverBattle : tactest::TacScreenFixture
{
    // Registered before the screen makes its children, so that child 41 is a real GDialog and the
    // cast in the test succeeds.
    void BeforeScreen() override
    {
        SetTacticsChildCreator(41, [](int) -> GWindow* { return new GDialog(0, -1, -1); });
    }
};

TEST_F(SaveQuestionOverBattle, TheSaveEntryAsksFirstAndOnlyItsYesSaves)
{
    auto* menu = new GWinSystemMenu(640, 480, 0, 0);
    screen->SetChild(menu, 56);
    menu->SetParent(screen.get(), 56);
    menu->OnCreate();
    auto* question = dynamic_cast<GDialog*>(screen->FindChild(41));
    ASSERT_NE(question, nullptr);
    // An answer of 0 is a yes. The menu has asked nothing yet, so no push request may follow; -1
    // means there is none.
    screen->OnChildNotify(41, 0); // a yes to the engine's question
    EXPECT_EQ(screen->TakePushRequest(), -1);

    menu->OpenWithOwner(0, GWinSystemMenu::kOwnerTactics);
    for (int n = 0; n < 100 && menu->GetState() != 30; ++n)
        menu->FrameWork(0);
    ASSERT_EQ(menu->GetState(), 30);
    ASSERT_EQ(menu->GetCursor(), 0);
    // Emptied so that a name found at the end must have been written by the save.
    GetSystemDataRecord().SetSideName("");
    // The no comes first: it must leave no request and still let the same entry ask again. The yes
    // then yields request 3.
    for (const int answer : {1, 0}) {
        p_pad_get_state(0)->triggered = kDecide;
        menu->ProcessPad();
        p_pad_get_state(0)->triggered = 0;
        EXPECT_TRUE(question->IsVisible()) << answer;
        EXPECT_EQ(question->GetQuestion(), 8) << answer;
        screen->OnChildNotify(41, answer); // as the dialog reports its answer
        EXPECT_EQ(screen->TakePushRequest(), answer == 0 ? 3 : -1) << answer;
        // The answer went straight to the screen, not through the dialog, so the dialog is hidden
        // by hand; the next round's visibility check then proves a new opening.
        question->SetVisible(false);
    }
    EXPECT_FALSE(GetSystemDataRecord().SideName().empty()) << "the save names the side on the move";
    // The earlier yes used up the menu's question, so another yes counts as the engine's and asks
    // for no save.
    screen->OnChildNotify(41, 0); // asked once, answered once
    EXPECT_EQ(screen->TakePushRequest(), -1);
    screen->RemoveChild(menu);
    delete menu;
}

} // namespace
