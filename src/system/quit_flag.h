// The program's quit flag: asked for by the window (closing, WM_QUIT) or by
// the game itself, read by the frame loop and by the long loads and threads
// that stop early when the program ends. A "keep running" setting holds the
// frame loop open while a save is still being written.
#pragma once

namespace ov::system {

bool p_is_quit_requested();
void p_request_quit(const char* where);
void p_set_keep_running(int value);
bool p_is_keep_running();
// Clears both, as a new run of the frame loop starts.
void p_reset_quit();

}  // namespace ov::system
