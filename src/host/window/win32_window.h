// The Win32 window services the game's main window is written against, over SDL2:
// a window object per HWND, a main-thread message queue fed from SDL events, the
// keyboard state from our own key array, the cursor in client coordinates, system
// metrics and monitors from the SDL displays. Without a video device (or when SDL
// cannot make a window) the window objects still exist, so the program runs its
// loop unchanged and tests can drive it with injected SDL events.
#pragma once

#include "host/win32_types.h"
#include "host/window/host_window.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using HICON = void*;
using HCURSOR = void*;
using HBRUSH = void*;
using HMONITOR = void*;
using HDC = void*;
using ATOM = uint16_t;

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSEXA
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// Window messages handled by the main window and the loop.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F12 = 0x7B;

// Window styles.
constexpr LONG WS_POPUP = static_cast<LONG>(0x80000000u);
constexpr LONG WS_VISIBLE = 0x10000000;
constexpr LONG WS_MINIMIZE = 0x20000000;
constexpr LONG WS_CAPTION = 0x00C00000;
constexpr LONG WS_SYSMENU = 0x00080000;
constexpr LONG WS_MINIMIZEBOX = 0x00020000;
constexpr LONG WS_MAXIMIZEBOX = 0x00010000;
constexpr int GWL_STYLE = -16;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr int SW_SHOWNORMAL = 1;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// System metrics. SDL draws the frame of a framed window itself, so the frame and
// caption metrics are 0 here: outer sizes and client sizes coincide.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYMENU = 15;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CMONITORS = 80;

inline constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
inline constexpr int GET_X_LPARAM(LPARAM l)
{
    return static_cast<int16_t>(l & 0xFFFF);
}
inline constexpr int GET_Y_LPARAM(LPARAM l)
{
    return static_cast<int16_t>((l >> 16) & 0xFFFF);
}

ATOM RegisterClassExA(const WNDCLASSEXA* cls);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, LONG style, int x, int y, int width,
                     int height, HWND parent, void* menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int show);
BOOL UpdateWindow(HWND window);
BOOL ValidateRect(HWND window, const RECT* rect);
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG GetWindowLongA(HWND window, int index);
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL IsZoomed(HWND window);
BOOL AdjustWindowRectEx(RECT* rect, LONG style, BOOL menu, DWORD exStyle);
BOOL GetClientRect(HWND window, RECT* rect);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);

BOOL PeekMessageA(MSG* msg, HWND window, UINT low, UINT high, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wp, LPARAM lp);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wp, LPARAM lp);
void PostQuitMessage(int code);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wp, LPARAM lp);

BOOL GetKeyboardState(BYTE* keys);
int16_t GetKeyState(int vk);
BOOL GetCursorPos(POINT* pt);
BOOL ScreenToClient(HWND window, POINT* pt);
int GetSystemMetrics(int index);

using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, RECT*, LPARAM);
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);
