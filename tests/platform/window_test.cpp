// The main window's procedure, its latches and screen modes, and the window
// services over SDL it stands on.
#include "platform/main_window.h"

#include "host/window/dialogs.h"
#include "platform/frame_hooks.h"
#include "platform/shell_services.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

using namespace ov::platform;
using namespace ov::host;

namespace {

int g_answer = HOST_IDOK;
int g_boxes = 0;
bool g_moviePlaying = false;
// Counting the boxes lets a test tell a close that was asked about and refused from one that was
// refused without asking.
int MessageBoxStandIn(HWND, const char*, const char*, UINT)
{
    ++g_boxes;
    return g_answer;
}

struct WindowFixture : ::testing::Test
{
    HWND window = nullptr;
    void SetUp() override
    {
        HostWindowUseOpenGL(false); // recording stand-ins: no GL driver in the process
        HostWindowVideoInit();
        HostWindowReset();
        ResetMainWindow();
        ResetShellHooks();
        ShellSetMessageBoxHook(MessageBoxStandIn);
        g_answer = HOST_IDOK;
        g_boxes = 0;
        g_moviePlaying = false;
        ShellSetWindowSize(1280, 720);
        window = CreateMainWindow(nullptr, 1280, 720);
        ASSERT_NE(window, nullptr);
        // Creating the window can queue messages. They are thrown away here because the tests
        // compare exact message lists.
        Drain();
    }
    void TearDown() override
    {
        ShellSetMessageBoxHook(nullptr);
        ResetShellHooks();
        HostWindowReset();
        ResetMainWindow();
    }
    // Runs every queued message through the window procedure; answers the numbers.
    std::vector<UINT> Drain()
    {
        std::vector<UINT> seen;
        MSG m;
        // Runs until the queue is empty, so messages posted by a handler during dispatch are
        // collected too. PeekMessageA also hands out WM_QUIT like any other message, which is why
        // it can appear in the lists.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            seen.push_back(m.message);
            DispatchMessageA(&m);
        }
        return seen;
    }
};

TEST_F(WindowFixture, EscapeAsksToCloseAndOkEndsTheProgram)
{
    shelltest::InjectKey(SDLK_ESCAPE, true);
    std::vector<UINT> seen = Drain();
    // One key press becomes a chain: the key message leads to the close request, and the accepted
    // close ends in the quit message.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_CLOSE, WM_QUIT}));
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST_F(WindowFixture, CloseIsRefusedOnCancelAndWhileAMoviePlays)
{
    g_answer = HOST_IDCANCEL;
    PostMessageA(window, WM_CLOSE, 0, 0);
    // After a cancel the list stops at WM_CLOSE; no WM_QUIT follows.
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_CLOSE});
    EXPECT_EQ(GetMainWindow(), window);

    ShellMovieHooks movie;
    // The hook reads the global when it is called, so the flag can change after the hooks are
    // registered.
    movie.isMoviePlaying = [] { return g_moviePlaying; };
    RegisterMovieHooks(movie);
    g_moviePlaying = true;
    g_answer = HOST_IDOK;
    shelltest::InjectWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Drain();
    // The one box counted here is the cancelled one from above.
    EXPECT_EQ(g_boxes, 1); // not even asked
    EXPECT_EQ(GetMainWindow(), window);

    g_moviePlaying = false; // with no movie playing the close is accepted
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
}

TEST_F(WindowFixture, AltF4DoesNotCloseAndAltEnterToggles)
{
    shelltest::InjectKey(SDLK_F4, true, KMOD_LALT);
    // The list is exact: the key arrives as a system key and no WM_CLOSE comes after it.
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_SYSKEYDOWN});
    EXPECT_EQ(GetMainWindow(), window);
    shelltest::InjectKey(SDLK_F4, false, KMOD_LALT);
    shelltest::InjectKey(SDLK_RETURN, true, KMOD_LALT);
    Drain();
    EXPECT_TRUE(IsFullScreen());
    shelltest::InjectKey(SDLK_RETURN, false, KMOD_LALT);
    // F12 without Alt switches the same mode, so it undoes the Alt+Enter above.
    shelltest::InjectKey(SDLK_F12, true);
    Drain();
    EXPECT_FALSE(IsFullScreen());
}

TEST_F(WindowFixture, MouseLatchesFollowTheLastMessageOfTheFrame)
{
    MainWindowProc(window, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 6));
    MainWindowProc(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_TRUE(IsMouseMessage(WM_RBUTTONDOWN)); // the release does not replace it
    MainWindowProc(window, WM_LBUTTONDOWN, 0, MAKELPARAM(7, 8));
    EXPECT_FALSE(IsMouseMessage(WM_RBUTTONDOWN));
    EXPECT_TRUE(IsMouseMessage(WM_LBUTTONDOWN));
    MainWindowProc(window, WM_MOUSEMOVE, 0, MAKELPARAM(9, 10));
    // The value -1 is no message number but the question whether a drag is going on: here a left
    // press followed by a move.
    EXPECT_TRUE(IsMouseMessage(static_cast<UINT>(-1))); // dragging
    EXPECT_EQ(GET_X_LPARAM(GetPointerPosition()), 9);
    ClearFrameInputLatches();
    EXPECT_FALSE(IsMouseMessage(WM_MOUSEMOVE));

    // The wheel distance is a signed 16-bit value in the high word: -240 & 0xFFFF is 0xFF10,
    // giving 0xFF100000. The shift is done unsigned because the result does not fit a signed int.
    MainWindowProc(window, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint32_t>(-240 & 0xFFFF) << 16), 0);
    ClearFrameInputLatches();
    EXPECT_EQ(GetMouseWheel(), -240); // survives frames until reset
    ResetMouseWheel();
    EXPECT_EQ(GetMouseWheel(), 0);
}

