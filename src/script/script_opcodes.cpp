/*
 * Maps script opcodes to their names and operand layouts, and names back to opcodes. The rows of
 * kRows are spread once into a 256-slot table indexed by opcode, which both public functions
 * share. GetScriptOpcode is a plain index into it, while FindScriptOpcode first tries the numeric
 * OP_ form and then searches the names in opcode order.
 */
#include "script/script_opcodes.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace ov::script {

namespace {

// One listed command. The operand string gives the reading order: "rv" for SCOM_SET is a 4-byte
// variable index, then a type byte and, for types 0-3, a 4-byte value, so 9 bytes follow the
// opcode.
struct Row
{
    uint8_t op;
    ScriptOpcodeInfo info;
};

// Commands of the interpreter and of the game controller. Opcodes not listed
// read nothing.
constexpr Row kRows[] = {
    {SCOM_FADE, {"SCOM_FADE", "v"}},
    {SCOM_SLIDE, {"SCOM_SLIDE", "vvv"}},
    {SCOM_MASK_FADE, {"SCOM_MASK_FADE", "svv"}},
    {SCOM_CALL, {"SCOM_CALL", "o"}},
    {SCOM_GOTO, {"SCOM_GOTO", "l"}},
    {SCOM_IF, {"SCOM_IF", "e"}},
    {SCOM_WAIT, {"SCOM_WAIT", "v"}},
    {SCOM_SET, {"SCOM_SET", "rv"}},
    {SCOM_ADD, {"SCOM_ADD", "rv"}},
    {SCOM_SUB, {"SCOM_SUB", "rv"}},
    {SCOM_SWITCH, {"SCOM_SWITCH", "rS"}},
    {SCOM_RANDOM, {"SCOM_RANDOM", "rv"}},
    {SCOM_RETURN, {"SCOM_RETURN", ""}},
    {SCOM_MESSAGE, {"SCOM_MESSAGE", "ivvsssM"}},
    {SCOM_MESSAGE2, {"SCOM_MESSAGE2", "ivvsssM"}},
    {SCOM_JUMP, {"SCOM_JUMP", "o"}},
    {SCOM_SELECT, {"SCOM_SELECT", "C"}},
    {SCOM_FLIP, {"SCOM_FLIP", ""}},
    {SCOM_LAYER_PICTURE, {"SCOM_LAYER_PICTURE", "vvsvvvvvv"}},
    {SCOM_LAYER_RECT, {"SCOM_LAYER_RECT", "vvvvvvv"}},
    {SCOM_CALC, {"SCOM_CALC", "riv"}},
    {SCOM_PLAY_BGM, {"SCOM_PLAY_BGM", "sv"}},
    {SCOM_STOP_BGM, {"SCOM_STOP_BGM", "k"}},
    {SCOM_PLAY_AND_WAIT, {"SCOM_PLAY_AND_WAIT", "vsv"}},
    {SCOM_PLAY_SE, {"SCOM_PLAY_SE", "vsv"}},
    {SCOM_STOP_SE, {"SCOM_STOP_SE", "vk"}},
    {SCOM_END, {"END", "v"}},
    {SCOM_MARK_TIME, {"SCOM_MARK_TIME", ""}},
    {SCOM_OP_39, {nullptr, "v"}},
    {SCOM_SEEN_PICTURE, {"SCOM_SEEN_PICTURE", "s"}},
    {SCOM_OP_41, {nullptr, "s"}},
    {SCOM_END_PREVIEW, {"SCOM_END_PREVIEW", ""}},
    {SCOM_SEEN_MUSIC, {"SCOM_SEEN_MUSIC", "s"}},
    {SCOM_SET_SYSTEM_FLAG, {"SCOM_SET_SYSTEM_FLAG", "v"}},
    {SCOM_OP_45, {nullptr, "rV"}},
    {SCOM_SELECT_MAX_VALUE, {"SCOM_SELECT_MAX_VALUE", "rV"}},
    {SCOM_OP_47, {nullptr, "rV"}},
    {SCOM_SELECT_MAX_VALUE_RND, {"SCOM_SELECT_MAX_VALUE_RND", "rV"}},
    {SCOM_GET_AUTO, {"SCOM_GET_AUTO", "r"}},
    {SCOM_LAYER_COLOR, {"SCOM_LAYER_COLOR", "vvvvv"}},
    {SCOM_COPY_PAGE, {"SCOM_COPY_PAGE", ""}},
    {SCOM_GET_SYSTEM_FLAG, {"SCOM_GET_SYSTEM_FLAG", "vr"}},
    {SCOM_ALL_SYSTEM_FLAGS, {"SCOM_ALL_SYSTEM_FLAGS", "r"}},
    {SCOM_PLAY_MOVIE, {"SCOM_PLAY_MOVIE", "s"}},
    {SCOM_GET_MESSAGE_OPTION, {"SCOM_GET_MESSAGE_OPTION", "r"}},
    {SCOM_OP_56, {nullptr, ""}},
    {SCOM_GET_START_VALUE, {"SCOM_GET_START_VALUE", "r"}},
    {SCOM_CHARACTER, {"SCOM_CHARACTER", "vvsv"}},
    {SCOM_MESSAGE_RELEASE, {"SCOM_MESSAGE_RELEASE", ""}},
    {SCOM_MOVE_LAYER, {"SCOM_MOVE_LAYER", "vvvvv"}},
    {SCOM_SHAKE, {"SCOM_SHAKE", "vvvv"}},
    {SCOM_PART_PICTURE, {"SCOM_PART_PICTURE", "vvvsvvvvvvvv"}},
    {SCOM_OP_63, {nullptr, "vvv"}},
    {SCOM_PART_ANIMATION, {"SCOM_PART_ANIMATION", "vvvvvv"}},
    {SCOM_CLEAR_LAYER, {"SCOM_CLEAR_LAYER", "vv"}},
    {SCOM_WAIT_SKIPPABLE, {"SCOM_WAIT_SKIPPABLE", "v"}},
    {SCOM_MESSAGE_STYLE, {"SCOM_MESSAGE_STYLE", "v"}},
    {SCOM_WINDOW_STYLE, {"SCOM_WINDOW_STYLE", "v"}},
    {SCOM_OP_69, {nullptr, "s"}},
    {SCOM_ZOOM_LAYER, {"SCOM_ZOOM_LAYER", "vvvv"}},
    {SCOM_FLASH, {"SCOM_FLASH", "v"}},
    {SCOM_EXPRESSION, {"SCOM_EXPRESSION", "vvv"}},
    {SCOM_MESSAGE_CLEAR, {"SCOM_MESSAGE_CLEAR", ""}},
    {SCOM_START_SCENARIO, {"SCOM_START_SCENARIO", "s"}},
    {SCOM_OP_75, {nullptr, "v"}},
    {SCOM_OP_76, {nullptr, "v"}},
    {SCOM_SET_GAME_FLAG, {"SCOM_SET_GAME_FLAG", "v"}},
    {SCOM_OP_78, {nullptr, "v"}},
    {SCOM_OP_79, {nullptr, "v"}},
    {SCOM_OP_80, {nullptr, "v"}},
    {SCOM_OP_81, {nullptr, ""}},
    {SCOM_OP_82, {nullptr, "v"}},
    {SCOM_OP_83, {nullptr, "v"}},
    {SCOM_OP_84, {nullptr, "vi"}},
    {SCOM_OP_85, {nullptr, "v"}},
    {SCOM_OP_86, {nullptr, "v"}},
    {SCOM_OP_87, {nullptr, "v"}},
    {SCOM_OP_88, {nullptr, "v"}},
    {SCOM_OP_89, {nullptr, "vv"}},
    {SCOM_LOAD_CORPS, {"SCOM_LOAD_CORPS", "v"}},
    {SCOM_COPY_CHARACTER, {"SCOM_COPY_CHARACTER", "vv"}},
    {SCOM_COPY_CORPS, {"SCOM_COPY_CORPS", "v"}},
    {SCOM_SET_CHARACTER_FLAG, {"SCOM_SET_CHARACTER_FLAG", "v"}},
    {SCOM_DELETE_CHARACTER, {"SCOM_DELETE_CHARACTER", "v"}},
    {SCOM_ADD_UNIT, {"SCOM_ADD_UNIT", "v"}},
    {SCOM_RESET_UNIT, {"SCOM_RESET_UNIT", "v"}},
    {SCOM_ADD_STOCK, {"SCOM_ADD_STOCK", "v"}},
    {SCOM_TAKE_STOCK, {"SCOM_TAKE_STOCK", "v"}},
    {SCOM_OWN_WEAPON, {"SCOM_OWN_WEAPON", "vv"}},
    {SCOM_REMOVE_WEAPON, {"SCOM_REMOVE_WEAPON", "v"}},
    {SCOM_NEW_CORPS, {"SCOM_NEW_CORPS", "v"}},
    {SCOM_GET_INFO, {"SCOM_GET_INFO", "vsr"}},
    {SCOM_ADD_FUNDS, {"SCOM_ADD_FUNDS", "v"}},
    {SCOM_SELECT_EXTERNAL, {"SCOM_SELECT_EXTERNAL", "C"}},
    {SCOM_OP_105, {nullptr, ""}},
    {SCOM_CHAIN_SCRIPT, {"SCOM_CHAIN_SCRIPT", "ss"}},
    {SCOM_SET_CHAPTER, {"SCOM_SET_CHAPTER", "s"}},
    {SCOM_SET_PLACE, {"SCOM_SET_PLACE", "s"}},
    {SCOM_SET_EXPERIENCE, {"SCOM_SET_EXPERIENCE", "vsr"}},
    {SCOM_GO_HOME, {"SCOM_GO_HOME", "s"}},
    {SCOM_GET_COSTUME, {"SCOM_GET_COSTUME", "vv"}},
    {SCOM_GET_RECORD_BYTE, {"SCOM_GET_RECORD_BYTE", "vbr"}},
    {SCOM_OP_113, {nullptr, ""}},
    {SCOM_OP_114, {nullptr, ""}},
    {SCOM_OP_115, {nullptr, ""}},
    {SCOM_OP_116, {nullptr, ""}},
    {SCOM_ACHIEVEMENT, {"SCOM_ACHIEVEMENT", "v"}},
    {SCOM_GET_OUTCOME, {"SCOM_GET_OUTCOME", "br"}},
    {SCOM_GET_CAMPAIGN_VALUES, {"SCOM_GET_CAMPAIGN_VALUES", "rr"}},
    {SCOM_SET_CAMPAIGN_VALUES, {"SCOM_SET_CAMPAIGN_VALUES", "vv"}},
    {SCOM_MINI_GAME, {"SCOM_MINI_GAME", "vvvv"}},
    {SCOM_MINI_GAME_BRANCH, {"SCOM_MINI_GAME_BRANCH", "ssss"}},
    {SCOM_OWN_WEAPON2, {"SCOM_OWN_WEAPON2", "vv"}},
    {SCOM_MARK_CHARACTER, {"SCOM_MARK_CHARACTER", "v"}},
    {SCOM_GET_CHARACTER_STATE, {"SCOM_GET_CHARACTER_STATE", "vbr"}},
};

// Expands the sparse rows so that a lookup by opcode needs no search. A null name does not show
// that an opcode is unlisted: SCOM_OP_56 is listed with a null name and no operands, and its slot
// equals that of the unlisted opcode 0.
const std::array<ScriptOpcodeInfo, 256>& Table()
{
    // Built on the first call and constant afterwards; the language makes this initialization
    // happen once even when several threads arrive together.
    static const std::array<ScriptOpcodeInfo, 256> table = [] {
        std::array<ScriptOpcodeInfo, 256> t{};
        // Value initialization leaves both pointers null. Giving each slot an empty operand string
        // lets a caller walk the operands of an unlisted opcode without a null check.
        for (auto& e : t)
            e = {nullptr, ""};
        // Runs after the defaults, which would otherwise wipe the listed rows.
        for (const Row& r : kRows)
            t[r.op] = r.info;
        return t;
    }();
    return table;
}

} // namespace

