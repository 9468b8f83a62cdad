// The tactical screen's child ids: the number by which every window finds a
// child of the screen (FindChild). The dialogs are named by the dialog
// number that selects their texts and buttons.
#pragma once

namespace ov::tactics {

namespace tacchild {
inline constexpr int MAP = 0;
inline constexpr int PANEL = 1;
inline constexpr int COMMAND_MENU = 2;
inline constexpr int UNMADE_3 = 3; // asked for and never made: a lookup gives null
inline constexpr int THINKING = 4;
inline constexpr int STACK_POPUP = 5;
inline constexpr int OCCUPY = 6;
inline constexpr int SUPPLY = 7;
inline constexpr int FORM_PANEL = 8;
inline constexpr int WEAPON_CHANGE = 11;
inline constexpr int SCRIPT = 12;
inline constexpr int BANNER = 13;
inline constexpr int TURN_START = 14;
inline constexpr int FORECAST = 15;
inline constexpr int INCOME = 16;
inline constexpr int CONFIRM_DIALOG = 35;   // dialog 6
inline constexpr int GAME_OVER_DIALOG = 36; // dialog 9
inline constexpr int TURN_END_DIALOG = 37;  // dialog 10
inline constexpr int END_TURN_DIALOG = 38;  // dialog 12: answer 0 ends the human turn
inline constexpr int DIALOG_16 = 39;        // answered with command 37
inline constexpr int DIALOG_13 = 40;        // answered with command 37
inline constexpr int SAVE_QUESTION = 41;    // dialog 8, also the question of message 1166
inline constexpr int DIALOG_14 = 42;        // the question of message 1167
inline constexpr int CURSOR_WINDOW = 43;    // dialog 26
inline constexpr int SPOILS = 44;
inline constexpr int MERGE = 45;
inline constexpr int RESULTS = 49;
inline constexpr int WARNING = 50;
inline constexpr int DIALOG_33 = 51;        // message 1264
inline constexpr int MESSAGE_DIALOG = 52;   // dialog 34, message 1265
inline constexpr int UNMADE_54 = 54;        // message 1228's, never made: its request is signalled at once
inline constexpr int SYSTEM_MENU = 56;
inline constexpr int KEY_ASSIGN = 57;
inline constexpr int START_MENU = 59;
inline constexpr int LAND_INFO = 63;
inline constexpr int OPERATOR = 64;
inline constexpr int SELECTING = 65;
inline constexpr int COMMAND_RESULT = 66;
inline constexpr int UNIT_DETAIL = 67;
inline constexpr int BATTLE_DIALOG = 68;
inline constexpr int BATTLE_CONFIG = 69;
inline constexpr int LOAD_WINDOW = 70;
inline constexpr int VISUAL_MAP = 71;
inline constexpr int LISTS = 72;
inline constexpr int REAL_FIGHT = 73;
inline constexpr int LEVEL_UP = 74;
inline constexpr int VIEW_3D = 146;

// The information panel's own children.
inline constexpr int PANEL_UNIT_TABLE = 0;
inline constexpr int PANEL_HQ_MAP = 1;
} // namespace tacchild

}  // namespace ov::tactics
