// The main window and its window procedure.
#include "platform/main_window.h"

#include "host/window/dialogs.h"
#include "platform/frame_hooks.h"
#include "platform/shell_services.h"

#include <atomic>

using namespace ov::host;

namespace ov::platform {

namespace {

const char kClassName[] = "SampleClass";
const char kCaption[] = "Ostrevan";
// The close confirmation, in the game's own words.
const char kQuitText[] = "ゲームを終了しますか？";
const char kQuitCaption[] = "終了確認";

// Destroying the window leaves this handle set, so CreateMainWindow and GetMainWindow check it
// with IsWindow before relying on it.
HWND g_window = nullptr;
HICON g_icon = nullptr;
bool g_fullScreen = false;
POINT g_savedPos = {0, 0};

// Last input message since ClearFrameInputLatches, 0 for none. A later message in the same frame
// replaces an earlier one.
UINT g_lastInput = 0;
LPARAM g_pointer = 0;
bool g_leftHeld = false;
bool g_dragging = false;
int g_wheel = 0;
// Stands for dragging in IsMouseMessage; as 0xFFFFFFFF it lies above the range of real window
// messages, so it cannot match one.
constexpr UINT kDragMessage = static_cast<UINT>(-1);
struct Unhandled
{
    HWND window;
    UINT message;
    WPARAM wp;
    LPARAM lp;
} g_unhandled = {};

} // namespace

HWND CreateMainWindow(HINSTANCE instance, int width, int height)
{
    if (g_window && IsWindow(g_window))
        return g_window;
    WNDCLASSEXA cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = MainWindowProc;
    cls.hInstance = instance;
    // The icon is read only here, so SetMainWindowIcon has to run before the window is created.
    cls.hIcon = g_icon ? g_icon : LoadIconA(nullptr, "IDI_APPLICATION");
    cls.hIconSm = cls.hIcon;
    cls.hCursor = LoadCursorA(nullptr, "IDC_ARROW");
    cls.lpszClassName = kClassName;
    RegisterClassExA(&cls); // a class already registered stays as it is
    RECT r{0, 0, width, height + GetSystemMetrics(SM_CYCAPTION)};
    AdjustWindowRectEx(&r, MAIN_WINDOW_FRAMED_STYLE, FALSE, 0);
    // Height from bottom - left, as the window was always sized: with the caption
    // added before the adjustment the client area is exactly the window size.
    g_window =
        CreateWindowExA(0, kClassName, kCaption, MAIN_WINDOW_FRAMED_STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        r.right - r.left, r.bottom - r.left, nullptr, nullptr, instance, nullptr);
    if (!g_window)
        return nullptr;
    // r.left - r.right is minus the outer width: on a 1920 wide screen an 816 wide window gets x =
    // (1920 - 816) / 2 = 552. A window larger than the screen would give a negative position,
    // which becomes 0 so that its caption stays reachable.
    int x = (GetSystemMetrics(SM_CXSCREEN) + r.left - r.right) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) + r.top - r.bottom) / 2;
    SetWindowPos(g_window, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    g_savedPos = {x < 0 ? 0 : x, y < 0 ? 0 : y};
    ShowWindow(g_window, SW_SHOWNORMAL);
    UpdateWindow(g_window);
    return g_window;
}

