// The number input, the value bar, the clipping window and the phase counter.
#include "app/small_windows.h"
#include "platform/p_pad.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace ov::platform;
using namespace ov::app;

namespace {

// Keeps each child notice as a pair of child id and value, in order of arrival.
struct NoticeParent : GWindow
{
    NoticeParent() : GWindow(1920, 1080, 0, 0) { SetVisible(true); }
    std::vector<std::pair<int, int>> notices;
    void OnChildNotify(int id, int value) override { notices.emplace_back(id, value); }
};

struct InputNumTest : ::testing::Test
{
    NoticeParent parent;
    // Handed to the parent under id 4 in SetUp; the fixture itself never deletes it. That id comes
    // back as the first number of each notice.
    GWinInputNum* input = new GWinInputNum(0, 0, 0, 0);
    int result = -1;
    void SetUp() override
    {
        p_pad_reset();
        parent.SetChild(input, 4);
        input->SetParent(&parent, 4);
        input->OnCreate();
        input->SetResultTarget(&result);
        input->Open(0);
    }
    void TearDown() override { p_pad_reset(); }
    // Plays one frame of pad input. The reset first keeps buttons of an earlier call from counting
    // again. Only ProcessPad runs, so a notice waits until the test calls FrameWork itself.
    void Pad(uint32_t pressed, uint32_t repeat, int16_t axis = 0)
    {
        p_pad_reset();
        PadRecord* pad = p_pad_get_state(0);
        pad->triggered = pressed;
        pad->repeat = repeat;
        pad->axes[0] = axis;
        input->ProcessPad();
    }
};

TEST_F(InputNumTest, StepsLimitsAndTheAxis)
{
    // The first step up ends at 999900 and the second changes nothing, so that is the upper limit.
    input->SetValue(999850);
    Pad(0, 0x400);
    EXPECT_EQ(input->GetValue(), 999900);
    Pad(0, 0x400);
    EXPECT_EQ(input->GetValue(), 999900);

    Pad(0, 0, 3);
    EXPECT_EQ(input->GetValue(), 999900) << "an axis of 3 is no step";
    // A tilt of -8 is past the dead zone and takes 200 off: 999900 becomes 999700.
    Pad(0, 0, -8);
    EXPECT_EQ(input->GetValue(), 999700);

    // In this mode 0x10 moves on through a ring of three steps. Two presses reach the step of 10,
    // so 0x100 then takes 999700 to 999690.
    input->SetStepMode(1);
    Pad(0x10, 0);
    Pad(0x10, 0);
    EXPECT_EQ(input->GetStep(), 10);
    Pad(0, 0x100);
    EXPECT_EQ(input->GetValue(), 999690);
    Pad(0x10, 0);
    EXPECT_EQ(input->GetStepIndex(), 0) << "three presses come round";
    // 0x1 jumps straight to the lowest value and 0x8 to the highest, whatever the step is.
    Pad(0x1, 0);
    EXPECT_EQ(input->GetValue(), 0);
    Pad(0x8, 0);
    EXPECT_EQ(input->GetValue(), 999900);
}

TEST_F(InputNumTest, AcceptAndCancelReportOnTheNextFrame)
{
    // The accept press sends nothing by itself. The following FrameWork sends notice 10, and by
    // then the owner's variable holds 1200.
    input->SetValue(1200);
    Pad(0x4, 0);
    EXPECT_TRUE(parent.notices.empty());
    input->FrameWork(0);
    ASSERT_EQ(parent.notices.size(), 1u);
    EXPECT_EQ(parent.notices[0], std::make_pair(4, 10));
    EXPECT_EQ(result, 1200);

    // The window is opened again for the second round. Cancel sends 11 instead of 10, and the 5
    // entered here never reaches the owner's variable.
    input->Open(0);
    input->SetValue(5);
    Pad(0x2, 0);
    input->FrameWork(0);
    EXPECT_EQ(parent.notices.back(), std::make_pair(4, 11));
    EXPECT_EQ(result, 1200) << "a cancel leaves the owner's value";
}

TEST(ValueBar, ClampRatioAndTheDecadeSegments)
{
    GWinBar bar(400, 20, 0, 0);
    bar.SetMin(0);
    bar.SetMax(10);
    // The value is clamped to the minimum, while the raw one is kept as it was given.
    bar.SetValue(-5);
    EXPECT_EQ(bar.GetValue(), 0);
    EXPECT_EQ(bar.GetLastRawValue(), -5);
    bar.SetValueAndMax(5, 10);
    EXPECT_FLOAT_EQ(bar.GetRatio(), 0.5f);

    bar.SetMin(1);
    bar.SetMax(10000);
    bar.SetDecadeMode(1);
    // From 1 to 10000 there are four decades, so each takes 100 of the bar's 400 pixels and gives
    // its upper end: pixel 150 lies in the second and gives 100. Left of the bar gives the
    // minimum, and the right edge the maximum.
    const std::pair<int, int> cases[] = {{50, 10},     {150, 100}, {250, 1000},
                                         {399, 10000}, {-1, 1},    {400, 10000}};
    for (auto [px, value] : cases) {
        bar.DragTo(px);
        EXPECT_EQ(bar.GetValue(), value) << px;
    }

    GWinBar linear(100, 10, 0, 0);
    linear.SetMax(1000);
    linear.DragTo(25);
    EXPECT_EQ(linear.GetValue(), 250);
    linear.SetStep(100);
    // Pixel 37 of 100 stands for 370, which is cut down to the step below, 300; rounding to the
    // nearest would give 400.
    linear.DragTo(37);
    EXPECT_EQ(linear.GetValue(), 300);
}

TEST(ClippingAndPhase, HitRectAndHalfATurnASecond)
{
    GWinClipping clip(100, 100, 10, 10);
    clip.SetVisible(true);
    // The rectangle is relative to the window, which stands at (10, 10), so it covers 30 to 40 on
    // both axes. Point (15, 15) is inside the window but outside the rectangle.
    clip.SetHitRect(20, 20, 10, 10);
    EXPECT_TRUE(clip.HitTest(35, 35));
    EXPECT_FALSE(clip.HitTest(15, 15));

    GWinBg bg;
    // Thirty steps at 30 add up to pi, so each adds pi / 30. The tolerance allows for the rounding
    // of the float sum.
    for (int i = 0; i < 30; ++i)
        bg.Step(30);
    EXPECT_NEAR(bg.GetPhase(), 3.1415927f, 1e-4f);
    bg.Reset();
    EXPECT_EQ(bg.GetPhase(), 0.0f);
}

} // namespace

