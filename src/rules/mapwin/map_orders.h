// The orders the battle screen gives the map command window, as values.
//
// A human side's input (GPlayer) and the screen's services build a MapOrder
// and hand it to SendMapOrder or PostMapOrder: the order is left in the order
// box under a ticket and the ticket travels to the map command thread in one
// message (MW_ORDER), so the orders keep their place among the window's other
// messages and a send still runs the handler before it returns. The window
// takes the order back by its ticket and runs its handler
// (KVORMapWin::takeOrder).
//
// The numbered messages MW_HEX_CLICK .. MW_RESULT_PLACEMENT stay the window's
// protocol for whoever speaks in words (the order scripts, the rules tests):
// MapOrderFromMessage and MapOrderToMessage translate between the two.
#pragma once

#include "system/p_message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace ov {
// The map command window's message that carries an order's ticket (first
// word); its other messages are in model/game_messages.h.
constexpr uint32_t MW_ORDER = 1205;
}  // namespace ov

namespace ov::rules {

// A hex was clicked (column, row).
struct HexClickOrder
{
    int col = 0, row = 0;
    bool operator==(const HexClickOrder&) const = default;
};
// Start an order for this troop.
struct SelectTroopOrder
{
    int side = 0, index = 0;
    bool operator==(const SelectTroopOrder&) const = default;
};
// Prepare the command (its command code).
struct PrepareOrder
{
    int code = 0;
    bool operator==(const PrepareOrder&) const = default;
};
// Execute the command at the pending target.
struct ExecuteOrder
{
    int code = 0;
    bool operator==(const ExecuteOrder&) const = default;
};
// The window's order state as the screen saw it change.
enum class OrderStateNotice
{
    ATTACK_TARGETS, // attack targets shown
    DROP_CHOSEN,    // air-drop hex chosen
    STARTED         // order started
};
struct OrderStateOrder
{
    OrderStateNotice state = OrderStateNotice::STARTED;
    bool operator==(const OrderStateOrder&) const = default;
};
// The weapon slot from a weapon command code (slot = code - 101).
struct WeaponSlotOrder
{
    int code = 0;
    bool operator==(const WeaponSlotOrder&) const = default;
};
// The value of a weapon choice (WeaponChoiceOrder): the command variant the
// window keeps as its last choice. Every choice clears the target marks; the
// first four then prepare a command again (or clear the movement marks), the
// others are only kept.
namespace weaponchoice {
inline constexpr int CLEAR_MARKS = 0;    // the movement marks cleared (a troop or a menu command chosen)
inline constexpr int ATTACK = 1;         // the attack prepared again, with the window's weapon slot
inline constexpr int MERGE = 2;          // the merge prepared again
inline constexpr int DESTROY = 4;        // the destroy command prepared again
inline constexpr int BUILD_BRIDGE = 5;   // kept only: the bridge command chosen
inline constexpr int REPAIR = 8;         // kept only: the repair command chosen
inline constexpr int WEAPON_WINDOW = 10; // kept only: the weapon window opened
inline constexpr int REMOVE_MINES = 15;  // kept only: the mine clearing chosen
}  // namespace weaponchoice

// A weapon choice was made (a weaponchoice:: value).
struct WeaponChoiceOrder
{
    int choice = weaponchoice::CLEAR_MARKS;
    bool operator==(const WeaponChoiceOrder&) const = default;
};
// Prepare a weapon command again: code 103 with the given slot; 105, 109,
// 110, 114 and 116 with the window's own weapon slot (their slot is carried
// but not read).
struct PrepareAgainOrder
{
    int code = 0, slot = 0;
    bool operator==(const PrepareAgainOrder&) const = default;
};
// The saved hex marks: put back, saved, zeroed.
enum class MarksAction
{
    RESTORE,
    SAVE,
    ZERO
};
struct MarksOrder
{
    MarksAction action = MarksAction::SAVE;
    bool operator==(const MarksOrder&) const = default;
};
// The next command code.
struct NextCodeOrder
{
    int code = 0;
    bool operator==(const NextCodeOrder&) const = default;
};
// Reset the order display.
struct ResetDisplayOrder
{
    bool operator==(const ResetDisplayOrder&) const = default;
};
// Choose among the special troops at a hex.
struct SpecialChoiceOrder
{
    int col = 0, row = 0;
    bool operator==(const SpecialChoiceOrder&) const = default;
};
// The command result the map command window hands the side controller
// (REQ_INPUT_PHASE's first value, GPlayer::SetCommandResult): what the
// player's input comes to, read by the controller's next step.
namespace cmdresult {
inline constexpr int NOTHING = 0;     // nothing there, or the step cancelled: back to idle
inline constexpr int CHOOSE = 1;      // a choice is open (the stack popup): the selection state
inline constexpr int PRODUCTION = 2;  // a production base at the hex (its panel with the result flag)
inline constexpr int TROOP = 3;       // a troop picked, or back to its command menu
inline constexpr int TARGET_HEX = 4;  // the supply's target hex again
inline constexpr int DEPLOYMENT = 5;  // back to deployment: the turn handed over, or the special choice ended
inline constexpr int ACTED = 6;       // the command ran: the sequence finishes
inline constexpr int DECLINED = 7;    // the choice declined: back to the command
inline constexpr int PLACEMENT = 8;   // a placement at the hex
inline constexpr int NONE = 9;        // no result yet
}  // namespace cmdresult

// Enter an input phase (cmdresult::PRODUCTION or cmdresult::PLACEMENT).
struct InputPhaseOrder
{
    int phase = cmdresult::PRODUCTION;
    bool operator==(const InputPhaseOrder&) const = default;
};

using MapOrder = std::variant<HexClickOrder, SelectTroopOrder, PrepareOrder, ExecuteOrder, OrderStateOrder,
                              WeaponSlotOrder, WeaponChoiceOrder, PrepareAgainOrder, MarksOrder, NextCodeOrder,
                              ResetDisplayOrder, SpecialChoiceOrder, InputPhaseOrder>;

// One handler per kind of order, for std::visit.
template <class... F> struct OrderVisitor : F...
{
    using F::operator()...;
};
template <class... F> OrderVisitor(F...) -> OrderVisitor<F...>;

// An order in the window's words.
struct MapOrderMessage
{
    uint32_t message = 0, first = 0, second = 0;
    bool operator==(const MapOrderMessage&) const = default;
};

MapOrderMessage MapOrderToMessage(const MapOrder& order);
// The order a numbered message carries (none for other messages).
std::optional<MapOrder> MapOrderFromMessage(uint32_t message, uint32_t first, uint32_t second);
// "name a b" for logs and test failures.
std::string DescribeMapOrder(const MapOrder& order);

// The order box: a left order's ticket, and the order taken back by it (none
// when the ticket is unknown or was taken). The box keeps the newest 256
// orders: a post the message queue dropped is forgotten in time.
uint32_t DepositMapOrder(const MapOrder& order);
std::optional<MapOrder> TakeMapOrder(uint32_t ticket);
// The order under a ticket, left in the box (tests watching the messages).
std::optional<MapOrder> PeekMapOrder(uint32_t ticket);
// Empties the box (the map command thread's end).
void ClearMapOrders();

// Hands the order to the window: sent (the handler has run on return, its
// result returned), posted, or posted with the answer callback.
int SendMapOrder(int window, const MapOrder& order);
void PostMapOrder(int window, const MapOrder& order);
void PostMapOrderWithAnswer(int window, const MapOrder& order, ov::system::PMsgCallback callback, uintptr_t data);

}  // namespace ov::rules
