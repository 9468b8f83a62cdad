// Resupply of a troop: what it needs, what its side can pay, and who may
// service it.
#include "model/corps_state.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/troop_internal.h"
#include "model/troop_supply_notice.h"
#include "model/turn_state.h"

#include <algorithm>

namespace ov::model {

using namespace troop_detail;

namespace {
// Sorts a slot's ammo into one of the three ammo parts of a SupplyRequest: 0 engineering, 1
// supply, 2 everything else. BuildSupplyRequest and ApplySupply must both use it, or a slot would
// be paid for under one part and filled under another.
int PartOfKind(int kind)
{
    return kind == ARMS_KIND_ENGINEERING ? 0 : kind == ARMS_KIND_SUPPLY ? 1 : 2;
}

// Nothing can be granted: a side in play hears why during its command phase.
void NotifyNoFunds(KVORDocument& doc, int side)
{
    // SendSupplyNotice can hold the calling thread until the window answers, so it is not started
    // once an end of the game has been requested.
    if (doc.sides().isSideInPlay(side) && doc.turn().phase().GetPhase() == turnphase::COMMANDS &&
        !doc.turn().handOver().endRequest)
        SendSupplyNotice(doc);
}

// Opens the request of troop (side, index): false when it needs nothing, or
// when its side can pay for none of it (the no-funds notice then goes out).
bool OpenSupplyRequest(KVORDocument& doc, const TroopRecord& t, SupplyRequest& req, int side, int index)
{
    t.BuildSupplyRequest(doc, req, side, index);
    if (!req.AnyNeeded())
        return false;
    if (!req.AnyGranted()) {
        NotifyNoFunds(doc, side);
        return false;
    }
    return true;
}
} // namespace

// Rebuilds req from the troop's present fuel and ammo and the side's present funds; it only
// estimates, and neither the troop nor the funds change. Fuel and ammo are each checked against
// the full funds, not against their sum, so ApplySupply limits the amounts again when it pays.
void TroopRecord::BuildSupplyRequest(KVORDocument& doc, SupplyRequest& req, int side, int index) const
{
    req = SupplyRequest();
    req.side = side;
    req.index = index;
    const WeaponInfo_t* w = Weapon(doc);
    // The request stays empty here, which callers read as nothing needed. An HQ is never supplied
    // unless its weapon number is 4998.
    if (!w || (w->unitType == UNIT_HQ && weaponNo != 4998))
        return;
    bool paid = doc.turn().getRuleOption(kOption7SupplyCostsFunds) != 0;
    int full = std::max<int>(w->members, 1);
    int funds = doc.sides().getSide(side).funds;
    int capacity = w->GetArmsFuel(armamentSet);
    if (fuel < capacity) {
        req.fuel.needed = 1;
        // Costs scale with the members left out of a full unit and round up: 25 missing fuel with
        // 4 of 10 members costs 25 * 4 / 10 = 10.
        req.fuel.cost = paid ? CeilDiv(int64_t(capacity - fuel) * CountMembers(), full) : 0;
        req.fuel.granted = funds >= req.fuel.cost;
    }
    for (int s = 0; s < kWeaponSlots; ++s) {
        if (!w->IsSlotAvailable(doc, s))
            continue;
        int need = GetAmmo(doc, s) - ammo[s];
        if (need <= 0)
            continue;
        SupplyPart& part = req.ammo[PartOfKind(w->GetSlotArmsKindAny(doc, s))];
        // Each slot is rounded up on its own before it joins the part: 3 rounds at price 7 for 5
        // of 10 members are 105 / 10, so 11.
        if (paid)
            part.cost += CeilDiv(int64_t(need) * CountMembers() * GetSlotPrice(doc, s), full);
        part.needed = 1;
    }
    for (SupplyPart& part : req.ammo)
        part.granted = part.needed;
    // Ammo is granted as a whole or not at all: when the funds fall short of the total ammo cost,
    // all three parts are withdrawn, while the fuel grant stands.
    if ((req.ammo[0].granted || req.ammo[1].granted || req.ammo[2].granted) && funds < req.AmmoCost())
        for (SupplyPart& part : req.ammo)
            part.granted = 0;
}

// Fills the troop from the granted parts of req and charges req.side. Amounts are worked out
// afresh, fuel first and then the slots in order, and the funds are read again before each
// purchase, so earlier purchases limit later ones. Parts that received something are marked as
// applied.
void TroopRecord::ApplySupply(KVORDocument& doc, SupplyRequest& req)
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return;
    int c = GetCharacterIndex();
    if (c >= 0 && c < kCharacterCapacity)
        doc.corps().getCorpsInfo().characters[c].skillUsed = 0;
    bool paid = doc.turn().getRuleOption(kOption7SupplyCostsFunds) != 0;
    // Both counts are kept at 1 or more because they serve as divisors below.
    int members = std::max(CountMembers(), 1);
    int full = std::max<int>(w->members, 1);
    if (req.fuel.granted) {
        int capacity = w->GetArmsFuel(armamentSet);
        int add = capacity - fuel;
        if (paid) {
            int64_t affordable = int64_t(std::max(doc.sides().getSide(req.side).funds, 0)) * full / members;
            add = int(std::min<int64_t>(add, affordable));
            doc.paySideFunds(req.side, CeilDiv(int64_t(add) * members, full));
        }
        if (add > 0) {
            fuel = uint16_t(fuel + add);
            req.fuel.applied = 1;
        }
    }
    for (int s = 0; s < kWeaponSlots; ++s) {
        if (!w->IsSlotAvailable(doc, s))
            continue;
        SupplyPart& part = req.ammo[PartOfKind(w->GetSlotArmsKindAny(doc, s))];
        int need = GetAmmo(doc, s) - ammo[s];
        if (!part.granted || need <= 0)
            continue;
        int add = need;
        if (paid) {
            int price = GetSlotPrice(doc, s);
            // The price is a divisor in the next step, so a slot without a positive price is
            // passed over.
            if (price <= 0)
                continue;
            int64_t affordable =
                int64_t(std::max(doc.sides().getSide(req.side).funds, 0)) * full / (int64_t(price) * members);
            // Rounding the amount down and its cost up never overspends: with funds 20, price 7
            // and 5 of 10 members, 200 / 35 gives 5 rounds, which cost 175 / 10, so 18.
            add = int(std::min<int64_t>(need, affordable));
            doc.paySideFunds(req.side, CeilDiv(int64_t(add) * members * price, full));
        }
        if (add > 0) {
            // The ammo counter is one byte; the cap keeps it from wrapping round.
            ammo[s] = uint8_t(std::min(ammo[s] + add, 255));
            part.applied = 1;
        }
    }
}

