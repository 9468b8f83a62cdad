// Level changes and ammunition prices of the phase steps that the battle and
// command rules share: the level-change display of a troop that gained a
// level, and what refilling a troop's armament set costs.
#pragma once

#include "rules/framework/screen_link.h"

namespace ov::rules {

// Shows a troop's level change at its hex (request 1228) when its level rose
// below 9, the display setting is on and the viewing side sees the troop.
// Returns whether the display was asked for.
bool noteLevelUp(KVORDocument& doc, ScreenLink& link, int side, int troop, int col, int row, int expBefore,
                 int expAfter, bool levelEffect);
// With rule option 7: the price of a full load of the set for the troop's
// present members, rounded up per slot; 0 with the option off.
int getAmmoCostOf(KVORDocument& doc, int side, int troop, int set);

} // namespace ov::rules
