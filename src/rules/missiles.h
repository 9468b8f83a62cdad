// Missiles: a launcher fires a missile weapon at a hex (command 121). The
// missile becomes a troop of the side's second troop array, strikes its
// target hex at once as a battle against a hex, and is gone.
#pragma once

#include "rules/action_executor.h"

namespace ov::rules {

// Launches from troop (side, troop)'s slot; false (nothing spent) when the
// side's second troop array has no free entry or the weapon is unknown.
bool launchMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                   int side, int troop, int targetCol, int targetRow, int weapon, int slot);
// The missile (side + 100, missile) strikes (col, row); its record is zeroed.
void strikeMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                   int side, int missile, int col, int row);

} // namespace ov::rules
