// Mode changes: push, pop, reset, the order of Enter, Resume and Exit, screens'
// requests through GMode, and the refusals (no screen, a 65th suspended mode).
#include "app/app_log.h"
#include "app/awindow.h"
#include "app/main_window_base.h"
#include "app/mode_control.h"
#include "app/window_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ov::app;


namespace {

// Modes append here in call order. The tests clear it between steps, so each comparison covers
// just the calls made since the last clear.
std::vector<std::string> g_calls;

// Logs its callbacks with its own number, so one list shows both which mode was called and when.
// Init and Enter return true, so a refusal in these tests comes from the control and not from the
// mode.
class CountingMode : public AModeBase
{
public:
    explicit CountingMode(int n) : n_(n) {}
    bool Init() override { return g_calls.push_back("Init " + std::to_string(n_)), true; }
    void Draw(uint32_t) override {}
    void DrawSecondPass(uint32_t) override {}
    bool Update(uint32_t, uint32_t) override { return true; }
    bool Enter() override { return g_calls.push_back("Enter " + std::to_string(n_)), true; }
    void Resume() override { g_calls.push_back("Resume " + std::to_string(n_)); }
    void Exit() override { g_calls.push_back("Exit " + std::to_string(n_)); }
    // Returning the number shows which mode a message reached: with mode 2 current, the control's
    // OnMessage gives 2.
    int OnMessage(int, uint32_t, uintptr_t, intptr_t) override { return n_; }

private:
    int n_;
};

struct Modes : ::testing::Test
{
    AModeControl control;
    void SetUp() override
    {
        g_calls.clear();
        for (int i = 0; i < 4; ++i)
            control.RegisterMode(i, new CountingMode(i));
        // Drops whatever registration logged, so a test starts with an empty list.
        g_calls.clear();
    }
};

TEST_F(Modes, PushPopAndResetCallTheModesInOrder)
{
    // SetUp has already filled slot 1, so this registration is refused. A refused mode stays with
    // the caller, which is why a unique_ptr holds it here.
    auto extra = std::make_unique<CountingMode>(9);
    EXPECT_FALSE(control.RegisterMode(1, extra.get()));
    EXPECT_TRUE(g_calls.empty()) << "a refused mode is not initialised";
    EXPECT_TRUE(control.Update(0, 34)) << "no current mode";
    ASSERT_TRUE(control.ChangeMode(0));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Enter 0", "Resume 0"}));

    g_calls.clear();
    // A request is only noted here; the next Update carries it out. That is why an Update follows
    // each request before the calls are checked.
    ASSERT_TRUE(control.RequestMode(2)); // push: 0 suspended
    control.Update(0, 34);
    ASSERT_TRUE(control.RequestMode(3)); // push: 0, 2 suspended
    control.Update(0, 34);
    EXPECT_EQ(control.GetStackCount(), 2);
    // The pop ends mode 3 with Exit, and mode 2, the last one suspended, gets Resume alone. Mode 0
    // stays on the stack.
    ASSERT_TRUE(control.RequestPopMode()); // back to 2 without Enter
    control.Update(0, 34);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"Enter 2", "Resume 2", "Enter 3", "Resume 3", "Exit 3", "Resume 2"}));
    EXPECT_EQ(control.GetCurrentIndex(), 2);
    EXPECT_EQ(control.OnMessage(0, 1, 0, 0), 2);

    g_calls.clear();
    control.RequestMode(3);
    control.Update(0, 34); // 0, 2 suspended, 3 current
    g_calls.clear();
    // A reset ends the current mode first, then the suspended ones from the bottom of the stack up
    // (0, then 2), and only then enters the new mode.
    ASSERT_TRUE(control.RequestModeReset(1));
    control.Update(0, 34);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Exit 3", "Exit 0", "Exit 2", "Enter 1", "Resume 1"}));
    EXPECT_EQ(control.GetStackCount(), 0);
    // Three different refusals: nothing is suspended to pop, 64 lies past the last slot, and 10 is
    // a valid slot with no mode registered in it.
    EXPECT_FALSE(control.RequestPopMode());
    EXPECT_FALSE(control.RequestMode(64));
    EXPECT_FALSE(control.RequestMode(10));
}

TEST_F(Modes, ASixtyFifthSuspendedModeIsRefused)
{
    control.ChangeMode(0);
    // The targets run 1, 2, 3, 1 and so on, so no change asks for the mode that is already
    // current. Each one suspends the mode before it, and the same mode may lie on the stack many
    // times.
    for (int i = 0; i < MODE_SLOTS; ++i)
        ASSERT_TRUE(control.ChangeMode(1 + i % 3)) << i;
    EXPECT_EQ(control.GetStackCount(), MODE_SLOTS);
    const int current = control.GetCurrentIndex();
    // With the stack full, the refusal shows in Update's result, and both the stack and the
    // current mode stay as they were.
    control.RequestMode(0);
    EXPECT_FALSE(control.Update(0, 34));
    EXPECT_EQ(control.GetStackCount(), MODE_SLOTS);
    EXPECT_EQ(control.GetCurrentIndex(), current);
}

