// The picture of the name-entry window: a panel with the prompt, the edit box
// holding the typed text with its caret, and the OK and Cancel buttons, drawn
// into plain RGBA memory so that the window and the tests share one drawing.
// Texts are drawn with the system's Japanese Gothic font through FreeType
// (without that font the boxes are drawn and the texts left out).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::host {

constexpr int HOST_TEXT_ENTRY_WIDTH = 775;
constexpr int HOST_TEXT_ENTRY_HEIGHT = 432;

enum class HostTextEntryButton
{
    None,
    Ok,
    Cancel,
};

struct HostTextEntryView
{
    std::string prompt; // UTF-8
    std::string text;   // UTF-8, as typed so far
    bool caretShown = true;
    HostTextEntryButton pressed = HostTextEntryButton::None; // drawn held down
};

// RGBA rows, top-down, HOST_TEXT_ENTRY_WIDTH x HOST_TEXT_ENTRY_HEIGHT.
std::vector<uint8_t> HostDrawTextEntry(const HostTextEntryView& view);
// The button under a point of the window.
HostTextEntryButton HostTextEntryButtonAt(int x, int y);
// Whether a font for the texts was found.
bool HostTextEntryHasFont();

}  // namespace ov::host