HWND GetMainWindow()
{
    return g_window && IsWindow(g_window) ? g_window : nullptr;
}
void SetMainWindowIcon(HICON icon)
{
    g_icon = icon;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_MOVE: {
        // lp holds the client area's corner, so frame and caption are taken off: client (103, 126)
        // with a frame of 3 and a caption of 23 saves (100, 100). Full screen, maximised and
        // minimised positions are skipped, as they would overwrite the place to return to.
        LONG style = GetWindowLongA(window, GWL_STYLE);
        if (!g_fullScreen && !IsZoomed(window) && !(style & (WS_MINIMIZE | WS_POPUP)))
            g_savedPos = {GET_X_LPARAM(lp) - GetSystemMetrics(SM_CXDLGFRAME),
                          GET_Y_LPARAM(lp) - GetSystemMetrics(SM_CYDLGFRAME) -
                              GetSystemMetrics(SM_CYCAPTION)};
        return 0;
    }
    case WM_SIZE:
        if (wp == SIZE_MAXIMIZED) {
            SwitchToFullScreen(window);
            return 1;
        }
        return 0;
    case WM_ACTIVATE:
        return 0;
    case WM_PAINT:
        // Nothing is drawn here; unless the area is marked valid, Windows keeps sending WM_PAINT.
        ValidateRect(window, nullptr);
        return 0;
    case WM_CLOSE: {
        // A close is refused only while a movie plays; otherwise it is confirmed.
        const ShellMovieHooks& movie = MovieHooks();
        if (movie.isMoviePlaying && movie.isMoviePlaying())
            return 0;
        if (ShellMessageBox(window, kQuitText, kQuitCaption, HOST_MB_OKCANCEL) != HOST_IDOK)
            return 0;
        // Ends the movie wait before DefWindowProcA, which destroys the window and so leads to
        // WM_DESTROY and the quit message.
        if (movie.endMovieWait)
            movie.endMovieWait();
        return DefWindowProcA(window, message, wp, lp);
    }
    case WM_KEYDOWN:
        g_lastInput = WM_KEYDOWN;
        // Posted as WM_CLOSE so that Escape goes through the same movie check and confirmation as
        // the close button.
        if (wp == static_cast<WPARAM>(VK_ESCAPE))
            PostMessageA(window, WM_CLOSE, 0, 0);
        else if (wp == static_cast<WPARAM>(VK_F12))
            ToggleScreenMode(window);
        return 0;
    case WM_SYSKEYDOWN:
        // Not passed on, so the system's own Alt handling (Alt+F4 included) does not run.
        if (wp == static_cast<WPARAM>(VK_RETURN))
            ToggleScreenMode(window);
        return 0;
    case WM_MOUSEMOVE:
        g_lastInput = WM_MOUSEMOVE;
        if (g_leftHeld)
            g_dragging = true;
        g_pointer = lp;
        return 0;
    case WM_LBUTTONDOWN:
        g_lastInput = WM_LBUTTONDOWN;
        g_leftHeld = true;
        g_pointer = lp;
        // Capture brings the release here even when the pointer has left the window; without it
        // g_leftHeld could stay set.
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        g_lastInput = WM_LBUTTONUP;
        g_leftHeld = false;
        g_dragging = false;
        g_pointer = lp;
        ReleaseCapture();
        return 0;
    case WM_RBUTTONDOWN:
        g_lastInput = WM_RBUTTONDOWN;
        g_pointer = lp;
        return 0;
    case WM_MBUTTONDOWN:
        g_lastInput = WM_MBUTTONDOWN;
        g_pointer = lp;
        return 0;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        return 0;
    case WM_MOUSEWHEEL:
        g_lastInput = WM_MOUSEWHEEL;
        // The high word is signed: 0xFF88 gives -120. The value replaces the previous one instead
        // of adding to it, and stays until ResetMouseWheel.
        g_wheel = static_cast<int16_t>((wp >> 16) & 0xFFFF);
        g_pointer = lp;
        return 0;
    default:
        g_unhandled = {window, message, wp, lp};
        return DefWindowProcA(window, message, wp, lp);
    }
}

bool IsMouseMessage(UINT message)
{
    // With no input this frame even the drag query answers false, although g_dragging may still be
    // set.
    if (g_lastInput == 0)
        return false;
    if (message == g_lastInput)
        return true;
    return message == kDragMessage && g_dragging;
}

int GetMouseWheel()
{
    return g_wheel;
}
void ResetMouseWheel()
{
    g_wheel = 0;
}
LPARAM GetPointerPosition()
{
    return g_pointer;
}
bool IsLeftHeld()
{
    return g_leftHeld;
}
bool IsDragging()
{
    return g_dragging;
}
UINT GetLastInputMessage()
{
    return g_lastInput;
}

// Button, drag, pointer and wheel state outlive the frame; only the message records are cleared.
void ClearFrameInputLatches()
{
    g_lastInput = 0;
    g_unhandled = {};
}

void ToggleScreenMode(HWND window)
{
    ShellDebugOut("\n change screen !");
    if (g_fullScreen)
        SwitchToWindowed(window);
    else
        SwitchToFullScreen(window);
}

void SwitchToFullScreen(HWND window)
{
    ShellDebugOut("\n change to full screen !");
    // The popup style goes on before the move, while g_fullScreen is still false: WM_MOVE sees
    // WS_POPUP and leaves g_savedPos alone.
    SetWindowLongA(window, GWL_STYLE, MAIN_WINDOW_FULLSCREEN_STYLE);
    // The whole display, whatever its size: the picture is stretched to it and
    // the pointer is read back through the same size.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER);
    g_fullScreen = true;
    // Either hook may be empty. The size is handed over first, so it has been passed on by the
    // time setFullScreen runs.
    if (GraphicsHooks().setFullScreenSize)
        GraphicsHooks().setFullScreenSize(width, height);
    if (GraphicsHooks().setFullScreen)
        GraphicsHooks().setFullScreen(true);
}

void SwitchToWindowed(HWND window)
{
    ShellDebugOut("\n change to window screen !");
    SetWindowLongA(window, GWL_STYLE, MAIN_WINDOW_FRAMED_STYLE);
    // g_fullScreen is still true during this call, so a WM_MOVE it causes does not touch
    // g_savedPos.
    SetWindowPos(window, nullptr, g_savedPos.x, g_savedPos.y,
                 ShellWindowWidth() + 2 * GetSystemMetrics(SM_CXDLGFRAME),
                 ShellWindowHeight() + GetSystemMetrics(SM_CYSMCAPTION), SWP_NOZORDER);
    g_fullScreen = false;
    if (GraphicsHooks().setFullScreen)
        GraphicsHooks().setFullScreen(false);
}

bool IsFullScreen()
{
    return g_fullScreen;
}
POINT GetSavedWindowPosition()
{
    return g_savedPos;
}

// The window is not destroyed, and the icon set earlier is kept for the next CreateMainWindow.
void ResetMainWindow()
{
    g_window = nullptr;
    g_fullScreen = false;
    g_savedPos = {0, 0};
    g_lastInput = 0;
    g_pointer = 0;
    g_leftHeld = g_dragging = false;
    g_wheel = 0;
    g_unhandled = {};
}

}  // namespace ov::platform