// A screen whose frame sets the requests the test asks for.
struct Requests
{
    // -1 means no request. Both numbers are window kinds, not mode indices.
    int sw = -1, push = -1;
    bool finish = false;
};
// The screens are built by the window maker, so a test leaves its request here for whichever
// screen runs its frame next.
Requests g_next;
std::vector<int> g_resumed;

class RequestingScreen : public GMainWindowBase
{
public:
    RequestingScreen(int w, int h) : GMainWindowBase(w, h) {}
    void FrameWork(uint32_t) override
    {
        if (g_next.sw != -1)
            RequestSwitch(g_next.sw);
        if (g_next.push != -1)
            RequestPush(g_next.push);
        if (g_next.finish)
            Finish();
        // Without this the screen entered by the change would repeat the request in its own first
        // frame.
        g_next = Requests{};
    }
    void OnResume() override { g_resumed.push_back(GetWindowKind()); }
};

struct ScreenModes : ::testing::Test
{
    AModeControl control;
    std::vector<std::string> lines;
    // The log sink captures nothing, so it finds the running fixture through this pointer, which
    // has to be set before the sink is installed.
    static ScreenModes* self;
    void SetUp() override
    {
        ClearWindowNodePool();
        self = this;
        SetAppLogSink([](const std::string& l) { self->lines.push_back(l); });
        for (int kind : {1, 2, 3, 4, 9})
            GWindowMaker::Register(
                kind, [](int, int w, int h, int, int) -> GWindow* { return new RequestingScreen(w, h); });
        // Mode i shows window kind i + 1: the story, kind 9, is mode 8, and a push of kind 3 leads
        // to mode 2.
        for (int i = 0; i < 25; ++i)
            control.RegisterMode(i, new GMode(i + 1));
        SetModeControl(&control);
        g_next = Requests{};
        g_resumed.clear();
    }
    // Undoes the global links to this fixture, since its control and its list of lines are gone
    // after the test.
    void TearDown() override
    {
        SetModeControl(nullptr);
        SetAppLogSink(nullptr);
        GWindowMaker::ResetRegistrations();
    }
    // The tests run two frames per request: the screen asks during the first, and the change is in
    // place after the second.
    void Frame() { control.Update(0, 34); }
};
ScreenModes* ScreenModes::self = nullptr;

TEST_F(ScreenModes, ScreensRequestsChangeModesAndEachChangeIsLogged)
{
    ASSERT_TRUE(control.ChangeMode(8)); // the story screen
    auto* story = static_cast<GMode*>(control.GetMode(8))->GetScreen();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->GetWindowKind(), 9);

    g_next.push = 3; // save screen over the story
    Frame();
    Frame();
    EXPECT_EQ(control.GetCurrentIndex(), 2);
    EXPECT_EQ(static_cast<GMode*>(control.GetMode(8))->GetScreen(), story) << "suspended, not deleted";

    g_next.finish = true; // back to the story, resumed without Enter
    Frame();
    Frame();
    EXPECT_EQ(control.GetCurrentIndex(), 8);
    EXPECT_EQ(static_cast<GMode*>(control.GetMode(8))->GetScreen(), story);
    // Unlike the suspended story, a finished screen is not kept by its mode.
    EXPECT_EQ(static_cast<GMode*>(control.GetMode(2))->GetScreen(), nullptr);
    EXPECT_EQ(g_resumed, (std::vector<int>{9, 3, 9}));

    g_next.sw = 4; // a switch wins over a push of the same frame; both are cleared
    g_next.push = 2;
    Frame();
    Frame();
    EXPECT_EQ(control.GetCurrentIndex(), 3);
    EXPECT_EQ(control.GetStackCount(), 0);

    g_next.finish = true; // nothing suspended: back to the main menu
    Frame();
    Frame();
    EXPECT_EQ(control.GetCurrentIndex(), 1);

    EXPECT_NE(std::find(lines.begin(), lines.end(), "mode 8 -> 2 (window kind 3)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "mode 3 -> 1 (window kind 2)"), lines.end());
}

TEST_F(ScreenModes, AModeWhoseKindMakesNoScreenIsNotEntered)
{
    ASSERT_TRUE(control.ChangeMode(1));
    // A refused change leaves mode 1 current and suspends nothing. Making some window is not
    // enough, since the mode needs a screen.
    for (int mode : {4, 13, 14, 24}) { // kinds 5 and 14 make nothing, 15 a plain window, 25 a window
        EXPECT_FALSE(control.ChangeMode(mode)) << mode;
        EXPECT_EQ(control.GetCurrentIndex(), 1);
        EXPECT_EQ(control.GetStackCount(), 0);
    }
    control.RequestMode(14);
    EXPECT_FALSE(control.Update(0, 34));
    EXPECT_EQ(control.GetCurrentIndex(), 1);
    control.Update(0, 34);
    EXPECT_NE(static_cast<GMode*>(control.GetMode(1))->GetScreen(), nullptr) << "the current mode runs on";
}

} // namespace
