// The map command window's answers to the screen: their words.
#include "rules/mapwin/map_answers.h"

#include "model/game_messages.h"
#include "rules/framework/engine_window.h"
#include "rules/framework/screen_link.h"
#include "rules/framework/zq_framework.h"
#include "rules/mapwin/map_orders.h"

namespace ov::rules {

namespace {

// A hex as a word: row << 16 | column, 0xFFFF in a half for no hex (-1).
uintptr_t HexWord(int col, int row)
{
    // The cast to 16 bits stops a column of -1 from spreading its sign bits over the row. Column
    // 3, row 2 gives 0x00020003.
    return (uintptr_t(uint16_t(row)) << 16) | uintptr_t(uint16_t(col));
}
int HexHalf(uint32_t half)
{
    // Reverses the narrowing in HexWord, which means 65535 cannot serve as a real coordinate.
    return half == 0xFFFF ? -1 : int(half);
}
// A troop as a word: index << 16 | side.
uintptr_t TroopWord(int side, int index)
{
    // Side 1 with index 4 gives 0x00040001. The reader sign-extends both halves, so values have to
    // fit in a signed 16-bit number.
    return (uintptr_t(uint16_t(index)) << 16) | uintptr_t(uint16_t(side));
}

template <class T> T* PtrOf(uintptr_t word)
{
    // Only the address travels in a word. Nothing is copied or owned, so the object must stay
    // alive until the screen is finished with it.
    return reinterpret_cast<T*>(word);
}
uintptr_t WordOf(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
intptr_t SignedWordOf(const void* p)
{
    return intptr_t(reinterpret_cast<uintptr_t>(p));
}

} // namespace

ScreenAnswerMessage ScreenAnswerToMessage(const ScreenAnswer& answer)
{
    using M = ScreenAnswerMessage;
    // The visitor needs a handler for each alternative, so an answer type added to the variant
    // without one does not compile. The switch in ScreenAnswerFromMessage has no such check and
    // must be extended by hand.
    return std::visit(
        OrderVisitor{
            [](const CommandFlagAnswer& x) {
                // Going through uint32_t keeps a negative number from being sign-extended in a
                // 64-bit word. A flag of -1 travels as 0xFFFFFFFF, and int(a) turns it back into
                // -1.
                return M{ov::MSG_COMMAND_FLAG, uintptr_t(uint32_t(x.flag)), 0};
            },
            [](const OrderEndedAnswer& x) {
                return M{ov::MSG_ORDER_ENDED, WordOf(x.done), 0};
            },
            [](const CommandPanelAnswer& x) {
                return M{ov::MSG_COMMAND_PANEL, uintptr_t(uint32_t(x.percent)), intptr_t(x.flag)};
            },
            [](const MapRefreshAnswer&) {
                return M{ov::MSG_MAP_REFRESH, 0, 0};
            },
            [](const TroopListAnswer& x) {
                return M{ov::MSG_TROOP_LIST, WordOf(x.record), SignedWordOf(x.done)};
            },
            [](const ChoiceListAnswer& x) {
                return M{ov::REQ_LIST, WordOf(x.request), SignedWordOf(x.done)};
            },
            [](const ForecastAnswer& x) {
                return M{ov::REQ_FORECAST, WordOf(x.request), SignedWordOf(x.done)};
            },
            [](const PlaceAnswer& x) {
                // Both coordinates share the first word, which leaves the second free for the
                // event.
                return M{ov::REQ_PLACE, HexWord(x.col, x.row), SignedWordOf(x.done)};
            },
            [](const MergeDialogAnswer& x) {
                return M{ov::REQ_MERGE_DIALOG, WordOf(x.request), SignedWordOf(x.done)};
            },
            [](const QuestionAnswer& x) {
                return M{ov::REQ_DIALOG, uintptr_t(uint32_t(x.question)), SignedWordOf(x.done)};
            },
            [](const ArmamentAnswer& x) {
                return M{ov::REQ_ARMAMENT, TroopWord(x.side, x.index), SignedWordOf(x.done)};
            },
            [](const SystemMessageAnswer& x) {
                return M{ov::REQ_SYSTEM_MESSAGE, uintptr_t(uint32_t(x.number)), SignedWordOf(x.done)};
            },
            [](const MapWindowAnswer& x) {
                return M{ov::REQ_MAP_WINDOW, uintptr_t(uint32_t(x.window)), 0};
            },
            [](const SyncAnswer& x) {
                return M{ov::REQ_SYNC, uintptr_t(uint32_t(x.flag)), SignedWordOf(x.done)};
            },
            [](const InputPhaseAnswer& x) {
                // The flag is already as wide as the second word and passes through unchanged,
                // unlike the int fields.
                return M{ov::REQ_INPUT_PHASE, uintptr_t(uint32_t(x.result)), x.flag};
            },
            [](const ScreenRefreshAnswer& x) {
                return M{ov::REQ_SCREEN_REFRESH, WordOf(x.done), 0};
            },
            [](const ShowHexAnswer& x) {
                return M{ov::MSG_SHOW_HEX, HexWord(x.col, x.row), 0};
            },
            [](const WeaponChoiceAnswer& x) {
                return M{ov::REQ_WEAPON_CHOICE, uintptr_t(uint32_t(x.usable)), 0};
            },
        },
        answer);
}

std::optional<ScreenAnswer> ScreenAnswerFromMessage(uint32_t message, uintptr_t a, intptr_t b)
{
    // Formed for every message but used only in the cases whose second word is an event. Elsewhere
    // b may be a plain number, so this pointer must not be followed there.
    zqCEvent* const second = PtrOf<zqCEvent>(uintptr_t(b));
    // The halves matter only for words built by HexWord or TroopWord; the other cases read a as a
    // whole.
    const uint32_t low = uint32_t(a) & 0xFFFF, high = (uint32_t(a) >> 16) & 0xFFFF;
    switch (message) {
    case ov::MSG_COMMAND_FLAG:
        return CommandFlagAnswer{int(a)};
    case ov::MSG_ORDER_ENDED:
        return OrderEndedAnswer{PtrOf<zqCEvent>(a)};
    case ov::MSG_COMMAND_PANEL:
        return CommandPanelAnswer{int(a), int(b)};
    case ov::MSG_MAP_REFRESH:
        return MapRefreshAnswer{};
    case ov::MSG_TROOP_LIST:
        return TroopListAnswer{PtrOf<const TroopListRecord>(a), second};
    case ov::REQ_LIST:
        return ChoiceListAnswer{PtrOf<const CandidateListRequest>(a), second};
    case ov::REQ_FORECAST:
        return ForecastAnswer{PtrOf<const ForecastRequest>(a), second};
    case ov::REQ_PLACE:
        // HexHalf restores -1 for a missing coordinate, so a placement without a hex survives the
        // round trip.
        return PlaceAnswer{HexHalf(low), HexHalf(high), second};
    case ov::REQ_MERGE_DIALOG:
        return MergeDialogAnswer{PtrOf<const MergeRequest>(a), second};
    case ov::REQ_DIALOG:
        return QuestionAnswer{int(a), second};
    case ov::REQ_ARMAMENT:
        // Troop halves are sign-extended instead: 0xFFFF comes back as -1, but 0x8000 and above
        // also turn negative, which hex halves do not.
        return ArmamentAnswer{int(int16_t(low)), int(int16_t(high)), second};
    case ov::REQ_SYSTEM_MESSAGE:
        return SystemMessageAnswer{int(a), second};
    case ov::REQ_MAP_WINDOW:
        return MapWindowAnswer{int(a)};
    case ov::REQ_SYNC:
        return SyncAnswer{int(a), second};
    case ov::REQ_INPUT_PHASE:
        return InputPhaseAnswer{int(a), b};
    case ov::REQ_SCREEN_REFRESH:
        return ScreenRefreshAnswer{PtrOf<zqCEvent>(a)};
    case ov::MSG_SHOW_HEX:
        return ShowHexAnswer{HexHalf(low), HexHalf(high)};
    case ov::REQ_WEAPON_CHOICE:
        return WeaponChoiceAnswer{int(a)};
    default:
        // An empty result tells the caller that the number is not an answer, so it can handle the
        // message in another way.
        return std::nullopt;
    }
}

void SetAnswerEvent(ScreenAnswer& answer, zqCEvent* done)
{
    std::visit(
        [done](auto& x) {
            // The check is made at compile time for each alternative. Answers without a done field
            // are left untouched, and a new type with one is covered without a change here.
            if constexpr (requires { x.done; })
                x.done = done;
        },
        answer);
}

zqCEvent* AnswerEvent(const ScreenAnswer& answer)
{
    return std::visit(
        [](const auto& x) -> zqCEvent* {
            if constexpr (requires { x.done; })
                return x.done;
            else
                return nullptr;
        },
        answer);
}

void SendScreenAnswer(const ScreenAnswer& answer)
{
    // Without a main window nothing is sent and nobody receives the event, so a caller must not
    // wait for it in that case.
    if (KVORMainWindow* w = GetAppMainWin()) {
        const ScreenAnswerMessage m = ScreenAnswerToMessage(answer);
        w->sendMessage(m.message, WPARAM(m.a), LPARAM(m.b));
    }
}

void PostScreenAnswer(const ScreenAnswer& answer)
{
    if (KVORMainWindow* w = GetAppMainWin()) {
        // The message holds addresses, not copies. A posted answer's request record and event
        // therefore have to outlive this call, until the screen has dealt with them.
        const ScreenAnswerMessage m = ScreenAnswerToMessage(answer);
        w->postMessage(m.message, WPARAM(m.a), LPARAM(m.b));
    }
}

void NotifyScreenAnswer(ScreenLink& link, const ScreenAnswer& answer)
{
    const ScreenAnswerMessage m = ScreenAnswerToMessage(answer);
    link.notify(int(m.message), int(m.a), int(m.b));
}

} // namespace ov::rules
