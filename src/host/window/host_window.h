// The host side of the window layer: starting SDL video, whether a display is
// attached, the SDL window behind a handle, and the event pump.
#pragma once

#include "host/win32_types.h"

struct SDL_Window;

namespace ov::host {

// Starts SDL's video and events once; false when no video driver could start
// (the window objects then live without SDL windows).
bool HostWindowVideoInit();
// True when there is a display a person can look at: video started and the
// driver is neither "offscreen" nor "dummy". Modal dialogs run only then.
bool HostHasDisplay();
// The SDL window behind a window handle (null without one). The draw device makes
// its GL context on it.
SDL_Window* HostWindowSdl(HWND window);
// Moves every pending SDL event into the message queue and the key array.
void HostPumpEvents();
// Windows are made for OpenGL (the draw device's context) unless this is switched
// off: tests that need no pixels keep the GL driver out of the process.
void HostWindowUseOpenGL(bool on);
// Forgets every window, message and key state (tests run the program more than once).
void HostWindowReset();
// Tools and tests: mouse input as the window system gives it, queued for the
// next event pump, over the window (client pixels). Button 1 left, 2 middle,
// 3 right; wheel steps above 0 turn away from the user.
void HostInjectMouseMotion(HWND window, int x, int y);
void HostInjectMouseButton(HWND window, int button, bool down, int x, int y);
void HostInjectMouseWheel(HWND window, int steps);

}  // namespace ov::host
