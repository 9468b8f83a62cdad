// Cargo: troops aboard troops. Placing passengers in compartments, walking
// cargo trees (bounded, so a corrupt save cannot loop), and the loading and
// boarding tests of the rules.
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/troop_internal.h"
#include "model/turn_state.h"

namespace ov::model {

using namespace troop_detail;

namespace {
// Marks the compartments the current passengers take, smallest fitting mask first.
void PlacePassengers(KVORDocument& doc, const TroopRecord& carrier, const WeaponInfo_t& w, int carrierSide,
                     bool used[8])
{
    for (int k = 0; k < 8; ++k)
        used[k] = false;
    // Passengers choose in cargo order and none is moved later, so the outcome depends on that
    // order. The choice is not stored; each question about free room works it out again from the
    // cargo entries.
    for (uint16_t entry : carrier.cargo) {
        if (!(entry & 0x7FFF))
            continue;
        const TroopRecord* p = Passenger(doc, entry, carrierSide);
        const WeaponInfo_t* pw = p ? p->Weapon(doc) : nullptr;
        if (!pw)
            continue;
        int best = -1;
        for (int k = 0; k < 8; ++k) {
            if (used[k] || !(w.cargoMask[k] & pw->carrierClass) || w.cargoCapacity[k] < p->CountMembers())
                continue;
            // The masks are compared as plain numbers, then the capacities, and a full tie keeps
            // the lower k. With masks 1 and 3 of enough capacity, a class 1 passenger takes the
            // mask 1 compartment and leaves the one that also admits class 2.
            if (best < 0 || w.cargoMask[k] < w.cargoMask[best] ||
                (w.cargoMask[k] == w.cargoMask[best] && w.cargoCapacity[k] < w.cargoCapacity[best]))
                best = k;
        }
        if (best >= 0)
            used[best] = true;
    }
}
} // namespace

// Room means one compartment, left over once the current passengers are placed, that admits cls
// and holds memberCount in full; a troop is not split over compartments, and an exact fit counts.
bool TroopRecord::HasCargoRoom(KVORDocument& doc, uint16_t cls, int memberCount, int carrierSide) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return false;
    bool used[8];
    PlacePassengers(doc, *this, *w, carrierSide, used);
    for (int k = 0; k < 8; ++k)
        if (!used[k] && (w->cargoMask[k] & cls) && w->cargoCapacity[k] >= memberCount)
            return true;
    return false;
}

int TroopRecord::CountFreeCompartments(KVORDocument& doc, uint16_t cls, int carrierSide) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return 0;
    bool used[8];
    PlacePassengers(doc, *this, *w, carrierSide, used);
    int n = 0;
    // Unlike HasCargoRoom this looks at the class alone, so a compartment too small for a given
    // troop is still counted.
    for (int k = 0; k < 8; ++k)
        n += !used[k] && (w->cargoMask[k] & cls);
    return n;
}

bool TroopRecord::FitsIntoCargo(KVORDocument& doc, int side, int index) const
{
    const WeaponInfo_t* pw = doc.sides().getTroop(side, index).Weapon(doc);
    return pw && HasCargoRoom(doc, pw->carrierClass, CountMembers(), side);
}

// Ignores who is aboard: it tells whether some compartment would take the troop if the carrier
// were empty. HasCargoRoom answers for the compartments left now.
bool TroopRecord::CanCarryTroop(KVORDocument& doc, int side, int index) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return false;
    const TroopRecord& p = doc.sides().getTroop(side, index);
    const WeaponInfo_t* pw = p.Weapon(doc);
    if (!pw)
        return false;
    for (int k = 0; k < 8; ++k)
        if ((w->cargoMask[k] & pw->carrierClass) && w->cargoCapacity[k] >= p.CountMembers())
            return true;
    return false;
}

