// The numbered messages that travel between the game's threads through the
// platform's message emulation (p_send_message / p_post_message): the engine
// window's own messages, the requests and notices of the turn thread, the
// rules and the map command thread to the screens, and the map command
// window's input from the tactical screen. This is the one table of their
// numbers; code everywhere else names them.
//
// Each entry says who sends it, its parameters as (wparam, lparam) and how it
// is answered. "E" is a zqCEvent* that the sender waits on; the receiver
// signals it (optionally storing an answer word first). A packed hex is
// row << 16 | column (0xFFFF in a half: no hex); a packed troop is
// index << 16 | side.
//
// The names are unscoped so a message passes as the UINT word of the message
// emulation; global-namespace code writes ov::MSG_... or `using enum
// ov::GameMessage;` in a function. A few numbers have a second name where one
// sender gives the message its own meaning (the corps' app commands, the
// supply notice); those stand at the end, defined through the first name.
#pragma once

#include <cstdint>

namespace ov {

enum GameMessage : uint32_t
{
    // --- The engine window's own messages (KVORMainWindow::onMessage) ---
    MSG_STOP_GAME = 1129,      // (0, 0) discard the game once the turn thread is done; result word 0 or 1
    // Three numbers nobody sends: the engine window takes them without
    // effect (1130; 1133 and 1134 by empty handlers) and passes them on.
    MSG_ENGINE_NO_EFFECT = 1130,    // (0, 0) no effect
    MSG_ENGINE_EMPTY_FIRST = 1133,  // (0, 0) no effect
    MSG_ENGINE_EMPTY_SECOND = 1134, // (0, 0) no effect
    MSG_END_HUMAN_TURN = 1140, // (0, 0) answer the human turn's wait with 1
    MSG_END_PRODUCTION =
        1141, // (0, 0) answer the production wait with 1 while the document waits for the screens
    MSG_MAP_THREAD_START = 1147, // (0, 0) posted by the turn thread: the map command thread is about to start
    MSG_RETRY_STOP = 1149,       // (0, 0) posted to itself: try the stop again
    MSG_TURN_THREAD_START = 1172, // (0, 0) posted by the turn thread as it starts
    MSG_TURN_THREAD_END = 1173,   // (0, 0) posted by the turn thread as it leaves its loop
    MSG_TURN_THREAD_DONE = 1202,  // (0, 0) posted by the turn thread as it ends; no screen handles it

