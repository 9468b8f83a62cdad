// The main window: its creation, its window procedure with the per-frame input
// latches that the pad input and the UI read, the close confirmation, and the
// switch between the framed window and the borderless one (F12, Alt+Enter,
// maximising).
#pragma once

#include "host/window/win32_window.h"

namespace ov::platform {

// Registers the window class and creates the framed main window with a client area
// of width x height, centred on the primary screen, shown. Answers the existing
// window when there is one; null when the class cannot be registered.
HWND CreateMainWindow(HINSTANCE instance, int width, int height);
HWND GetMainWindow();
void SetMainWindowIcon(HICON icon);

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);

// Per-frame input latches.
bool IsMouseMessage(UINT message);
int GetMouseWheel();
void ResetMouseWheel();
LPARAM GetPointerPosition();
bool IsLeftHeld();
bool IsDragging();
UINT GetLastInputMessage();
// The main loop clears the last input message and the last unhandled message
// at the start of every frame.
void ClearFrameInputLatches();

void ToggleScreenMode(HWND window);
void SwitchToFullScreen(HWND window);
void SwitchToWindowed(HWND window);
bool IsFullScreen();
POINT GetSavedWindowPosition();

// Forgets the window and every latch (tests run the program more than once).
void ResetMainWindow();

constexpr LONG MAIN_WINDOW_FRAMED_STYLE =
    WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr LONG MAIN_WINDOW_FULLSCREEN_STYLE = WS_POPUP | WS_VISIBLE;

}  // namespace ov::platform