namespace {
int CountDeep(KVORDocument& doc, const TroopRecord& t, int carrierSide, int depth)
{
    if (depth > kMaxCargoDepth)
        return 0;
    int n = 0;
    for (uint16_t entry : t.cargo)
        if (entry & 0x7FFF) {
            // Counted before the lookup, so an entry whose troop is not found still counts as one.
            ++n;
            if (const TroopRecord* p = Passenger(doc, entry, carrierSide))
                n += CountDeep(doc, *p, CargoSide(entry, carrierSide), depth + 1);
        }
    return n;
}

bool Carrying(KVORDocument& doc, const TroopRecord& t, int side, int index, bool directOnly, int carrierSide,
              int depth)
{
    if (depth > kMaxCargoDepth)
        return false;
    for (uint16_t entry : t.cargo) {
        if (!(entry & 0x7FFF))
            continue;
        if (CargoIndex(entry) == index && CargoSide(entry, carrierSide) == side)
            return true;
        // Deeper levels are searched with the side of the passenger whose cargo is read, because
        // its entries are relative to that side.
        if (!directOnly)
            if (const TroopRecord* p = Passenger(doc, entry, carrierSide))
                if (Carrying(doc, *p, side, index, false, CargoSide(entry, carrierSide), depth + 1))
                    return true;
    }
    return false;
}
} // namespace

int TroopRecord::CountCarriedDeep(KVORDocument& doc, int carrierSide) const
{
    return CountDeep(doc, *this, carrierSide, 0);
}

bool TroopRecord::IsCarrying(KVORDocument& doc, int side, int index, bool directOnly, int carrierSide) const
{
    return Carrying(doc, *this, side, index, directOnly, carrierSide, 0);
}

bool TroopRecord::CanFitLoad(KVORDocument& doc, int pSide, int pIndex, int carrierSide) const
{
    // A troop already somewhere below adds nothing to the tree, so the limit is skipped for it.
    if (IsCarrying(doc, pSide, pIndex, false, carrierSide))
        return true;
    // The passenger brings its own cargo, and the 1 is the passenger itself. With 20 aboard, a
    // troop carrying 14 gives 20 + 14 + 1 = 35 and fits; one carrying 15 does not. The count
    // starts at this troop, not at the carriers above it.
    return CountCarriedDeep(doc, carrierSide) +
               doc.sides().getTroop(pSide, pIndex).CountCarriedDeep(doc, pSide) + 1 <=
           35;
}

// Writes only the carrier's record, the entry and the flag; the passenger's own carrier fields and
// position are not set here.
bool TroopRecord::LoadTroop(KVORDocument& doc, int side, int index, int carrierSide)
{
    // An entry keeps index + 1 in 15 bits, with 0 for empty, so 0x7FFE is the highest index that
    // can be stored.
    if (index < 0 || index >= 0x7FFF)
        return false;
    const WeaponInfo_t* pw = doc.sides().getTroop(side, index).Weapon(doc);
    if (!pw ||
        !HasCargoRoom(doc, pw->carrierClass, doc.sides().getTroop(side, index).CountMembers(), carrierSide))
        return false;
    for (uint16_t& entry : cargo)
        if (!(entry & 0x7FFF)) {
            // Index 4 becomes 5, or 0x8005 for side 8. No other side is recorded in the entry,
            // which is why the functions here pass the carrier's side along with it.
            entry = uint16_t((index + 1) | (side == 8 ? 0x8000 : 0));
            flags |= TROOP_CARRIES;
            return true;
        }
    return false;
}

// Looks at direct passengers only. The result is index + 1 without the side bit, which leaves 0
// free to mean none.
int TroopRecord::FindCargoOfUnitType(KVORDocument& doc, int carrierSide, int unitType) const
{
    for (uint16_t entry : cargo)
        if (entry & 0x7FFF)
            if (const TroopRecord* p = Passenger(doc, entry, carrierSide))
                if (p->Weapon(doc) && p->Weapon(doc)->unitType == unitType)
                    return entry & 0x7FFF;
    return 0;
}

void TroopRecord::RemoveCargo(int side, int index, int carrierSide)
{
    bool any = false;
    for (uint16_t& entry : cargo) {
        // The test for 0 or more keeps a negative index from matching any entry. The loop runs on
        // after a hit, so duplicate entries go too.
        if (CargoIndex(entry) >= 0 && CargoIndex(entry) == index && CargoSide(entry, carrierSide) == side)
            entry = 0;
        any |= (entry & 0x7FFF) != 0;
    }
    // The flag follows the entries, not the removal: it also drops when nothing matched and the
    // cargo was already empty.
    if (!any)
        flags &= uint16_t(~TROOP_CARRIES);
}

