// The start-up dialogs: the window-size choice with its file "SCREENSIZE.DAT" in
// the save folder, and the name-entry dialog that screens use to let the player
// type a name (UTF-8 typed, Shift-JIS returned).
#pragma once

#include "host/win32_types.h"

#include <string>
#include <vector>

namespace ov::platform {

struct WindowSize
{
    int width;
    int height;
};

constexpr int WINDOW_SIZE_CHOICES = 6;
extern const WindowSize kWindowSizeChoices[WINDOW_SIZE_CHOICES];

// The stored size, 1920x1080 when the file is missing, of the wrong length or holds
// sizes no window can have. Kept as the current size.
WindowSize ReadWindowSize();
// Keeps the size as the current one and writes the file; false when it could not
// be written.
bool WriteWindowSize(int width, int height);
WindowSize CurrentWindowSize();
std::string WindowSizeFilePath();

// The choice preselected for the stored size among the monitors (width, height):
// the first available choice equal to it, else the first available one at least as
// large, else 800x450 (always available).
int PreselectWindowSize(const std::vector<WindowSize>& monitors, WindowSize stored, bool available[6]);
// Lists the monitors from the display layer ("monitor:%d size:%dx%d").
std::vector<WindowSize> EnumerateMonitors();

// Shows the choice (without a display: the stored size itself) and writes the
// chosen size to out whichever way it was closed; true when closed with OK.
bool ShowWindowSizeDialog(HINSTANCE instance, WindowSize stored, WindowSize* out);
// Tests stand in for the player: answers the index chosen among the offered sizes.
using WindowSizeChooser = int (*)(const bool available[6], int preselected);
void SetWindowSizeChooser(WindowSizeChooser chooser);

// The name entry: true when closed with OK, the text (Shift-JIS, at most maxChars
// characters, at most 255 bytes) in output. Without a display the keys already
// queued are typed (up to Enter or Escape); with none it answers the initial
// text, as OK would.
bool ShowNameEntryDialog(HINSTANCE instance, HWND owner, const char* initial, const char* second,
                         char* output, int maxChars);
// Tests stand in for the player: the UTF-8 text typed and whether OK was pressed.
using NameEntryProvider = bool (*)(const std::string& initialUtf8, std::string* typedUtf8);
void SetNameEntryProvider(NameEntryProvider provider);

// Shift-JIS character counting: a byte 0x80-0x9E or 0xE0-0xFE starts a two-byte
// character; a two-byte character cut by the end counts as none.
int SjisCharCount(const char* text, int bytes);
// Byte length of the first n characters, stopping before a two-byte character that
// would pass the end.
int SjisBytesOfChars(const char* text, int bytes, int n);
// Cuts text after its maxChars-th character (the edit box's rule).
std::string SjisCutToChars(const std::string& text, int maxChars);

}  // namespace ov::platform
