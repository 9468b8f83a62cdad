// Placing a new troop on the map and the test whether a hangar unit may
// stand on a hex: the services the army organisation (and later the rules'
// production) use. One implementation for both callers.
#pragma once

#include <cstdint>

namespace ov::model {

class KVORDocument;

// Troop flag of a troop placed this turn.
inline constexpr uint16_t TROOP_PLACED_THIS_TURN = 0x0400;

// A new troop of `side` with `members` members of `weapon` at (col, row):
// its index in the side's main array, or -1. Refused when the side's valid
// troops fill its capacity, when rule option 6 is on and the side's
// placement count (word 120) has reached its limit (word 122), when the
// weapon is unknown, when the side's funds do not cover the cost, or, outside
// a base, when the hex's terrain does not admit the weapon's movement type.
// The troop takes the weapon's default set and full strengths; the side pays
// and its placement count grows. With `inBase` it takes the first free of
// the base's six slots, else it stands on the hex in its layer.
int CreateTroop(KVORDocument& doc, int col, int row, int side, int weapon, int members, bool inBase);

// The hangar unit with the key sorties at (col, row) as a new troop of the
// current side: its record (member, strengths, ammunition, fuel, name) with
// the in-base flag, in a reusable slot of the side's main array, in the
// first free occupant slot of the base at the hex when there is one; the
// hangar unit leaves the corps. The new troop's index; -2 when the side has
// no free troop slot (or no troop number left), -1 when no unit in use has
// the key or its weapon is not a known weapon. (The document operation
// placeCorpsUnit of the windows.)
int PlaceCorpsUnit(KVORDocument& doc, uint32_t key, int col, int row);

// Whether hangar unit `unit` may stand on (col, row) for the current side:
// in use with a member, the side has troop room left, and the move class of
// the unit's weapon has its bit in `moveClassMask`.
bool CanCorpsUnitEnterLand(KVORDocument& doc, int unit, int col, int row, int moveClassMask);

// The character a troop of `side` gets when a new game starts: among the
// characters of the side's character-use set (ascending) and then the
// generic crew 501, those that are generic (key 500 or more) or neither
// aboard nor dead; the one with the smallest ordering word below
// kCharacterOrderLimit wins, the first on ties. -1 when none qualifies.
// The ordering word is the record's `hiringCost`.
inline constexpr int kCharacterOrderLimit = 0x8FFF;
int ChooseCharacter(KVORDocument& doc, int weapon, int side);

} // namespace ov::model
