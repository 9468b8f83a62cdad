// Replenishment and repair of troops at bases in their side's supply phase.
#pragma once

#include "rules/doc_adapter.h"

namespace ov::rules {

// Strength the troop's nominal member places lack.
int MissingStrength(KVORDocument& doc, int side, int index);
// Members the troop may take this phase (production count, or its missing strength).
int ReplenishRate(KVORDocument& doc, int side, int index);
// Members it will take: places free, the weapon's member count and the funds.
int CountReplenish(KVORDocument& doc, int side, int index);
// Strength points it will be repaired by (halved at a base that cannot serve
// its weapon, limited by the funds unless its carrier repairs it).
int CountRepair(KVORDocument& doc, int side, int index, bool fromCarrier);
// Adds up to count full-strength members (as the funds allow) and pays for them.
void ReplenishTroop(KVORDocument& doc, int side, int index, int count);
// Spreads the points over the members below full strength and pays for them.
void RepairTroop(KVORDocument& doc, int side, int index, int points);
// Repair and replenishment as counted; every service is granted.
void ServiceTroop(KVORDocument& doc, int side, int index, bool replenish, bool repair);
// The base service of a troop on a base hex, then of the troops it carries.
void SupplyTroop(KVORDocument& doc, int side, int index);

} // namespace ov::rules
