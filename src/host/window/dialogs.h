// Modal dialogs over SDL for the rare moments the program asks the player
// something outside its own screens: message boxes, a row of choice buttons and a
// one-line text entry. Callers check HostHasDisplay() first; headless runs never
// open one.
#pragma once

#include "host/win32_types.h"

#include <SDL_messagebox.h>

#include <functional>
#include <string>
#include <vector>

namespace ov::host {

// The test environment's setting: when it holds a value other than "0", every
// dialog below answers its default at once (a message box OK, a choice box its
// default choice, a text entry OK with the initial text) and logs a warning naming
// what it skipped, so that no test waits for a person when a display is at hand.
constexpr const char* HOST_DIALOG_DEFAULTS_ENV = "OSTREVAN_DIALOG_DEFAULTS";
bool HostDialogsAnswerDefault();

// Message-box styles and answers as the game passes and expects them.
constexpr UINT HOST_MB_OK = 0x0;
constexpr UINT HOST_MB_OKCANCEL = 0x1;
constexpr int HOST_IDOK = 1;
constexpr int HOST_IDCANCEL = 2;

// Shows a message box (text and caption in UTF-8 or Shift-JIS) with OK, or OK and
// Cancel; answers HOST_IDOK or HOST_IDCANCEL. Falls back to the headless answer
// (printed, OK) when SDL cannot show it.
int HostSdlMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// What shows a message box: SDL's own, or a test's stand-in that looks at what
// SDL would get (the texts reach it in UTF-8). Null puts SDL's back.
using HostMessageBoxShower = int (*)(const SDL_MessageBoxData* data, int* answer);
void HostSetMessageBoxShower(HostMessageBoxShower shower);

// A box with one button per choice; answers the index chosen, or defaultIndex when
// the box was closed another way (Escape, the close button) or could not be shown.
int HostSdlChoiceBox(const char* title, const char* text, const std::vector<std::string>& buttons,
                     int defaultIndex);

// A window in which the player types one line (UTF-8) under a prompt, with OK and
// Cancel buttons (text_entry_view.h draws it). Answers true on Enter or OK with
// the text in *out, false on Escape, Cancel or when the window is closed.
// maxChars bounds the characters typed. `idle` runs once a frame while the
// window is open (the owner keeps its own window presenting).
bool HostSdlTextEntry(const char* title, const std::string& prompt, const std::string& initial, int maxChars,
                      std::string* out, const std::function<void()>& idle);
// The same without a window (no display): the keys already waiting in the event
// queue are typed, up to Enter (OK) or Escape (not OK); with no Escape among
// them it answers as OK would, with the initial text when nothing was typed.
bool HostQueuedTextEntry(const std::string& initial, int maxChars, std::string* out);

// Text conversion between the game's Shift-JIS (code page 932) and UTF-8; bytes
// that do not convert are dropped.
std::string HostSjisToUtf8(const std::string& sjis);
std::string HostUtf8ToSjis(const std::string& utf8);
bool HostIsValidUtf8(const std::string& text);

}  // namespace ov::host