// True only when an engineering or supply slot of the weapon itself is completely empty though it
// should hold ammo. A partly used slot does not count, and slots known only from the upgrade are
// ignored, unlike in NeedsSupplyOfKind.
bool TroopRecord::NeedsRefill(KVORDocument& doc) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return false;
    for (int s = 0; s < kWeaponSlots; ++s) {
        int kind = w->GetSlotArmsKind(doc, s);
        if (w->IsSlotUsed(s) && (kind == ARMS_KIND_ENGINEERING || kind == ARMS_KIND_SUPPLY) &&
            GetAmmo(doc, s) > 0 && ammo[s] == 0)
            return true;
    }
    return false;
}

bool TroopRecord::NeedsSupplyOfKind(KVORDocument& doc, int kind) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return false;
    for (int s = 0; s < kWeaponSlots; ++s)
        if (w->IsSlotAvailable(doc, s) && w->GetSlotArmsKindAny(doc, s) == kind && GetAmmo(doc, s) > ammo[s])
            return true;
    return false;
}

// Tries the sources in a fixed order: carrier, base, then a neighbouring service troop. After the
// carrier and the base the request is rebuilt, so the next source sees only what is still missing
// and what the side can still pay.
void TroopRecord::RequestSupply(KVORDocument& doc, int side, int index)
{
    SupplyRequest req;
    if (!OpenSupplyRequest(doc, *this, req, side, index))
        return;
    if (IsCarried() && CanRefuelFromCarrier(doc, side)) {
        doc.supplyFromCarrier(req);
        BuildSupplyRequest(doc, req, side, index);
    }
    bool baseSupply = true;
    if (doc.turn().getRuleOption(kOption17Stowing)) {
        // Only a troop inside a base (itself or its outermost carrier) is served by it.
        const TroopRecord* outer = this;
        // The depth limit ends the walk even if carrier links form a ring; an invalid carrier
        // index leaves outer at the last troop reached.
        for (int depth = 0; outer->IsCarried() && depth < kMaxCargoDepth; ++depth) {
            if (!doc.sides().isTroopIndexValid(side, outer->carrierIndex))
                break;
            outer = &doc.sides().getTroop(side, outer->carrierIndex);
        }
        baseSupply = outer->IsInBase();
    }
    int base = doc.map().getHexBaseNo(col, row);
    // Base numbers on the map start at 1, with 0 or less for no base, while supplyFromBase takes
    // an index from 0.
    if (baseSupply && base > 0 && req.AnyNeeded()) {
        doc.supplyFromBase(base - 1, req);
        BuildSupplyRequest(doc, req, side, index);
    }
    if (IsStandingOnMap() && req.AnyNeeded()) {
        int service = FindServiceTroop(doc, side, index, col, row);
        if (service >= 0)
            doc.supplyFromServiceTroop(req, service);
    }
}

