#include "script/script_opcodes.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace ov::script {

namespace {

struct Row
{
    uint8_t op;
    ScriptOpcodeInfo info;
};

// Commands of the interpreter and of the game controller. Opcodes not listed
// read nothing.
constexpr Row kRows[] = {
    {3, {"SCOM_FADE", "v"}},
    {4, {"SCOM_SLIDE", "vvv"}},
    {5, {"SCOM_MASK_FADE", "svv"}},
    {6, {"SCOM_CALL", "o"}},
    {7, {"SCOM_GOTO", "l"}},
    {8, {"SCOM_IF", "e"}},
    {12, {"SCOM_WAIT", "v"}},
    {14, {"SCOM_SET", "rv"}},
    {15, {"SCOM_ADD", "rv"}},
    {16, {"SCOM_SUB", "rv"}},
    {17, {"SCOM_SWITCH", "rS"}},
    {18, {"SCOM_RANDOM", "rv"}},
    {20, {"SCOM_RETURN", ""}},
    {21, {"SCOM_MESSAGE", "ivvsssM"}},
    {22, {"SCOM_MESSAGE2", "ivvsssM"}},
    {25, {"SCOM_JUMP", "o"}},
    {26, {"SCOM_SELECT", "C"}},
    {28, {"SCOM_FLIP", ""}},
    {29, {"SCOM_LAYER_PICTURE", "vvsvvvvvv"}},
    {30, {"SCOM_LAYER_RECT", "vvvvvvv"}},
    {31, {"SCOM_CALC", "riv"}},
    {32, {"SCOM_PLAY_BGM", "sv"}},
    {33, {"SCOM_STOP_BGM", "k"}},
    {34, {"SCOM_PLAY_AND_WAIT", "vsv"}},
    {35, {"SCOM_PLAY_SE", "vsv"}},
    {36, {"SCOM_STOP_SE", "vk"}},
    {37, {"END", "v"}},
    {38, {"SCOM_MARK_TIME", ""}},
    {39, {nullptr, "v"}},
    {40, {"SCOM_SEEN_PICTURE", "s"}},
    {41, {nullptr, "s"}},
    {42, {"SCOM_END_PREVIEW", ""}},
    {43, {"SCOM_SEEN_MUSIC", "s"}},
    {44, {"SCOM_SET_SYSTEM_FLAG", "v"}},
    {45, {nullptr, "rV"}},
    {46, {"SCOM_SELECT_MAX_VALUE", "rV"}},
    {47, {nullptr, "rV"}},
    {48, {"SCOM_SELECT_MAX_VALUE_RND", "rV"}},
    {49, {"SCOM_GET_AUTO", "r"}},
    {50, {"SCOM_LAYER_COLOR", "vvvvv"}},
    {51, {"SCOM_COPY_PAGE", ""}},
    {52, {"SCOM_GET_SYSTEM_FLAG", "vr"}},
    {53, {"SCOM_ALL_SYSTEM_FLAGS", "r"}},
    {54, {"SCOM_PLAY_MOVIE", "s"}},
    {55, {"SCOM_GET_MESSAGE_OPTION", "r"}},
    {56, {nullptr, ""}},
    {57, {"SCOM_GET_START_VALUE", "r"}},
    {58, {"SCOM_CHARACTER", "vvsv"}},
    {59, {"SCOM_MESSAGE_RELEASE", ""}},
    {60, {"SCOM_MOVE_LAYER", "vvvvv"}},
    {61, {"SCOM_SHAKE", "vvvv"}},
    {62, {"SCOM_PART_PICTURE", "vvvsvvvvvvvv"}},
    {63, {nullptr, "vvv"}},
    {64, {"SCOM_PART_ANIMATION", "vvvvvv"}},
    {65, {"SCOM_CLEAR_LAYER", "vv"}},
    {66, {"SCOM_WAIT_SKIPPABLE", "v"}},
    {67, {"SCOM_MESSAGE_STYLE", "v"}},
    {68, {"SCOM_WINDOW_STYLE", "v"}},
    {69, {nullptr, "s"}},
    {70, {"SCOM_ZOOM_LAYER", "vvvv"}},
    {71, {"SCOM_FLASH", "v"}},
    {72, {"SCOM_EXPRESSION", "vvv"}},
    {73, {"SCOM_MESSAGE_CLEAR", ""}},
    {74, {"SCOM_START_SCENARIO", "s"}},
    {75, {nullptr, "v"}},
    {76, {nullptr, "v"}},
    {77, {"SCOM_SET_GAME_FLAG", "v"}},
    {78, {nullptr, "v"}},
    {79, {nullptr, "v"}},
    {80, {nullptr, "v"}},
    {81, {nullptr, ""}},
    {82, {nullptr, "v"}},
    {83, {nullptr, "v"}},
    {84, {nullptr, "vi"}},
    {85, {nullptr, "v"}},
    {86, {nullptr, "v"}},
    {87, {nullptr, "v"}},
    {88, {nullptr, "v"}},
    {89, {nullptr, "vv"}},
    {90, {"SCOM_LOAD_CORPS", "v"}},
    {91, {"SCOM_COPY_CHARACTER", "vv"}},
    {92, {"SCOM_COPY_CORPS", "v"}},
    {93, {"SCOM_SET_CHARACTER_FLAG", "v"}},
    {94, {"SCOM_DELETE_CHARACTER", "v"}},
    {95, {"SCOM_ADD_UNIT", "v"}},
    {96, {"SCOM_RESET_UNIT", "v"}},
    {97, {"SCOM_ADD_STOCK", "v"}},
    {98, {"SCOM_TAKE_STOCK", "v"}},
    {99, {"SCOM_OWN_WEAPON", "vv"}},
    {100, {"SCOM_REMOVE_WEAPON", "v"}},
    {101, {"SCOM_NEW_CORPS", "v"}},
    {102, {"SCOM_GET_INFO", "vsr"}},
    {103, {"SCOM_ADD_FUNDS", "v"}},
    {104, {"SCOM_SELECT_EXTERNAL", "C"}},
    {105, {nullptr, ""}},
    {106, {"SCOM_CHAIN_SCRIPT", "ss"}},
    {107, {"SCOM_SET_CHAPTER", "s"}},
    {108, {"SCOM_SET_PLACE", "s"}},
    {109, {"SCOM_SET_EXPERIENCE", "vsr"}},
    {110, {"SCOM_GO_HOME", "s"}},
    {111, {"SCOM_GET_COSTUME", "vv"}},
    {112, {"SCOM_GET_RECORD_BYTE", "vbr"}},
    {113, {nullptr, ""}},
    {114, {nullptr, ""}},
    {115, {nullptr, ""}},
    {116, {nullptr, ""}},
    {117, {"SCOM_ACHIEVEMENT", "v"}},
    {118, {"SCOM_GET_OUTCOME", "br"}},
    {119, {"SCOM_GET_CAMPAIGN_VALUES", "rr"}},
    {120, {"SCOM_SET_CAMPAIGN_VALUES", "vv"}},
    {121, {"SCOM_MINI_GAME", "vvvv"}},
    {122, {"SCOM_MINI_GAME_BRANCH", "ssss"}},
    {123, {"SCOM_OWN_WEAPON2", "vv"}},
    {124, {"SCOM_MARK_CHARACTER", "v"}},
    {125, {"SCOM_GET_CHARACTER_STATE", "vbr"}},
};

const std::array<ScriptOpcodeInfo, 256>& Table()
{
    static const std::array<ScriptOpcodeInfo, 256> table = [] {
        std::array<ScriptOpcodeInfo, 256> t{};
        for (auto& e : t)
            e = {nullptr, ""};
        for (const Row& r : kRows)
            t[r.op] = r.info;
        return t;
    }();
    return table;
}

} // namespace

const ScriptOpcodeInfo& GetScriptOpcode(uint8_t op)
{
    return Table()[op];
}

int FindScriptOpcode(std::string_view name)
{
    if (name.substr(0, 3) == "OP_") {
        int n = -1;
        auto r = std::from_chars(name.data() + 3, name.data() + name.size(), n);
        if (r.ec != std::errc() || r.ptr != name.data() + name.size() || n < 0 || n > 255)
            return -1;
        return n;
    }
    for (int op = 0; op < 256; ++op) {
        const char* n = Table()[size_t(op)].name;
        if (n && name == n)
            return op;
    }
    return -1;
}

} // namespace ov::script