    // --- Requests and notices to the screens (GMainWinTactics::OnMessage) ---
    MSG_COMMAND_FLAG = 1135,      // (flag, 0) post: thinking window in computer-turn mode
    MSG_ORDER_ENDED = 1136,       // (E or 0, 0) post: the command panel closes; E signalled
    MSG_COMMAND_PANEL = 1137,     // (value, count) post: command panel / progress for the mode
    MSG_SUPPLY_DIALOG = 1144,     // (supply record, E) post, blocking wait: supply and repair dialog
    MSG_RESUPPLY_DIALOG = 1145,   // (resupply request, E) post, blocking wait: resupply dialog
    REQ_MERGE_DIALOG = 1146,      // (MergeRequest*, E) merge dialog; nonzero answer: merge accepted
    REQ_DIALOG_41 = 1166,         // (E, 0) dialog 41 opens with the event
    REQ_DIALOG = 1167,            // (question 13-16, E) question dialog; nonzero answer means No
    MSG_ROUTE_WALKED = 1175,      // (first hex or troop, last hex) a troop moved along a route
    MSG_REFRESH_PANELS = 1176,    // (0, 0) send: refresh the panels
    MSG_UNIT_INFO_REFRESH = 1177, // (0, 0) post: refresh the unit information window
    MSG_REFRESH_DONE = 1178,      // (0, 0) post: refresh done
    MSG_MAP_REFRESH = 1179,       // (0, 0) the map refresh step (releases the document's scroll wait)
    MSG_TROOP_ADDED = 1180,       // (int16 {side, index}*, 0) send: a troop appeared; the map adds its piece
    MSG_TROOP_DEPLOYED = 1181,    // (int16 {_, index, side}*, 0) send: a troop's piece updates or leaves
    MSG_TROOP_LIST = 1182,     // ({side, order, keep-leading}* or 0, E) send: rebuild the troop list, refresh
    MSG_SHOW_SIDE = 1183,      // (side, 0) post: show the side
    MSG_MAP_RESET_DONE = 1184, // (0, 0) post: map display reset done
    MSG_SHOW_SIDE_2 = 1185,    // (side, 0) post: show the side (second notice)
    REQ_OCCURRENCES = 1186,    // (occurrence list*, E) report occurrences to the event manager
    REQ_LIST = 1187,           // (CandidateListRequest*, E) stack popup; answer: the chosen entry
    REQ_WEAPON_CHOICE = 1188,  // (usable choice 1 or 2, 0) offer a weapon choice
    MSG_STACK_POPUP_OPTION = 1189, // (0, 0) stack popup: first option on
    REQ_FORECAST = 1190,        // (ForecastRequest* or 0/1, E preset -1) battle forecast; 1 attack, -1 closed
    MSG_FORECAST_CANCEL = 1191, // (0, 0) the forecast window closes as cancelled
    REQ_PLACE = 1192,           // (packed hex, E) placement at a hex; answer 1: a unit was placed
    REQ_ARMAMENT = 1193,        // (packed troop, E) weapon change dialog; answer: the armament set
    REQ_GAME_OVER_OPEN = 1194,  // (0, E) game over while some live human side has not finished
    REQ_GAME_OVER = 1195,       // (0, E) game over otherwise
    REQ_BATTLE_3D = 1196,       // (3D battle record* or 0, E) the 3D battle view
    REQ_WARNING = 1197,         // (warning code 0-16, E) send, polled wait: show a warning
    REQ_SYSTEM_MESSAGE = 1198,  // (system message number, E) show that system message
    MSG_SOUND_EFFECT = 1199,    // (effect number, value) play a sound effect
    MSG_CHARACTER_VOICE = 1200, // (character | line << 16, value) a character's voice line
    REQ_BATTLE_RESULT = 1201,   // (battle result record* or 0, E) show the battle's result
    MSG_PHASE_END = 1207,       // (0, 0) send: the side's phase ends
    REQ_PHASE_START = 1208,     // (0, E) send, blocking wait: the side's phase starts
    REQ_PRODUCTION = 1209,      // (0, E) post, blocking wait: production / hand-over to the player
    REQ_MAP_WINDOW = 1210,      // (window number, 0) post: the map command window's number
    REQ_SYNC = 1211,            // (flag, E) send, polled wait: the screens' display work is done
    REQ_OCCUPATION = 1212,      // (five values* or 0, E) the occupation dialog
    MSG_INCOME = 1213,          // (0, E) post, 34 ms polls: income window of a human side
    REQ_DIALOG_38 = 1214,       // (0, E) dialog 38 opens with the event
    REQ_INPUT_PHASE = 1215,     // (input phase, flag or E) the tactical screen's input phase
    REQ_SCREEN_REFRESH = 1219,  // (E, 0) send: screen refresh; the screens signal E
    MSG_SHOW_HEX = 1222,        // (packed hex, 0) send: bring the hex into view
    MSG_DESTROYED = 1224,       // (packed hex, troop << 16 | side code) a troop is destroyed
    MSG_STRAY_IMPACT = 1225,    // (packed hex, 0) a stray shot or a blast landed there
    MSG_ATTACK = 1226,          // (attacker hex, target hex) the attack is shown
    MSG_SPLASH = 1227,          // (packed hex, 0) a splash area is shown
    MSG_LEVEL_CHANGE = 1228,    // (packed hex, E) send, polled wait: a troop's level changed
    MSG_DAMAGE = 1229,          // (packed hex, -1) the damage of the troop at the hex is shown
    MSG_BRIDGE_MARK = 1252,     // (packed hex, 0) a bridge hex is marked
    MSG_BUILT = 1253,           // (packed hex, 0) a pillbox or an airfield was built there
    MSG_SCREEN_NO_EFFECT = 1255, // (0, 0) nobody sends it; the screen takes it without effect
    REQ_SPOILS = 1260,          // (six weapon entries*, E) spoils of a taken base, human taker
    REQ_SPOILS_COMPUTER = 1261, // (six weapon entries*, E) the same for a computer taker: signalled at once
    MSG_NEW_SIDE = 1262,        // (0, 0) send: a new side's phase begins (weather display)
    MSG_NEW_TURN = 1263,        // (0, 0) send: a new turn begins (calendar and weather)
    MSG_DIALOG_51 = 1264,       // (0, 0) the human input opens dialog 51
    MSG_MESSAGE_DIALOG = 1265,  // (0, 0) dialog 52 when the screen's message flag is set
    MSG_MESSAGE_FLAG = 1266,    // (flag, 0) the screen's message flag
    MSG_ACTION_OVER = 1267,     // (0, 0) the action is over: the battle display re-shows or the HUD returns
    MSG_LISTS_WINDOW = 1268,    // (0, 0) the lists information window
    MSG_BATTLE_DIALOG = 1269,   // (0, 0) the battle-screen dialog / a corps unit's deployment finished
    MSG_SCREEN_RANGE_END = 1270, // the end of the screens' range: not handled

