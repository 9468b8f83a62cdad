// The end of a game on the battle screen's side: the game-over question
// leads through the mode control to the game-over screen, whose window takes
// the next screen from its notice; and the questions the engine's threads
// ask (the save question of message 1166, the questions of 1167) open, and
// answer their asker, the save question only once the game is saved.
#include "app/main_screens.h"
#include "app/mode_control.h"
#include "app/system_data_service.h"
#include "app/window_maker.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/corps_state.h"
#include "model/document_event.h"
#include "model/game_messages.h"
#include "platform/p_pad.h"
#include "platform/p_savedata.h"
#include "rules/framework/engine_window.h"
#include "rules/framework/zq_framework.h"
#include "tactical_windows/game_over_screen.h"
#include "tactical_windows/question_dialogs.h"
#include "tactical_windows/scenario_end.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/tac_end_ports.h"

#include "platform/shell_fixture.h"
#include "tactics/tac_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace ov::app;
using namespace ov::platform;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

// Clears the pad before setting the bits, so they are the only trigger the next poll sees. Nothing
// here takes the press back, so callers reset the pad themselves once it has been used.
void Press(uint32_t bits)
{
    p_pad_reset();
    p_pad_get_state(0)->triggered = bits;
}

// Runs the battle screen with the command menu kinds, the save hooks and the UI player manager in
// place. TearDown undoes these and the global state the tests touch, so that one test cannot
// colour the next.
struct GameOver : tactest::TacScreenFixture
{
    shelltest::TempProgramDir dir;
    void BeforeScreen() override
    {
        RegisterCommandMenuKinds();
        RegisterSystemSaveHooks();
        ov::ui::CreateUIPlayerMgr(); // the notice's and the questions' layouts
    }
    void TearDown() override
    {
        p_pad_reset();
        // The flag is global and outlives the screen; left set, it would be seen by the next test
        // that creates a game-over screen.
        SetGameOverFlag(false);
        tactest::TacScreenFixture::TearDown();
        // Registering null withdraws these creators, after the base TearDown has finished with the
        // screen that could still ask for them.
        for (int kind : {19, 39, 86, 130})
            GWindowMaker::Register(kind, nullptr);
        // Comes last, mirroring BeforeScreen, where the manager is created before the screen.
        ov::ui::DestroyUIPlayerMgr();
    }
    // Runs what the screen's message emulation has queued for it.
    void Pump()
    {
        ov::system::PMessage m{};
        // The final 1 takes each message off the queue, as in the Win32 call of the same shape;
        // otherwise the loop would meet the same message forever. Messages posted during a
        // dispatch are handled in the same run.
        while (ov::system::p_peek_message(&m, window, 0, 0, 1))
            ov::system::p_dispatch_message(&m);
    }
    // A question's slide in, the answer, and its slide out.
    static void Answer(GDialog& question, uint32_t button)
    {
        // Both animation loops are bounded, so a dialog that never arrives or never leaves fails
        // the assertion after it instead of hanging the run.
        for (int f = 0; f < 8 && question.GetState() != GDialog::Waiting; ++f)
            question.Animate();
        ASSERT_EQ(question.GetState(), GDialog::Waiting);
        Press(button);
        // The press goes straight to this dialog without a screen frame, and is cleared before the
        // slide out so that nothing else can react to it.
        question.ProcessPad();
        p_pad_reset();
        for (int f = 0; f < 40 && question.IsVisible(); ++f)
            question.Animate();
        ASSERT_FALSE(question.IsVisible());
    }
};