const ScriptOpcodeInfo& GetScriptOpcode(uint8_t op)
{
    // A uint8_t cannot exceed 255, so each possible argument has a slot. The reference stays valid
    // after the call because the table is static.
    return Table()[op];
}

// The match is exact and case-sensitive. Commands with a null name are reached by number only:
// "OP_39" gives 39, but "SCOM_OP_39" gives -1. Opcode 37 is stored under "END", so that is its
// spelling here.
int FindScriptOpcode(std::string_view name)
{
    // substr shortens its result for names under three characters, so an empty or short name falls
    // through to the search.
    if (name.substr(0, 3) == "OP_") {
        int n = -1;
        auto r = std::from_chars(name.data() + 3, name.data() + name.size(), n);
        // The digits must run to the end of the name and fit a byte. "OP_" has no digits, "OP_12x"
        // leaves a rest and "OP_256" is too large, so each gives -1. A number that is in range is
        // accepted whether or not the table lists it, and "OP_3" finds SCOM_FADE as its name does.
        if (r.ec != std::errc() || r.ptr != name.data() + name.size() || n < 0 || n > 255)
            return -1;
        return n;
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int op = 0; op < 256; ++op) {
        const char* n = Table()[size_t(op)].name;
        // The null test comes first because comparing a string_view with a null pointer is
        // undefined. With a valid pointer the comparison is by characters, not by address.
        if (n && name == n)
            return op;
    }
    return -1;
}

} // namespace ov::script
