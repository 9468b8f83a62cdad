// Missiles: a launcher fires a missile weapon at a hex (command 121). The
// missile becomes a troop of the side's second troop array, strikes its
// target hex at once as a battle against a hex, and is gone.
#pragma once

#include "rules/battle/action_executor.h"
#include "rules/search/optimize_proc.h"

namespace ov::rules {

// Launches from troop (side, troop)'s slot; false (nothing spent) when the
// side's second troop array has no free entry or the weapon is unknown.
bool launchMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                   int side, int troop, int targetCol, int targetRow, int weapon, int slot);
// The missile (side + 100, missile) strikes (col, row); its record is zeroed.
void strikeMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                   int side, int missile, int col, int row);

// How a missile's flight ended.
struct MissileFlight
{
    bool moved = false;     // the missile left its hex
    bool destroyed = false; // interception wiped it out on the way
    HexPos destroyedAt{-1, -1};
    bool removed = false; // out of fuel away from its target: taken off the map
};

// Moves the missile (side + 100, missile) toward (col, row) as far as its
// range and fuel allow, meeting interception on the way (rule option 41).
// `map` is the command's route map of the missile (null: a map of the
// missile's own, built for this flight). True when the missile stands on
// (col, row) or next to it afterwards.
bool flyMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                int side, int missile, int col, int row, const KVOROptimizeProc* map = nullptr,
                MissileFlight* flight = nullptr);

} // namespace ov::rules
