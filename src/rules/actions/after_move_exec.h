// What runs once a troop's walk has ended: the troop leaves the base or
// carrier it started in, the command it was given on the hex it reached
// (attack with its confirmation, self-destruct attack, the special actions,
// occupation, stowing, boarding, merging, change of form, disbanding,
// building, mine clearing, missile launch), the acted mark, the crash of an
// aircraft left without fuel, and the arrival of escort units at their goal.
#pragma once

#include "rules/battle/action_executor.h"
#include "rules/moves/route_walk.h"

#include <array>

namespace ov::rules {

struct AfterMoveResult
{
    bool ran = false;       // the command was carried out on its target hex
    bool fought = false;    // an attack went ahead
    bool keepsTurn = false; // the troop may act again
    bool crashed = false;   // an aircraft without fuel away from anything that refuels it
    bool removed = false;   // the troop is gone (no members, crash, disband, emptied by a merge)
    int arrived = 0;        // escort units (the troop and its cargo) that reached their goal
};

// Request 1190 after a move: the prepared attack, 0 when the attacker's side
// is human (else 1), and the kind 2.
struct AttackConfirmRequest
{
    BattleForecastRecord* record = nullptr;
    int who = 0;
    int kind = 2;
};

// A hex packed into one command parameter: column in the low, row in the
// high 16 bits.
HexPos UnpackCommandHex(int packed);
int PackCommandHex(int col, int row);

// The goal hex of an escort unit, (-1, -1) for a troop that is not one.
HexPos TroopGoalHex(const TroopRecord& t);
void SetTroopGoalHex(TroopRecord& t, int col, int row);

// An escort unit (code 0-7) standing on its goal leaves the map: the side's
// arrived members and, in `arrivals`, its arrivals grow; change bit 3 (and
// bit 2 when it carried troops) is set; its record is erased. True when it
// arrived.
bool checkTroopArrival(KVORDocument& doc, ActionState& state, ScreenLink& link, int code, int troop,
                       std::array<int, 8>* arrivals = nullptr);

// Applies the arrival check to every troop the carrier (code, troop) holds,
// carriers inside first; an arrived troop leaves the cargo. Returns the
// number that arrived.
int unloadArrivedCargo(KVORDocument& doc, ActionState& state, ScreenLink& link, int code, int troop,
                       std::array<int, 8>* arrivals = nullptr);

// Command 123: an active troop that has not acted resupplies from its
// carrier, the base on its hex or a neighbouring service troop. False when
// the troop may not.
bool resupplyActingTroop(KVORDocument& doc, int code, int troop);
// Command 123 with a chosen source: the troop is resupplied by the first
// troop of its side on hex `hex` (row << 16 | column) that can service it.
// False when the troop may not or no troop there can serve it.
bool resupplyActingTroopFrom(KVORDocument& doc, int code, int troop, uint32_t hex);

// The command a troop carries out where its walk ended: the acting troop
// (side code and index), the command's target hex, the command and its two
// values. Values by command: 103 target hex and weapon slot; 104 target troop
// key and slot; 105/106 target column and row; 110 bridge and far hex; 113
// the two hexes of a road; 117/124 the mine hex; 121 target hex and weapon
// number | slot << 16; 123 1 and the serving hex; hexes packed
// column | row << 16.
struct AfterMoveCommand
{
    int code = 0, troop = 0;
    HexPos target{-1, -1};
    int command = 0, param1 = 0, param2 = 0;
    // The command of a walked order: its troop, target and values, and the
    // command the walk carried.
    static AfterMoveCommand Of(const RouteWalkOrder& order, const WalkResult& walk)
    {
        return {order.code, order.troop, order.target, walk.command, order.param1, order.param2};
    }
};

// Runs the command after the walk (`walk`) in the world the walk had;
// `world.action` holds the prepared attack for command 101. `arrivals`
// counts the escort units that reached their goal.
AfterMoveResult executeAfterMove(const RouteWalkWorld& world, const AfterMoveCommand& order,
                                 const WalkResult& walk, std::array<int, 8>* arrivals = nullptr);

} // namespace ov::rules