namespace {
void MoveDeep(KVORDocument& doc, TroopRecord& t, int side, int col, int row, int depth)
{
    if (depth > kMaxCargoDepth)
        return;
    for (uint16_t entry : t.cargo)
        if (entry & 0x7FFF)
            if (TroopRecord* p = Passenger(doc, entry, side)) {
                p->col = uint8_t(col);
                p->row = uint8_t(row);
                MoveDeep(doc, *p, CargoSide(entry, side), col, row, depth + 1);
            }
}
void PresenceDeep(KVORDocument& doc, TroopRecord& t, int side, uint16_t value, int depth)
{
    if (depth > kMaxCargoDepth)
        return;
    for (uint16_t entry : t.cargo)
        if (entry & 0x7FFF)
            if (TroopRecord* p = Passenger(doc, entry, side))
                PresenceDeep(doc, *p, CargoSide(entry, side), value, depth + 1);
    // Unlike MoveDeep this writes t as well, so the top carrier gets the value after the troops
    // below it.
    t.presence = value;
}
} // namespace

// The carrier's own col and row are the source and only the troops below it are written, so set
// the carrier's position before calling this.
void TroopRecord::MoveCargoWithCarrier(KVORDocument& doc, int side)
{
    MoveDeep(doc, *this, side, col, row, 0);
}
void TroopRecord::SetPresenceWithCargo(KVORDocument& doc, int side, uint16_t value)
{
    PresenceDeep(doc, *this, side, value, 0);
}

// ---- Loading and boarding ----

namespace {
// The troop that carries `index` of side code `side` at the top of its chain
// (the troop itself when it is not carried). Chains are the same side's.
int OutermostCarrier(KVORDocument& doc, int side, int index)
{
    // Climbs by carrierIndex with the side unchanged. After kMaxCargoDepth steps it returns the
    // troop reached, so a looped record gives an answer instead of hanging.
    for (int depth = 0; depth < kMaxCargoDepth; ++depth) {
        const TroopRecord& t = doc.sides().getTroop(side, index);
        if (!t.IsCarried() || !doc.sides().isTroopIndexValid(side, t.carrierIndex))
            return index;
        index = t.carrierIndex;
    }
    return index;
}

// A troop boarding itself, or a troop that carries its would-be carrier,
// would close a cargo loop.
bool WouldLoop(KVORDocument& doc, int passengerSide, int passengerIndex, int carrierSide, int carrierIndex)
{
    if (passengerSide == carrierSide && passengerIndex == carrierIndex)
        return true;
    return doc.sides()
        .getTroop(passengerSide, passengerIndex)
        .IsCarrying(doc, carrierSide, carrierIndex, false, passengerSide);
}

// With rule option 34 a carrier needs at least the passenger's strength.
bool StrongEnough(KVORDocument& doc, const TroopRecord& carrier, const TroopRecord& passenger)
{
    return !doc.turn().getRuleOption(kOption34CarriedLimit) ||
           carrier.GetStrengthPercent(doc) >= passenger.GetStrengthPercent(doc);
}
} // namespace

bool CanBoardAt(KVORDocument& doc, int cSide, int cIndex, int pSide, int pIndex, int col, int row,
                bool weaponOnly)
{
    const TroopRecord& carrier = doc.sides().getTroop(cSide, cIndex);
    const TroopRecord& passenger = doc.sides().getTroop(pSide, pIndex);
    const WeaponInfo_t* cw = carrier.Weapon(doc);
    const WeaponInfo_t* pw = passenger.Weapon(doc);
    if (!cw || !pw)
        return false;
    // Some classes and landing ships need no hex test. The helicopter case below tests the
    // helicopter's own hex, whatever col and row say. The rest is judged by the outermost carrier,
    // since that is the troop standing on the map.
    if ((pw->carrierClass & kFreeBoardingClasses) || cw->unitType == UNIT_LANDING_SHIP)
        return true;
    if (cw->unitType == UNIT_TRANSPORT_HELI && pw->carrierClass == kInfantryLoadClass &&
        doc.canWeaponEnterHex(*cw, carrier.col, carrier.row, cSide))
        return true;
    int outer = OutermostCarrier(doc, cSide, cIndex);
    const TroopRecord& o = doc.sides().getTroop(cSide, outer);
    if (col == -1) {
        col = o.col;
        row = o.row;
    }
    // With weaponOnly just the weapon's entry to the hex is asked; otherwise CanStandAt adds the
    // base rule of option 17.
    const WeaponInfo_t* ow = o.Weapon(doc);
    bool ok =
        ow && (weaponOnly ? doc.canWeaponEnterHex(*ow, col, row, cSide) : o.CanStandAt(doc, col, row, cSide));
    // A troop already aboard the same outermost carrier may always change places.
    if (!ok && passenger.IsCarried() && pSide == cSide && OutermostCarrier(doc, pSide, pIndex) == outer)
        return true;
    return ok;
}

