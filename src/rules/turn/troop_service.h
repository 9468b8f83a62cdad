// Replenishment and repair of troops at bases in their side's supply phase.
#pragma once

#include "rules/framework/doc_adapter.h"

#include <array>
#include <functional>

namespace ov::rules {

// The record of the supply and repair dialog (request 1144): what the troop
// would get; the screens answer in the two answer bytes.
struct SupplyRecord
{
    int32_t side = 0, index = 0;
    int32_t replenish = 0, repair = 0;
    uint8_t fromCarrier = 0;
    uint8_t replenishAnswer = 0, repairAnswer = 0;
    uint8_t spare = 0;
};
// The record of the resupply dialog (request 1145, 56 bytes): four service
// entries, in this order: fuel, ordinary ammunition, engineering supplies
// (armament kind 11) and kind-6 supplies. The rules fill needed, cost and
// available (chosen starts as available); the screens answer in chosen.
struct SupplyDialogEntry
{
    uint8_t needed = 0;
    int32_t cost = 0;
    uint8_t available = 0, chosen = 0;
};
struct SupplyDialogRecord
{
    int32_t side = 0, index = 0;
    std::array<SupplyDialogEntry, 4> entries{};
};
static_assert(sizeof(SupplyDialogRecord) == 56, "the resupply dialog's record is 56 bytes");
static_assert(sizeof(SupplyRecord) == 20, "the supply and repair record is 20 bytes");

// The resupply request as the dialog shows it, and the dialog's choice taken
// back (a service stays granted only when it was chosen).
SupplyDialogRecord SupplyDialogOf(const ov::model::SupplyRequest& req);
void TakeSupplyChoice(const SupplyDialogRecord& record, ov::model::SupplyRequest& req);

// The dialog put to a human side before its troop is serviced. Set per
// thread (the turn thread sets it for its phase steps); without one every
// service is granted.
using SupplyAsk = std::function<void(SupplyRecord&)>;
void SetSupplyAsk(SupplyAsk ask);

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
// A carrier's repair costs no funds: the carrier uses one unit of its supplies.
void RepairTroop(KVORDocument& doc, int side, int index, int points, bool fromCarrier = false);
// Repair and replenishment as counted; every service is granted.
void ServiceTroop(KVORDocument& doc, int side, int index, bool replenish, bool repair);
// The base service of a troop on a base hex, then of the troops it carries.
void SupplyTroop(KVORDocument& doc, int side, int index);
// A carried flying troop is repaired by a carrier that holds supplies (rule option 36).
void SupplyCarriedTroop(KVORDocument& doc, int side, int index);

} // namespace ov::rules
