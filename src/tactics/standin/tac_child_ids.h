// The tactical screen's child ids that more than one file names.
#pragma once

namespace ov::tactics {

namespace tacchild {
inline constexpr int MAP = 0;
inline constexpr int PANEL = 1;
inline constexpr int COMMAND_MENU = 2;
inline constexpr int THINKING = 4;
inline constexpr int STACK_POPUP = 5;
inline constexpr int FORM_PANEL = 8;
inline constexpr int FORECAST = 15;
inline constexpr int CURSOR_WINDOW = 43;
inline constexpr int KEY_ASSIGN = 57;
inline constexpr int START_MENU = 59;
inline constexpr int SCRIPT = 12;
inline constexpr int TURN_START = 14;
inline constexpr int BANNER = 13;
inline constexpr int RESULTS = 49;
inline constexpr int WARNING = 50;
inline constexpr int VIEW_3D = 146;
inline constexpr int VISUAL_MAP = 71;
} // namespace tacchild

}  // namespace ov::tactics