TEST_F(GameOver, TheGameOverQuestionLeadsToTheGameOverScreenWhichTakesTheNextScreenFromItsWindow)
{
    ov::model::GetGameDocument()->corps().setCorpsSlot(0);
    // Stands in for question child 36 reporting answer 1. One notification has three results: the
    // value kept by the screen, a switch request and the global flag, which the new screen reads
    // later.
    screen->OnChildNotify(36, 1);
    EXPECT_EQ(screen->GameOverValue(), 1);
    EXPECT_EQ(screen->TakeSwitchRequest(), KIND_TACTICS_RESULT);
    EXPECT_TRUE(IsGameOverFlagSet());

    // The mode control enters the screen the way the battle's switch asks for it.
    AModeControl modes;
    // Restores the former mode control on every way out, including a failed assertion. It is
    // declared after modes and so destroyed before it, which means the global pointer does not
    // outlive the object it points to.
    struct Published
    {
        AModeControl* before = GetModeControl();
        ~Published() { SetModeControl(before); }
    } published;
    SetModeControl(&modes);
    // A mode sits at its kind minus one, while the GMode itself is given the plain kind. Mixing
    // the two up would enter the neighbouring mode.
    modes.RegisterMode(KIND_TACTICS_RESULT - 1, new GMode(KIND_TACTICS_RESULT));
    modes.RegisterMode(KIND_MAIN_MENU - 1, new GMode(KIND_MAIN_MENU));
    ASSERT_TRUE(modes.ChangeMode(KIND_TACTICS_RESULT - 1));
    ASSERT_EQ(modes.GetCurrentIndex(), KIND_TACTICS_RESULT - 1);
    auto* over = dynamic_cast<GMainWinTacticsResult*>(static_cast<GMode*>(modes.GetCurrentMode())->GetScreen());
    ASSERT_NE(over, nullptr);
    GWinResultBase* window = over->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(over->FindChild(0), window);
    EXPECT_NE(dynamic_cast<GWinResultGameOver*>(window), nullptr);
    EXPECT_EQ(window->GetUserValue(), KIND_RESULT_GAME_OVER);
    EXPECT_TRUE(window->IsVisible());
    auto* notice = dynamic_cast<GWinGameOverNotice*>(window->FindChild(0));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsVisible());
    ASSERT_NE(notice->Layout(), nullptr);

    // Frames without a press keep the screen.
    for (int f = 0; f < 5; ++f)
        modes.Update(0, 0);
    EXPECT_EQ(modes.GetCurrentIndex(), KIND_TACTICS_RESULT - 1);
    EXPECT_FALSE(window->HasNextCode());

    // A click on the notice: the window takes the code, the screen switches to it.
    Press(0x4);
    // This one frame carries the click from the notice to the window and on to the screen, which
    // also drops the flag. The mode index is checked only after a second, pressless Update.
    modes.Update(0, 0);
    p_pad_reset();
    EXPECT_TRUE(notice->Decided());
    EXPECT_TRUE(window->CodeTaken());
    EXPECT_FALSE(IsGameOverFlagSet()) << "the flag goes once the screen has handed over";
    modes.Update(0, 0);
    EXPECT_EQ(modes.GetCurrentIndex(), KIND_MAIN_MENU - 1);
}

TEST_F(GameOver, WithoutTheGameOverFlagTheScreenShowsNothingAndGoesToTheTitle)
{
    SetGameOverFlag(false);
    std::unique_ptr<GWindow> made(GWindowMaker::Create(KIND_TACTICS_RESULT, 0, 0, 0, 0, nullptr, -1));
    auto* over = dynamic_cast<GMainWinTacticsResult*>(made.get());
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->Window(), nullptr);
    // The first frame requests the title and taking the request clears it; the second frame must
    // not raise it again, hence the -1.
    over->FrameWork(0);
    EXPECT_EQ(over->TakeSwitchRequest(), KIND_MAIN_MENU);
    over->FrameWork(0);
    EXPECT_EQ(over->TakeSwitchRequest(), -1) << "asked once";
}