bool TroopRecord::CanStandAt(KVORDocument& doc, int c, int r, int side) const
{
    const WeaponInfo_t* w = Weapon(doc);
    if (!w)
        return false;
    if (c == -1) {
        c = col;
        r = row;
    }
    if (!doc.canWeaponEnterHex(*w, c, r, side))
        return false;
    // Aircraft and ships on a base hex stand in the base, not beside it.
    if (doc.turn().getRuleOption(kOption17Stowing) && w->layer != 3 && doc.map().getHexBaseNo(c, r) > 0 &&
        !IsInBase())
        return false;
    return true;
}

// cSide and cIndex must name this very troop: room and strength are read from the object, while
// the loop and boarding tests look the carrier up by those numbers.
bool TroopRecord::CanLoadTroop(KVORDocument& doc, int pSide, int pIndex, int cSide, int cIndex, int c, int r,
                               bool weaponOnly) const
{
    if (cSide < 0 || cSide > 7 || HasFlag40() || WouldLoop(doc, pSide, pIndex, cSide, cIndex))
        return false;
    const TroopRecord& p = doc.sides().getTroop(pSide, pIndex);
    const WeaponInfo_t* pw = p.Weapon(doc);
    // Room is asked for even when the passenger is aboard already, where its own compartment
    // counts as taken; CanLoadDirect lets a direct passenger through.
    if (!pw || !CanFitLoad(doc, pSide, pIndex, cSide) ||
        !HasCargoRoom(doc, pw->carrierClass, p.CountMembers(), cSide))
        return false;
    if (!(pw->carrierClass & kFreeBoardingClasses) &&
        !CanBoardAt(doc, cSide, cIndex, pSide, pIndex, c, r, weaponOnly))
        return false;
    return StrongEnough(doc, *this, p);
}

// Leaves out the total limit of CanFitLoad, which LoadAnywhere applies itself at each level before
// calling this.
bool TroopRecord::CanLoadDirect(KVORDocument& doc, int pSide, int pIndex, int cSide, int cIndex) const
{
    if (cSide < 0 || cSide >= 8 || HasFlag40() || WouldLoop(doc, pSide, pIndex, cSide, cIndex))
        return false;
    const TroopRecord& p = doc.sides().getTroop(pSide, pIndex);
    const WeaponInfo_t* pw = p.Weapon(doc);
    if (!pw)
        return false;
    if (!HasCargoRoom(doc, pw->carrierClass, p.CountMembers(), cSide) &&
        !IsCarrying(doc, pSide, pIndex, true, cSide))
        return false;
    if (!CanBoardAt(doc, cSide, cIndex, pSide, pIndex, -1, -1, false))
        return false;
    return StrongEnough(doc, *this, p);
}