// Goes straight to a service troop and skips carrier and base. The request is opened as in
// RequestSupply, so the cost and funds checks still apply.
void TroopRecord::RequestSupplyFree(KVORDocument& doc, int side, int index)
{
    SupplyRequest req;
    if (!OpenSupplyRequest(doc, *this, req, side, index))
        return;
    int service = FindServiceTroop(doc, side, index, col, row);
    if (service >= 0)
        doc.supplyFromServiceTroop(req, service);
}

// The result tells whether the named troop may serve this one, not whether anything was delivered:
// it is true even when nothing was needed or the side could not pay.
bool TroopRecord::RequestSupplyFrom(KVORDocument& doc, int side, int index, int service)
{
    if (service == index || !doc.sides().isTroopIndexValid(side, service))
        return false;
    if (!doc.sides().getTroop(side, service).CanServiceTroop(doc, side, index, col, row))
        return false;
    SupplyRequest req;
    if (OpenSupplyRequest(doc, *this, req, side, index))
        doc.supplyFromServiceTroop(req, service);
    return true;
}

// Here this troop is the server and (side, index) the receiver. Distance is not checked; the
// callers choose the candidates.
bool TroopRecord::CanServiceTroop(KVORDocument& doc, int side, int index, int col, int row) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return false;
    const TroopRecord& target = doc.sides().getTroop(side, index);
    const WeaponInfo_t* tw = target.Weapon(doc);
    if (!tw)
        return false;
    int need = w->unitType == UNIT_SUPPLY_TRUCK      ? 0x1
               : w->unitType == UNIT_TANKER_AIRCRAFT ? 0x2
               : w->unitType == UNIT_SUPPLY_SHIP     ? 0x4
                                                     : 0;
    // The receiver's weapon must carry the service bit that matches the server's unit type, and
    // the server must have stock left.
    if (!need || !(tw->serviceFlags & need) || SumAmmoOfKind6(doc) <= 0)
        return false;
    if (w->unitType == UNIT_SUPPLY_TRUCK) {
        // A column of -1 stands for the hex the receiver is on.
        if (col == -1) {
            col = target.col;
            row = target.row;
        }
        int cls = tw->GetMoveClass();
        uint16_t landFlags = doc.tables().getLandInfo(doc.getHexLandId(col, row)).flags;
        if (cls == 1)
            return landFlags & LAND_FLAG_VTOL;
        if (cls == 2)
            return landFlags & LAND_FLAG_HELI;
    }
    return true;
}

int TroopRecord::FindServiceTroopOn(KVORDocument& doc, int side, int index, int hexCol, int hexRow, int col,
                                    int row)
{
    std::vector<TroopRef> list;
    doc.listHexTroops(hexCol, hexRow, list);
    for (const TroopRef& ref : list)
        if (ref.side == side && ref.index != index &&
            doc.sides().getTroop(ref.side, ref.index).CanServiceTroop(doc, side, index, col, row))
            return ref.index;
    return -1;
}

// Neighbours are searched in direction order and the first able troop wins, whatever its stock.
// The parameters col and row are passed on for the land check, and are themselves searched last,
// only under the stacking option.
int TroopRecord::FindServiceTroop(KVORDocument& doc, int side, int index, int col, int row) const
{
    auto search = [&](int c, int r) { return FindServiceTroopOn(doc, side, index, c, r, col, row); };
    for (int d = 0; d < 6; ++d) {
        HexPos p = doc.map().neighbour(this->col, this->row, d);
        if (p.col < 0)
            continue;
        int found = search(p.col, p.row);
        if (found >= 0)
            return found;
    }
    if (doc.turn().getRuleOption(kOption28Stacking) && doc.map().isInsideMap(col, row))
        return search(col, row);
    return -1;
}

} // namespace ov::model
