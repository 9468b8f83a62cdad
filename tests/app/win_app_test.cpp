// The application object: the message pump before and after InitInstance, the
// window mode from the options, and which messages reach the current screen.
#include "app/awindow.h"
#include "app/document_link.h"
#include "app/main_window_base.h"
#include "app/mode_control.h"
#include "app/win_app.h"
#include "app/window_maker.h"
#include "system/p_message.h"

#include "app_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ov::system;
using namespace ov::app;

namespace {

// What the engine window and the screen were given, in order of arrival. They are globals because
// the application creates the screen itself through a plain function, leaving the test no object
// to ask.
std::vector<uint32_t> g_engineSeen, g_screenSeen;

class ListeningScreen : public GMainWindowBase
{
public:
    ListeningScreen(int w, int h) : GMainWindowBase(w, h) {}
    // Records the message and returns 0. Whatever the engine window has answered itself must not
    // turn up in this list.
    int OnMessage(int, uint32_t message, uintptr_t, intptr_t) override
    {
        g_screenSeen.push_back(message);
        return 0;
    }
};

// Gives each test an empty message queue, empty lists and default options. The state is
// process-wide, so it is set up before a test and put back after it.
struct AppObject : ::testing::Test
{
    apptest::CountingBackend backend;
    void SetUp() override
    {
        p_message_reset();
        p_message_init();
        ClearWindowNodePool();
        g_engineSeen.clear();
        g_screenSeen.clear();
        DeleteGameSingletons(); // an earlier suite's screens may have made them
        auto* engine = new apptest::EngineWindow; // owned by the application from here on
        engine->seen = &g_engineSeen;
        // Message 1001 is the one that the engine window answers itself; others go on to the
        // screen, if there is one.
        engine->answered = 1001;
        SetAppMainWin(engine);
        GWindowMaker::Register(
            1, [](int, int w, int h, int, int) -> GWindow* { return new ListeningScreen(w, h); });
        *GetGameOptions() = GameOptions{};
    }
    void TearDown() override
    {
        GWindowMaker::ResetRegistrations();
        *GetGameOptions() = GameOptions{};
        p_message_reset();
    }
};

TEST_F(AppObject, BeforeInitInstanceTheFramePumpsMessagesUpToAQuitAndDrawsNothing)
{
    AGMain app(&backend);
    ASSERT_TRUE(app.CreateAppWindow(0, 0, 0, 0, 0, 0));
    const int w = app.GetWindow();
    p_post_message(w, 1000, 0, 0);
    p_post_message(w, APP_WM_QUIT, 7, 0);
    p_post_message(w, 1002, 0, 0);
    // RunFrame returns the quit message's first parameter, 7, and stops pumping there, so 1002
    // stays in the queue.
    EXPECT_EQ(app.RunFrame(), 7);
    EXPECT_EQ(g_engineSeen, (std::vector<uint32_t>{1000}));
    EXPECT_EQ(app.RunFrame(), 0) << "the message behind the quit waited for the next frame";
    EXPECT_EQ(g_engineSeen, (std::vector<uint32_t>{1000, 1002}));
    EXPECT_EQ(backend.scenes, 0);
}

TEST_F(AppObject, InitInstanceEntersModeZeroAndMessagesReachTheScreenUnlessTheEngineAnswers)
{
    // The mode is set before InitInstance, which takes it from the options.
    GetGameOptions()->windowMode = 0;
    AGMain app(&backend);
    ASSERT_TRUE(app.InitInstance(0, 0, 0));
    EXPECT_FALSE(app.IsWindowed());
    EXPECT_FALSE(app.SoftEmulation()) << "the ini answers 0 here";
    ASSERT_NE(app.GetModeControl(), nullptr);
    EXPECT_EQ(app.GetModeControl()->GetCurrentIndex(), 0);
    EXPECT_EQ(GetModeControl(), app.GetModeControl());
    EXPECT_EQ(GetGDraw(), app.GetDraw());

    const int w = app.GetWindow();
    p_post_message(w, 1000, 0, 0);
    p_post_message(w, 1001, 0, 0);
    EXPECT_EQ(app.RunFrame(), 0);
    EXPECT_EQ(g_engineSeen, (std::vector<uint32_t>{1000, 1001}));
    EXPECT_EQ(g_screenSeen, (std::vector<uint32_t>{1000})) << "1001 was answered by the engine window";
    // With a screen in place, one frame pumps both messages and then draws once.
    EXPECT_EQ(backend.scenes, 1);

    GetGameOptions()->windowMode = 1;
    // A new application object picks up the changed option in its own InitInstance.
    AGMain windowed(&backend);
    windowed.InitInstance(0, 0, 0);
    EXPECT_TRUE(windowed.IsWindowed());
}

} // namespace
