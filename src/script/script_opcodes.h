// Names and operand layouts of the script commands, shared by the assembler,
// the dumper and the tests. The interpreter reads its operands itself.
//
// Operand kinds, one character each:
//   v  value: a type byte, then an i32 for types 0-3 (1 = variable index)
//   r  variable index (raw i32)          l  label index (raw i32)
//   o  code offset (raw i32)             i  plain i32
//   s  zero-terminated string            b  one byte
//   k  five bytes the command skips unread
//   e  expression: values up to one of type 2
//   S  i32 n, n label indexes            C  byte n, n label indexes, n strings
//   V  i32 n, n variable indexes         M  i32 n, n strings (message lines)
#pragma once

#include <cstdint>
#include <string_view>

namespace ov::script {

// The opcodes. Commands without a name of their own keep their number in it.
enum ScriptOp : uint8_t
{
    SCOM_FADE = 3,
    SCOM_SLIDE = 4,
    SCOM_MASK_FADE = 5,
    SCOM_CALL = 6,
    SCOM_GOTO = 7,
    SCOM_IF = 8,
    SCOM_WAIT = 12,
    SCOM_SET = 14,
    SCOM_ADD = 15,
    SCOM_SUB = 16,
    SCOM_SWITCH = 17,
    SCOM_RANDOM = 18,
    SCOM_RETURN = 20,
    SCOM_MESSAGE = 21,
    SCOM_MESSAGE2 = 22,
    SCOM_JUMP = 25,
    SCOM_SELECT = 26,
    SCOM_FLIP = 28,
    SCOM_LAYER_PICTURE = 29,
    SCOM_LAYER_RECT = 30,
    SCOM_CALC = 31,
    SCOM_PLAY_BGM = 32,
    SCOM_STOP_BGM = 33,
    SCOM_PLAY_AND_WAIT = 34,
    SCOM_PLAY_SE = 35,
    SCOM_STOP_SE = 36,
    SCOM_END = 37,
    SCOM_MARK_TIME = 38,
    SCOM_OP_39 = 39,
    SCOM_SEEN_PICTURE = 40,
    SCOM_OP_41 = 41,
    SCOM_END_PREVIEW = 42,
    SCOM_SEEN_MUSIC = 43,
    SCOM_SET_SYSTEM_FLAG = 44,
    SCOM_OP_45 = 45,
    SCOM_SELECT_MAX_VALUE = 46,
    SCOM_OP_47 = 47,
    SCOM_SELECT_MAX_VALUE_RND = 48,
    SCOM_GET_AUTO = 49,
    SCOM_LAYER_COLOR = 50,
    SCOM_COPY_PAGE = 51,
    SCOM_GET_SYSTEM_FLAG = 52,
    SCOM_ALL_SYSTEM_FLAGS = 53,
    SCOM_PLAY_MOVIE = 54,
    SCOM_GET_MESSAGE_OPTION = 55,
    SCOM_OP_56 = 56,
    SCOM_GET_START_VALUE = 57,
    SCOM_CHARACTER = 58,
    SCOM_MESSAGE_RELEASE = 59,
    SCOM_MOVE_LAYER = 60,
    SCOM_SHAKE = 61,
    SCOM_PART_PICTURE = 62,
    SCOM_OP_63 = 63,
    SCOM_PART_ANIMATION = 64,
    SCOM_CLEAR_LAYER = 65,
    SCOM_WAIT_SKIPPABLE = 66,
    SCOM_MESSAGE_STYLE = 67,
    SCOM_WINDOW_STYLE = 68,
    SCOM_OP_69 = 69,
    SCOM_ZOOM_LAYER = 70,
    SCOM_FLASH = 71,
    SCOM_EXPRESSION = 72,
    SCOM_MESSAGE_CLEAR = 73,
    SCOM_START_SCENARIO = 74,
    SCOM_OP_75 = 75,
    SCOM_OP_76 = 76,
    SCOM_SET_GAME_FLAG = 77,
    SCOM_OP_78 = 78,
    SCOM_OP_79 = 79,
    SCOM_OP_80 = 80,
    SCOM_OP_81 = 81,
    SCOM_OP_82 = 82,
    SCOM_OP_83 = 83,
    SCOM_OP_84 = 84,
    SCOM_OP_85 = 85,
    SCOM_OP_86 = 86,
    SCOM_OP_87 = 87,
    SCOM_OP_88 = 88,
    SCOM_OP_89 = 89,
    SCOM_LOAD_CORPS = 90,
    SCOM_COPY_CHARACTER = 91,
    SCOM_COPY_CORPS = 92,
    SCOM_SET_CHARACTER_FLAG = 93,
    SCOM_DELETE_CHARACTER = 94,
    SCOM_ADD_UNIT = 95,
    SCOM_RESET_UNIT = 96,
    SCOM_ADD_STOCK = 97,
    SCOM_TAKE_STOCK = 98,
    SCOM_OWN_WEAPON = 99,
    SCOM_REMOVE_WEAPON = 100,
    SCOM_NEW_CORPS = 101,
    SCOM_GET_INFO = 102,
    SCOM_ADD_FUNDS = 103,
    SCOM_SELECT_EXTERNAL = 104,
    SCOM_OP_105 = 105,
    SCOM_CHAIN_SCRIPT = 106,
    SCOM_SET_CHAPTER = 107,
    SCOM_SET_PLACE = 108,
    SCOM_SET_EXPERIENCE = 109,
    SCOM_GO_HOME = 110,
    SCOM_GET_COSTUME = 111,
    SCOM_GET_RECORD_BYTE = 112,
    SCOM_OP_113 = 113,
    SCOM_OP_114 = 114,
    SCOM_OP_115 = 115,
    SCOM_OP_116 = 116,
    SCOM_ACHIEVEMENT = 117,
    SCOM_GET_OUTCOME = 118,
    SCOM_GET_CAMPAIGN_VALUES = 119,
    SCOM_SET_CAMPAIGN_VALUES = 120,
    SCOM_MINI_GAME = 121,
    SCOM_MINI_GAME_BRANCH = 122,
    SCOM_OWN_WEAPON2 = 123,
    SCOM_MARK_CHARACTER = 124,
    SCOM_GET_CHARACTER_STATE = 125,
};

inline constexpr uint8_t SCOM_END_MARK = SCOM_END; // '%'

struct ScriptOpcodeInfo
{
    const char* name;     // SCOM_ name, or nullptr for a command without one
    const char* operands; // kinds above
};

// The layout of opcode `op` as the game controller reads it.
const ScriptOpcodeInfo& GetScriptOpcode(uint8_t op);
// The opcode of a name: a SCOM_ name, "OP_<n>" or "END"; -1 when unknown.
int FindScriptOpcode(std::string_view name);

// Expression operator words (type-0 values at odd token positions).
inline constexpr int32_t SCRIPT_OP_AND = 0;
inline constexpr int32_t SCRIPT_OP_OR = 1;
inline constexpr int32_t SCRIPT_OP_NOT = 0x08; // inverts the truth before it
inline constexpr int32_t SCRIPT_OP_COMPARE = 0x10;

} // namespace ov::script