#include "app/kit_kinds.h"
#include "app/main_screens.h"
#include "app/prepare_screen.h"
#include "app/screen_flags.h"
#include "app/window_maker.h"
#include "model/campaign_globals.h"
#include "model/script_variables.h"
#include "platform/shell_services.h"

#include <string>

namespace {

TEST(PrepareScreen, NoPadBeforeLoadingThenTheStageWindowLeadsToTactics)
{
    // Registrations are shared by all tests in the program, so they are cleared before and after.
    // The kit's kinds must be in place before OnCreate, which builds the stage window from them.
    GWindowMaker::ResetRegistrations();
    RegisterKitWindowKinds();
    GMainWinPrepare screen(0, 0);
    EXPECT_EQ(screen.ProcessPad(), 0) << "no pad input before the loading screen ends";
    screen.OnCreate();
    int frames = 0, next = -1;
    // Asks for a switch before each frame and gives up after 19 frames, so a screen that never
    // answers fails the check with -1 instead of hanging the test.
    while ((next = screen.TakeSwitchRequest()) == -1 && ++frames < 20)
        screen.FrameWork(0);
    EXPECT_EQ(next, KIND_TACTICS_SCREEN) << "the stand-in stage window answers start";
    EXPECT_EQ(screen.GetState(), 0);
    GWindowMaker::ResetRegistrations();
}

TEST(PrepareScreen, BackingOutReturnsToTheStoryWithNoRankAndNoStage)
{
    GWindowMaker::ResetRegistrations();
    RegisterKitWindowKinds();
    ov::model::ScriptVariableTable& campaign = ov::model::GetGlobalScriptState();
    campaign.Clear();
    // Both variables start at values other than -1, so finding -1 later proves that the screen
    // wrote them.
    campaign.Declare(0, "Rank", 3);
    campaign.Declare(1, "Select_Stage_ID", 12);
    ov::model::NextScenarioName() = "MAP2";
    GMainWinPrepare screen(0, 0);
    screen.OnCreate();
    auto* stage = dynamic_cast<StandinStageDataWindow*>(screen.FindChild(0));
    ASSERT_NE(stage, nullptr);
    // Set before the first frame, so the stage window answers with back rather than start.
    stage->AnswerBackOnce();
    int frames = 0, next = -1;
    while ((next = screen.TakeSwitchRequest()) == -1 && ++frames < 20)
        screen.FrameWork(0);
    EXPECT_EQ(next, KIND_STORY);
    int value = 0;
    EXPECT_TRUE(campaign.GetByName("Rank", &value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(campaign.GetByName("Select_Stage_ID", &value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(ov::model::NextScenarioName().empty());
    EXPECT_EQ(GetScreenFlags().resume, 1) << "the story resumes where it was";
    // The campaign table and the resume flag are global and would otherwise carry over into later
    // tests.
    campaign.Clear();
    GetScreenFlags().resume = 0;
    GWindowMaker::ResetRegistrations();
}

// A scenario whose map the loader refuses: the player is told once in the
// error dialog, the stage data window never opens, and the story goes on
// where it stood, as after backing out.
TEST(PrepareScreen, ARefusedMapIsShownAndTheStoryGoesOnWhereItStood)
{
    GWindowMaker::ResetRegistrations();
    RegisterKitWindowKinds();
    // Static because the hook captures nothing and so cannot reach a local; it is cleared as it
    // would outlive a single run of the test.
    static std::vector<std::string> boxes;
    boxes.clear();
    ov::platform::ShellSetMessageBoxHook([](HWND, const char* text, const char* caption, UINT) {
        boxes.push_back(std::string(caption) + ": " + text);
        return 1;
    });
    ov::model::NextScenarioName() = "NOSUCHMAP.JQM";
    GMainWinPrepare screen(0, 0);
    screen.OnCreate();
    auto* stage = dynamic_cast<StandinStageDataWindow*>(screen.FindChild(0));
    ASSERT_NE(stage, nullptr);
    int frames = 0, next = -1;
    while ((next = screen.TakeSwitchRequest()) == -1 && ++frames < 20)
        screen.FrameWork(0);
    ov::platform::ShellSetMessageBoxHook(nullptr);
    EXPECT_EQ(next, KIND_STORY);
    EXPECT_FALSE(stage->IsVisible()) << "the stage data window never opened";
    // Exactly one box, however many frames the loop ran after the refusal.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ロードエラー: ロードできませんでした。\nマップ NOSUCHMAP.JQM が壊れているか、見つかりません。");
    EXPECT_TRUE(ov::model::NextScenarioName().empty());
    EXPECT_EQ(GetScreenFlags().resume, 1) << "the story resumes where it was";
    GetScreenFlags().resume = 0;
    GWindowMaker::ResetRegistrations();
}

} // namespace

#include "app/main_screens.h"
#include "platform/p_pad.h"

namespace {

TEST(LayoutViewer, NamesWrapBothWaysAndTheColourCycleComesBack)
{
    GMainWinUIDebugPlayer viewer(0, 0);
    viewer.OnCreate();
    // One press per call. The pad state is global, so it is reset before, to drop other buttons,
    // and after, to leave nothing pressed for the next test.
    const auto press = [&](uint32_t mask) {
        p_pad_reset();
        p_pad_get_state(0)->triggered = mask;
        viewer.ProcessPad();
        p_pad_reset();
    };
    press(0x10);
    EXPECT_EQ(viewer.GetIndex(), 0) << "an empty list stays at 0";
    viewer.SetLayoutList({"A.MNU", "B.MNU", "C.MNU"});
    press(0x20);
    EXPECT_EQ(viewer.GetIndex(), 2) << "back from the first is the last";
    press(0x10);
    EXPECT_EQ(viewer.GetIndex(), 0) << "past the last is the first";
    // Choosing another name only marks the layout for reloading; ProcessPad leaves the mark set.
    EXPECT_TRUE(viewer.IsReloadPending());
    for (int i = 0; i < 5; ++i)
        press(0x8);
    EXPECT_EQ(viewer.GetColour(), 0xFF000000u) << "five presses come back to black";
    press(0x1000);
    EXPECT_EQ(viewer.TakeSwitchRequest(), KIND_MAIN_MENU);
}

} // namespace