TEST_F(GameOver, TheEnginesSaveQuestionSavesTheGameOnYesBeforeItAnswers)
{
    auto* question = Child<TacSaveQuestion>(41);
    ASSERT_NE(question, nullptr);
    // Points the engine at the test's window, so its post lands in the queue that Pump drains, and
    // puts the old handle back on leaving the test.
    struct AppWindow
    {
        int before = ov::rules::App.appWindow;
        ~AppWindow() { ov::rules::App.appWindow = before; }
    } appWindow;
    ov::rules::App.appWindow = window;
    ov::rules::KVORMainWindow engine;
    // Slot 2 must agree with the number formatted below: the test looks for GAMEDATA02.SAV in the
    // temporary directory.
    p_savedata_set_slot(2);
    char file[32];
    std::snprintf(file, sizeof file, "GAMEDATA%02d.SAV", 2);
    struct Case
    {
        const char* what;
        uint32_t button;
        int answer;
        bool saved;
    };
    // The order matters: "no" runs first, while the file does not exist yet. After "yes" it would
    // be there, and the check that nothing was saved would fail.
    for (const Case& c : {Case{"no", 0x2, 1, false}, Case{"yes", 0x4, 0, true}}) {
        SCOPED_TRACE(c.what);
        ov::model::zqCEvent asked;
        // Neither answer is -1, so a 0 or 1 read at the end must have been written by the
        // question.
        asked.setAnswer(-1);
        // Posts from a second thread, as the engine does. The join comes before Pump, so the call
        // has to return without waiting for the player's answer, or the test would stop here.
        std::thread([&] { engine.postSaveQuestion(&asked); }).join();
        Pump();
        ASSERT_TRUE(question->IsVisible()) << "1166 opens question 41";
        EXPECT_EQ(question->GetQuestion(), 8);
        Answer(*question, c.button);
        if (c.saved) {
            // wait(0) only polls: 258 is the Win32 timeout value, meaning not yet signalled, and 0
            // means signalled.
            EXPECT_EQ(asked.wait(0), 258) << "the asker waits while the game is saved";
            EXPECT_TRUE(question->SavePending());
            ASSERT_EQ(screen->TakePushRequest(), KIND_SAVE);
            // The mode control's part: the save screen over the battle, then back.
            GMainWinSave save(0, 0);
            save.OnCreate();
            // Gives the save up to 20000 frames with a pause of at least 1 ms each, then goes on,
            // so a stuck save shows up in the checks below.
            for (int f = 0; f < 20000 && !save.TakeFinished(); ++f) {
                save.FrameWork(0);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The battle screen needs a frame after the save screen has finished; the asker's
            // event is expected to be signalled only after it.
            screen->FrameWork(0);
        } else {
            // On "no" there is no save to wait for: the answer must be there without another
            // screen frame.
            EXPECT_EQ(screen->TakePushRequest(), -1);
        }
        ASSERT_EQ(asked.wait(0), 0) << "answered";
        EXPECT_EQ(asked.answer(), c.answer);
        EXPECT_EQ(std::filesystem::exists(dir.Save(file)), c.saved);
    }
}

TEST_F(GameOver, TheMapThreadsQuestionsOpenAndAnswerTheirAsker)
{
    struct Case
    {
        int question, child;
        uint32_t button;
        int answer;
    };
    // Each question number has its own child window. Decide (0x4) answers 0 and cancel (0x2)
    // answers 1, as for the save question.
    for (const Case& c : {Case{14, 42, 0x4, 0}, Case{16, 39, 0x2, 1}, Case{13, 40, 0x4, 0}}) {
        SCOPED_TRACE(c.question);
        auto* dialog = Child<TacQuestionDialog>(c.child);
        ASSERT_NE(dialog, nullptr);
        ov::model::zqCEvent asked;
        asked.setAnswer(1);
        // The message carries the event's address, not a copy, so the event must live until the
        // dialog has answered; here that happens before the loop body ends.
        ov::system::p_post_message(window, ov::REQ_DIALOG, WPARAM(c.question), LPARAM(uintptr_t(&asked)));
        Pump();
        ASSERT_TRUE(dialog->IsVisible());
        EXPECT_EQ(asked.wait(0), 258) << "the question waits for the player";
        Answer(*dialog, c.button);
        ASSERT_EQ(asked.wait(0), 0);
        EXPECT_EQ(asked.answer(), c.answer);
    }
}

} // namespace
