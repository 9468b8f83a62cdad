// The message dialog's states and sounds, its text id and its done event,
// and the button animation list the notices draw their buttons with.
#include "app/warning_window.h"

#include "app/button_anim_list.h"
#include "app/dialog_sound.h"
#include "engine/core/name_hash.h"
#include "model/document_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ov::app;
using namespace ov::core;


namespace {

TEST(WarningWindow, DecideActsOnlyWhileWaitingAndTheDialogClosesTwoFramesLater)
{
    GWindow parent(1920, 1080, 0, 0);
    parent.SetVisible(true);
    auto* warning = new GWinWarning(400, 148, 0, 0);
    parent.SetChild(warning, 50);
    warning->SetParent(&parent, 50);
    warning->OnCreate();
    EXPECT_EQ(warning->x(), (1024 - 400) / 2);
    RecordDialogSounds(true);
    ov::model::zqCEvent ev;
    warning->SetDoneEvent(&ev);
    warning->Show(0, 32, 0);
    EXPECT_EQ(warning->GetMessageNumber(), 32);
    EXPECT_EQ(warning->HandlePressed(0x4), warning->GetId()); // opening: the press is not taken
    for (int i = 0; i < 5; ++i)
        warning->Animate();
    EXPECT_EQ(warning->GetState(), GWinWarning::Opening);
    warning->Animate();
    ASSERT_EQ(warning->GetState(), GWinWarning::Waiting);
    EXPECT_EQ(warning->HandlePressed(0x4), 0);
    EXPECT_EQ(DialogSounds(), (std::vector<int>{3, 2}));
    warning->Animate(); // sound 306 on the next drawn frame
    EXPECT_EQ(DialogSounds().back(), 306);
    EXPECT_TRUE(warning->IsVisible());
    EXPECT_EQ(ev.signalCount(), 0);
    warning->Animate(); // and hidden and closed on the one after
    EXPECT_FALSE(warning->IsVisible());
    EXPECT_EQ(ev.signalCount(), 1);
    RecordDialogSounds(false);
    EXPECT_EQ(GWinWarning::TextIdOf(32), CalcNameHash("ID_DIALOG_33"));
}

// Two senders raise a warning at once: the second takes the dialog over,
// the first is answered then and the second at the close, each once.
TEST(WarningWindow, TwoWarningsRaisedAtOnceAnswerBothWaiters)
{
    GWinWarning warning(400, 148, 0, 0);
    ov::model::zqCEvent first, second;
    std::atomic<int> answered{0};
    auto waiter = [&answered](ov::model::zqCEvent& ev) {
        return std::thread([&answered, &ev] {
            if (ev.wait(10000) == 0)
                ++answered;
        });
    };
    std::thread a = waiter(first), b = waiter(second);
    warning.SetDoneEvent(&first);
    warning.Show(0, 31, 0);
    warning.SetDoneEvent(&second);
    warning.Show(0, 33, 0);
    EXPECT_EQ(first.signalCount(), 1);
    EXPECT_EQ(second.signalCount(), 0);
    warning.SetDoneEvent(&second); // the same event again is still held
    EXPECT_EQ(second.signalCount(), 0);
    for (int i = 0; i < 6; ++i)
        warning.Animate();
    ASSERT_EQ(warning.GetState(), GWinWarning::Waiting);
    EXPECT_EQ(warning.GetMessageNumber(), 33);
    warning.HandlePressed(0x4);
    warning.Animate();
    warning.Animate();
    a.join();
    b.join();
    EXPECT_EQ(answered.load(), 2);
    EXPECT_EQ(first.signalCount(), 1);
    EXPECT_EQ(second.signalCount(), 1);
}

TEST(WarningWindow, SlideStepsInQuarters)
{
    GWinWarning warning(0, 0, 0, 0);
    warning.Show(0, 0, 0);
    std::vector<int> xs, alphas;
    for (int i = 0; i < 6; ++i) {
        warning.Animate();
        xs.push_back(warning.Slide().x);
        alphas.push_back(warning.Slide().alpha);
    }
    EXPECT_EQ(xs, (std::vector<int>{240, 180, 120, 60, 0, 0}));
    EXPECT_EQ(alphas, (std::vector<int>{0, 63, 127, 191, 255, 255}));
}

TEST(ButtonAnimList, CellsFollowTheStateAndAPressFinishesAtOnce)
{
    ButtonAnimList list;
    EXPECT_EQ(list.Add(18, 19, 20), 0);
    EXPECT_EQ(list.Cells(0), (std::array<int, 3>{19, 20, 21}));
    list.SetState(0, ButtonAnimList::APPEARING);
    std::vector<int> firsts;
    for (int i = 0; i < 4; ++i) {
        firsts.push_back(list.Cells(0)[0]);
        list.UpdateAll();
    }
    EXPECT_EQ(firsts, (std::vector<int>{22, 25, 28, 28}));
    EXPECT_EQ(list.FirstPressed(), -1);
    list.SetState(0, ButtonAnimList::PRESSED);
    EXPECT_EQ(list.FirstPressed(), 0);
    EXPECT_TRUE(list.Finished(0));
    list.SetCountdown(0, 4);
    EXPECT_FALSE(list.Finished(0));
    EXPECT_EQ(list.Cells(0), (std::array<int, 3>{25, 26, 27})); // (4 / 3) is odd
    list.UpdateAll();
    EXPECT_EQ(list.Cells(0), (std::array<int, 3>{25, 26, 27}));
    list.UpdateAll();
    EXPECT_EQ(list.Cells(0), (std::array<int, 3>{28, 29, 30}));
    EXPECT_EQ(list.Parts(0), (std::array<int, 3>{18, 19, 20}));
    EXPECT_EQ(list.StateOf(5), -1);
}

} // namespace
