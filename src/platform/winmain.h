// The program's entry and its frame loop: the single-instance check, the window
// size, the process-wide objects of the platform layer, then one complete frame
// per pass (input, mode switch, one window message, callbacks, 3D queues, UI
// layers, fade, present, end-of-frame work) until the window is closed.
#pragma once

#include "host/win32_types.h"
#include "system/quit_flag.h"

namespace ov::platform {

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Platform start: the draw device with the main window, sound, pad and UI
// manager. False, with nothing else started, when a draw device is registered
// but could not be made (no OpenGL context).
bool p_psp_init();

// The frame loop holds each frame to 1 / the system frame rate seconds (on by
// default, and always in the player's program). Tests and tools that drive the
// entry for a number of frames switch it off to run them back to back.
void ShellSetFramePacing(bool on);
bool ShellFramePacing();
void p_psp_exit();

// WinMain's answer when the data root holds no game data (after one message).
constexpr int EXIT_CODE_NO_DATA = 2;
// WinMain's answer when the draw device cannot be made (after one message).
constexpr int EXIT_CODE_NO_DISPLAY = 3;

// The single-instance lock's name and the refusal a second start shows.
constexpr const char* INSTANCE_LOCK_NAME = "Ostrevan2018app";

}  // namespace ov::platform
