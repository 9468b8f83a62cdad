// What a troop does on the hex where its move ended: taking a base and
// building an airfield.
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// Occupation power: 4 for a weapon whose full unit is one member, else the
// member count; plus the bonus; plus that sum times the percentage / 100.
int OccupationPower(int members, bool singleMemberUnit, int bonus, int percent);

struct OccupationResult
{
    bool taken = false;
    int durabilityLeft = 0;
};

// The troop's side occupies the base on its hex with `power` (rule option
// 20 wears the base's durability down first; without it the base falls at
// once). On its own side's base with option 20 the power mends the
// durability up to the land's maximum. Nothing without a base.
OccupationResult OccupyBaseWithPower(KVORDocument& doc, int code, int troop, int power);

// Command 122: the troop's hex becomes an airfield with a new base of the
// troop's side. Refused (false, nothing changed) when the hex's land does
// not allow it, no airfield land exists, or the base table is full.
bool BuildAirfield(KVORDocument& doc, int code, int troop);

} // namespace ov::rules