TEST_F(WindowFixture, MaximisingGoesBorderlessAndTogglingBackRestoresThePosition)
{
    // This windowed position is the one that must come back after the borderless spell.
    MainWindowProc(window, WM_MOVE, 0, MAKELPARAM(123, 45));
    EXPECT_EQ(MainWindowProc(window, WM_SIZE, SIZE_MAXIMIZED, 0), 1);
    EXPECT_TRUE(IsFullScreen());
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), MAIN_WINDOW_FULLSCREEN_STYLE);
    RECT r;
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN)); // the whole display
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    MainWindowProc(window, WM_MOVE, 0, MAKELPARAM(0, 0)); // borderless moves are not kept
    ToggleScreenMode(window);
    EXPECT_FALSE(IsFullScreen());
    EXPECT_EQ(GetSavedWindowPosition().x, 123);
    EXPECT_EQ(GetSavedWindowPosition().y, 45);
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 720);
}

TEST_F(WindowFixture, TogglingTheScreenModeKeepsTheWindowInItsPlace)
{
    SDL_Window* sdl = HostWindowSdl(window);
    ASSERT_NE(sdl, nullptr);
    // The player moves the window: the system moves it and reports the move.
    SDL_SetWindowPosition(sdl, 140, 60);
    Drain();
    MainWindowProc(window, WM_MOVE, 0, MAKELPARAM(140, 60));
    int x0 = 0, y0 = 0;
    // The position SDL reports is the reference for the rounds, not the 140, 60 asked for, since a
    // window system may place a window differently.
    SDL_GetWindowPosition(sdl, &x0, &y0);
    // Several rounds are run so that a small shift per toggle would add up and show.
    for (int round = 0; round < 3; ++round) {
        shelltest::InjectKey(SDLK_F12, true);
        shelltest::InjectKey(SDLK_F12, false);
        Drain();
        ASSERT_TRUE(IsFullScreen());
        EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) << "covers the display";
        shelltest::InjectKey(SDLK_F12, true);
        shelltest::InjectKey(SDLK_F12, false);
        Drain();
        ASSERT_FALSE(IsFullScreen());
        // SDL's desktop flag includes the plain full screen bit, so a zero result means neither
        // kind of full screen is left.
        EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP);
        int x = -1, y = -1;
        SDL_GetWindowPosition(sdl, &x, &y);
        EXPECT_EQ(x, x0) << "round " << round;
        EXPECT_EQ(y, y0) << "round " << round;
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
    }
}

TEST_F(WindowFixture, APressReleasedBeforeTheNextReadIsSeenByThatRead)
{
    // Both between two frames: the read after them sees the button down once.
    shelltest::InjectMouseButton(SDL_BUTTON_LEFT, true);
    shelltest::InjectMouseButton(SDL_BUTTON_LEFT, false);
    shelltest::InjectKey(SDLK_SPACE, true);
    shelltest::InjectKey(SDLK_SPACE, false);
    HostPumpEvents();
    BYTE keys[256];
    GetKeyboardState(keys);
    // Bit 0x80 of a key's byte means the key is down.
    EXPECT_EQ(keys[VK_LBUTTON] & 0x80, 0x80);
    EXPECT_EQ(keys[VK_SPACE] & 0x80, 0x80);
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0) << "the key itself is up";
    GetKeyboardState(keys);
    EXPECT_EQ(keys[VK_LBUTTON], 0) << "the next read sees it released";
    EXPECT_EQ(keys[VK_SPACE], 0);
}

TEST_F(WindowFixture, KeyboardStateComesFromInjectedEvents)
{
    shelltest::InjectKey(SDLK_LSHIFT, true);
    shelltest::InjectMouseButton(SDL_BUTTON_MIDDLE, true);
    HostPumpEvents();
    BYTE keys[256];
    GetKeyboardState(keys);
    // The left shift key is reported under the code that does not tell left from right.
    EXPECT_EQ(keys[VK_SHIFT] & 0x80, 0x80);
    EXPECT_EQ(keys[VK_MBUTTON] & 0x80, 0x80);
    POINT p;
    GetCursorPos(&p);
    // GetCursorPos answers in screen coordinates, so the result must be converted before it is
    // compared with a place in the window.
    ScreenToClient(window, &p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 50);
    shelltest::InjectKey(SDLK_LSHIFT, false);
    HostPumpEvents();
    GetKeyboardState(keys);
    EXPECT_EQ(keys[VK_SHIFT], 0);
}

TEST(ShiftJisText, ConvertsBothWays)
{
    std::string utf8 = "既に起動しています";
    std::string sjis = HostUtf8ToSjis(utf8);
    // The first character is the two bytes 8A F9 in Shift-JIS. All nine characters take two bytes,
    // hence 18, against 27 in UTF-8.
    EXPECT_EQ(static_cast<uint8_t>(sjis[0]), 0x8A);
    EXPECT_EQ(sjis.size(), 18u);
    EXPECT_EQ(HostSjisToUtf8(sjis), utf8);
    // The text starts with 0x8A, which UTF-8 allows only as a continuation byte, so the check
    // fails at once.
    EXPECT_FALSE(HostIsValidUtf8(sjis));
    EXPECT_TRUE(HostIsValidUtf8(utf8));
}

} // namespace