namespace {
bool LoadAnywhere(KVORDocument& doc, const TroopRecord& t, int pSide, int pIndex, int cSide, int cIndex,
                  int exSide, int exIndex, int depth)
{
    // Each stop here closes the whole branch: an excluded carrier also rules out the troops aboard
    // it. Testing the size limit on the way down means that the carriers between the top and the
    // target can all count the added troops within their limit.
    if (depth > kMaxCargoDepth || cSide < 0 || cSide > 7 || t.HasFlag40() ||
        (cSide == exSide && cIndex == exIndex) || !t.CanFitLoad(doc, pSide, pIndex, cSide))
        return false;
    if (t.CanLoadDirect(doc, pSide, pIndex, cSide, cIndex))
        return true;
    for (uint16_t entry : t.cargo)
        if (const TroopRecord* q = Passenger(doc, entry, cSide))
            if (LoadAnywhere(doc, *q, pSide, pIndex, CargoSide(entry, cSide), CargoIndex(entry), exSide,
                             exIndex, depth + 1))
                return true;
    return false;
}

// Takes the same walk as LoadAnywhere without the excluded troop and the early stop: it goes on
// after a hit and also below a troop that cannot load. The list is appended to, not cleared, and
// the result is the number added by this call.
int ListTargets(KVORDocument& doc, const TroopRecord& t, std::vector<uint32_t>& list, int pSide, int pIndex,
                int cSide, int cIndex, int depth)
{
    if (depth > kMaxCargoDepth)
        return 0;
    int n = 0;
    if (t.CanLoadDirect(doc, pSide, pIndex, cSide, cIndex)) {
        list.push_back(MakeTroopKey(cSide, cIndex));
        ++n;
    }
    for (uint16_t entry : t.cargo)
        if (const TroopRecord* q = Passenger(doc, entry, cSide))
            n += ListTargets(doc, *q, list, pSide, pIndex, CargoSide(entry, cSide), CargoIndex(entry),
                             depth + 1);
    return n;
}
} // namespace

bool TroopRecord::CanLoadAnywhere(KVORDocument& doc, int pSide, int pIndex, int cSide, int cIndex, int exSide,
                                  int exIndex) const
{
    return LoadAnywhere(doc, *this, pSide, pIndex, cSide, cIndex, exSide, exIndex, 0);
}

int TroopRecord::ListLoadTargets(KVORDocument& doc, std::vector<uint32_t>& list, int pSide, int pIndex,
                                 int cSide, int cIndex) const
{
    return ListTargets(doc, *this, list, pSide, pIndex, cSide, cIndex, 0);
}

namespace {
// The carrier of a carried troop, or null (a troop that is not carried has
// no carrier, whatever its carrier index says).
const TroopRecord* CarrierOf(KVORDocument& doc, const TroopRecord& t, int side)
{
    if (!t.IsCarried() || !doc.sides().isTroopIndexValid(side, t.carrierIndex))
        return nullptr;
    return &doc.sides().getTroop(side, t.carrierIndex);
}
} // namespace

// Only the direct carrier counts, and it must be active and of one of two unit types. An HQ, or a
// weapon of layer 3 or higher, gets false even when the carrier has stock.
bool TroopRecord::HasSupplyCarrier(KVORDocument& doc, int side) const
{
    const WeaponInfo_t* w = Weapon(doc);
    const TroopRecord* carrier = CarrierOf(doc, *this, side);
    if (!w || w->unitType == UNIT_HQ || !carrier || !carrier->IsActive())
        return false;
    const WeaponInfo_t* cw = carrier->Weapon(doc);
    return cw && (cw->unitType == UNIT_CARRIER || cw->unitType == UNIT_HELI_CARRIER) &&
           carrier->SumAmmoOfKind6(doc) > 0 && w->layer <= 2;
}

// Wider than HasSupplyCarrier: the carrier's unit type and active state and this troop's own
// weapon play no part.
bool TroopRecord::CanRefuelFromCarrier(KVORDocument& doc, int side) const
{
    const TroopRecord* carrier = CarrierOf(doc, *this, side);
    return carrier && carrier->SumAmmoOfKind6(doc) > 0;
}

// While carrierStrength is 0 a call stores the carrier's member sum and reports false; later calls
// compare against it. With 40 stored, a sum of 37 gives true, and keeps doing so because the
// stored value is not lowered here.
bool TroopRecord::CheckCarrierLoss(KVORDocument& doc, int side)
{
    if (!IsCarried() || carrierIndex >= doc.sides().getTroopCount(side))
        return false;
    int sum = doc.sides().getTroop(side, carrierIndex).SumMembers();
    if (carrierStrength == 0) {
        carrierStrength = uint16_t(sum);
        return false;
    }
    return sum < carrierStrength;
}

const WeaponInfoAddSkill_t* TroopRecord::GetAlternateWeaponInfo() const
{
    // Null covers both a troop without a weapon record and a record with no alternate attached.
    return weapon ? weapon->alternate : nullptr;
}

} // namespace ov::model
