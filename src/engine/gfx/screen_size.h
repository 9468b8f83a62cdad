// Conversions between window pixels and the fixed 1920x1080 virtual screen
// into which all 2D drawing and pointer input is laid out.
#pragma once

namespace ov::gfx {

void SetWindowSize(int w, int h);
void SetVirtualSize(int w, int h);
void SetFullScreenSize(int w, int h);
void SetWindowPosition(int x, int y);
void GetWindowSize(int* w, int* h);
void GetWindowPosition(int* x, int* y);
// The draw device's full-screen flag (the main window sets it).
void SetScreenFullScreenFlag(bool on);
bool GetScreenFullScreenFlag();

int WindowToVirtualX(int x);
int WindowToVirtualY(int y);
void WindowToVirtual(int* x, int* y);
int VirtualToWindowX(int x);
int VirtualToWindowY(int y);
void VirtualToWindow(int* x, int* y);

}  // namespace ov::gfx
