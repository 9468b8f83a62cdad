// The map command window's orders: their words and the order box.
#include "rules/mapwin/map_orders.h"

#include "model/game_messages.h"
#include "rules/commands/command_rules.h"
#include "rules/mapwin/map_win_services.h"

#include <deque>
#include <mutex>
#include <utility>

namespace ov::rules {

namespace {

// The weapon commands prepared again, by their messages.
constexpr std::pair<uint32_t, int> ORDER_PREPARE_AGAIN[] = {
    {ov::MW_PREPARE_AGAIN_DESTROY, CMD_DESTROY}, {ov::MW_PREPARE_AGAIN_REPAIR, CMD_REPAIR}, {ov::MW_PREPARE_AGAIN_BUILD_BRIDGE, CMD_BUILD_BRIDGE},
    {ov::MW_PREPARE_AGAIN_JAMMING, CMD_JAMMING}, {ov::MW_PREPARE_AGAIN_AIR_DROP, CMD_AIR_DROP}, {ov::MW_PREPARE_AGAIN_MERGE, CMD_MERGE}};

// Each row is read both ways: MapOrderToMessage searches by the state and MapOrderFromMessage by
// the message. Keep both columns free of repeats, since the first match wins and a repeated value
// would not come back as the order it was.
constexpr std::pair<uint32_t, OrderStateNotice> ORDER_STATES[] = {{ov::MW_STATE_ATTACK, OrderStateNotice::ATTACK_TARGETS},
                                                            {ov::MW_STATE_DROP_CHOSEN, OrderStateNotice::DROP_CHOSEN},
                                                            {ov::MW_STATE_ORDER, OrderStateNotice::STARTED}};

// Searched from either column like the table above, so an action added to MarksAction needs a row
// here to have a word at all.
constexpr std::pair<uint32_t, MarksAction> ORDER_MARKS[] = {{ov::MW_RESTORE_MARKS, MarksAction::RESTORE},
                                                      {ov::MW_SAVE_MARKS, MarksAction::SAVE},
                                                      {ov::MW_ZERO_MARKS, MarksAction::ZERO}};

struct OrderBoxData
{
    // Guards both fields below, because orders are left by one thread and taken by another.
    std::mutex lock;
    uint32_t next = 1;
    // Oldest at the front: deposits go to the back, so dropping the front drops the order that has
    // waited longest.
    std::deque<std::pair<uint32_t, MapOrder>> orders;
};

OrderBoxData& OrderBox()
{
    // Built on the first call, which the language makes safe between threads, and then shared by
    // every caller in the process.
    static OrderBoxData box;
    return box;
}

constexpr size_t ORDER_BOX_SIZE = 256;

} // namespace

MapOrderMessage MapOrderToMessage(const MapOrder& order)
{
    // There is no catch-all handler, so a new kind added to MapOrder fails to compile here until
    // it has its own word. The kinds looked up in a table give an all-zero message when their
    // value has no row.
    return std::visit(
        OrderVisitor{
            [](const HexClickOrder& o) { return MapOrderMessage{ov::MW_HEX_CLICK, 0, PackHalves(o.col, o.row)}; },
            [](const SelectTroopOrder& o) { return MapOrderMessage{ov::MW_SELECT, PackHalves(o.side, o.index), 0}; },
            [](const PrepareOrder& o) { return MapOrderMessage{ov::MW_PREPARE, uint32_t(o.code), 0}; },
            [](const ExecuteOrder& o) { return MapOrderMessage{ov::MW_EXECUTE, uint32_t(o.code), 0}; },
            [](const OrderStateOrder& o) {
                for (const auto& [message, state] : ORDER_STATES)
                    if (state == o.state)
                        return MapOrderMessage{message, 0, 0};
                return MapOrderMessage{};
            },
            [](const WeaponSlotOrder& o) { return MapOrderMessage{ov::MW_WEAPON_SLOT_CODE, uint32_t(o.code), 0}; },
            [](const WeaponChoiceOrder& o) { return MapOrderMessage{ov::MW_WEAPON_CHOICE, uint32_t(o.choice), 0}; },
            [](const PrepareAgainOrder& o) {
                for (const auto& [message, code] : ORDER_PREPARE_AGAIN)
                    if (code == o.code)
                        return MapOrderMessage{message, uint32_t(o.slot), 0};
                return MapOrderMessage{};
            },
            [](const MarksOrder& o) {
                for (const auto& [message, action] : ORDER_MARKS)
                    if (action == o.action)
                        return MapOrderMessage{message, 0, 0};
                return MapOrderMessage{};
            },
            [](const NextCodeOrder& o) { return MapOrderMessage{ov::MW_NEXT_CODE, uint32_t(o.code), 0}; },
            [](const ResetDisplayOrder&) { return MapOrderMessage{ov::MW_RESET_DISPLAY, 0, 0}; },
            [](const SpecialChoiceOrder& o) {
                return MapOrderMessage{ov::MW_SPECIAL_CHOICE, PackHalves(o.col, o.row), 0};
            },
            [](const InputPhaseOrder& o) {
                // Any phase other than PLACEMENT goes out as the production word.
                return MapOrderMessage{o.phase == cmdresult::PLACEMENT ? uint32_t(ov::MW_RESULT_PLACEMENT)
                                                                       : uint32_t(ov::MW_RESULT_PRODUCTION),
                                       0, 0};
            },
        },
        order);
}

std::optional<MapOrder> MapOrderFromMessage(uint32_t message, uint32_t first, uint32_t second)
{
    switch (message) {
    // The click carries its hex in the second word, while the special choice below carries its hex
    // in the first.
    case ov::MW_HEX_CLICK:
        return HexClickOrder{LowHalf(second), HighHalf(second)};
    // Side in the low half, index in the high half: a first word of 0x00050002 is side 2, index 5.
    case ov::MW_SELECT:
        // The troop's halves are read unsigned: a side or index out of range
        // is refused by the handler, never wrapped to a negative one.
        return SelectTroopOrder{int(first & 0xFFFF), int(first >> 16)};
    case ov::MW_PREPARE:
        return PrepareOrder{int(first)};
    case ov::MW_EXECUTE:
        return ExecuteOrder{int(first)};
    case ov::MW_WEAPON_SLOT_CODE:
        return WeaponSlotOrder{int(first)};
    case ov::MW_WEAPON_CHOICE:
        return WeaponChoiceOrder{int(first)};
    case ov::MW_NEXT_CODE:
        return NextCodeOrder{int(first)};
    case ov::MW_RESET_DISPLAY:
        return ResetDisplayOrder{};
    case ov::MW_SPECIAL_CHOICE:
        return SpecialChoiceOrder{LowHalf(first), HighHalf(first)};
    case ov::MW_RESULT_PRODUCTION:
        return InputPhaseOrder{cmdresult::PRODUCTION};
    case ov::MW_RESULT_PLACEMENT:
        return InputPhaseOrder{cmdresult::PLACEMENT};
    default:
        break;
    }
    // The remaining words have their value in a table row and are tried once the switch has found
    // nothing.
    for (const auto& [m, state] : ORDER_STATES)
        if (m == message)
            return OrderStateOrder{state};
    // The slot is carried for all these codes, whichever of them uses it later.
    for (const auto& [m, code] : ORDER_PREPARE_AGAIN)
        if (m == message)
            return PrepareAgainOrder{code, int(first)};
    for (const auto& [m, action] : ORDER_MARKS)
        if (m == message)
            return MarksOrder{action};
    // An empty result tells KVORMapWin::onMessage to leave the message unhandled.
    return std::nullopt;
}

std::string DescribeMapOrder(const MapOrder& order)
{
    // Goes through the numbered form, so the text is the message number and one word in decimal.
    // Side 2, index 5 packs to 5 * 65536 + 2 and is shown as 327682.
    const MapOrderMessage m = MapOrderToMessage(order);
    return std::to_string(m.message) + " " + std::to_string(m.message == ov::MW_HEX_CLICK ? m.second : m.first);
}

uint32_t DepositMapOrder(const MapOrder& order)
{
    OrderBoxData& box = OrderBox();
    std::lock_guard guard(box.lock);
    // Room is made before the new order goes in, so the box holds 256 at most. The ticket of a
    // dropped order may still arrive, and TakeMapOrder then finds nothing for it.
    if (box.orders.size() >= ORDER_BOX_SIZE)
        box.orders.pop_front();
    const uint32_t ticket = box.next++;
    // After ticket 4294967295 the counter wraps to 0 and is moved on to 1, so 0 is never given out
    // as a ticket.
    if (box.next == 0)
        box.next = 1;
    box.orders.emplace_back(ticket, order);
    return ticket;
}

// Finding and erasing happen under one hold of the lock, so a ticket yields its order once even if
// two threads ask for it.
std::optional<MapOrder> TakeMapOrder(uint32_t ticket)
{
    OrderBoxData& box = OrderBox();
    std::lock_guard guard(box.lock);
    for (auto it = box.orders.begin(); it != box.orders.end(); ++it) {
        if (it->first == ticket) {
            // Moved out first, because the erase destroys the element and ends the iterator.
            MapOrder order = std::move(it->second);
            box.orders.erase(it);
            return order;
        }
    }
    return std::nullopt;
}

std::optional<MapOrder> PeekMapOrder(uint32_t ticket)
{
    OrderBoxData& box = OrderBox();
    std::lock_guard guard(box.lock);
    // Returns a copy, so the order can still be taken by its ticket afterwards.
    for (const auto& [t, order] : box.orders)
        if (t == ticket)
            return order;
    return std::nullopt;
}

void ClearMapOrders()
{
    OrderBoxData& box = OrderBox();
    std::lock_guard guard(box.lock);
    // The ticket counter is left running, so a late message with an old ticket does not pick up an
    // order deposited after the clearing.
    box.orders.clear();
}

int SendMapOrder(int window, const MapOrder& order)
{
    // The deposit is an argument and so is finished before the message leaves: the handler finds
    // the order under its ticket.
    return ov::system::p_send_message(window, ov::MW_ORDER, DepositMapOrder(order), 0);
}

void PostMapOrder(int window, const MapOrder& order)
{
    ov::system::p_post_message(window, ov::MW_ORDER, DepositMapOrder(order), 0);
}

void PostMapOrderWithAnswer(int window, const MapOrder& order, ov::system::PMsgCallback callback, uintptr_t data)
{
    ov::system::p_post_message_callback(window, ov::MW_ORDER, DepositMapOrder(order), 0, callback, data);
}

}  // namespace ov::rules