    // --- The map command window's input (KVORMapWin::onMessage) ---
    MW_HEX_CLICK = 1204,         // (0, packed hex) a hex was clicked
    MW_SELECT = 1206,            // (packed troop, 0) start an order for that troop
    MW_INITIALISE = 1218,        // (0, 0) sent to itself at start
    MW_PREPARE = 1220,           // (command code, 0) prepare the command
    MW_EXECUTE = 1221,           // (command code, 0) execute the command at the pending target
    MW_STATE_ATTACK = 1232,      // (0, 0) state: attack targets shown
    MW_STATE_DROP_CHOSEN = 1234, // (0, 0) state: air-drop hex chosen
    MW_STATE_ORDER = 1235,       // (0, 0) state: order started
    MW_WEAPON_SLOT_CODE = 1236,  // (command code, 0) weapon slot = code - 101
    MW_WEAPON_CHOICE = 1237,     // (choice, 0) a weapon choice was made
    // A command's marks shown again (the menu's preview): each prepares its
    // command again, named by the command (CMD_*).
    MW_PREPARE_AGAIN_DESTROY = 1238,      // (weapon slot, 0) CMD_DESTROY again with that slot
    MW_PREPARE_AGAIN_REPAIR = 1239,       // (0, 0) CMD_REPAIR again
    MW_PREPARE_AGAIN_BUILD_BRIDGE = 1240, // (0, 0) CMD_BUILD_BRIDGE again
    MW_PREPARE_AGAIN_JAMMING = 1241,      // (0, 0) CMD_JAMMING again
    MW_PREPARE_AGAIN_AIR_DROP = 1242,     // (0, 0) CMD_AIR_DROP again
    MW_PREPARE_AGAIN_MERGE = 1243,        // (0, 0) CMD_MERGE again
    MW_RESTORE_MARKS = 1244,     // (0, 0) restore the saved hex marks
    MW_SAVE_MARKS = 1245,        // (0, 0) save the hex marks
    MW_ZERO_MARKS = 1246,        // (0, 0) zero the saved marks
    MW_NEXT_CODE = 1247,         // (code, 0) the next command code
    MW_RESET_DISPLAY = 1251,     // (0, 0) reset the order display
    MW_SPECIAL_CHOICE = 1254,    // (packed hex, 0) choose among special troops at a hex
    MW_RESULT_PRODUCTION = 1258, // (0, 0) reports command result PRODUCTION (2), flag 1
    MW_RESULT_PLACEMENT = 1259,  // (0, 0) reports command result PLACEMENT (8), flag 1: a deployment click

    // --- Second names of senders that give a number their own meaning ---
    // The corps' app commands to the main window (SendCorpsAppCommand).
    MSG_SORTIE_PAID = MSG_REFRESH_PANELS,     // (0, 0) a hangar unit's sortie was paid
    MSG_TROOPS_CHANGED = MSG_TROOP_ADDED,     // (0, TroopChangeNotice*) the deploying side's troops changed
    MSG_OFFICER_LOST = MSG_SOUND_EFFECT,      // (effect 312, 0) a character was lost (officer)
    MSG_CHARACTER_LOST = MSG_CHARACTER_VOICE, // (character | line 6 << 16, 0) a character was lost
                                              // The document's supply notice: system message (number, E).
    MSG_SUPPLY_NOTICE = REQ_SYSTEM_MESSAGE,
};

} // namespace ov
