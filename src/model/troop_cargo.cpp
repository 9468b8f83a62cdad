// Cargo: troops aboard troops. Placing passengers in compartments, walking
// cargo trees (bounded, so a corrupt save cannot loop), and the loading and
// boarding tests of the rules.
#include "model/game_document.h"
#include "model/troop_internal.h"

namespace ov::model {

using namespace troop_detail;

namespace {
// Marks the compartments the current passengers take, smallest fitting mask first.
void PlacePassengers(const TroopRecord& carrier, const WeaponInfo_t& w, int carrierSide, bool used[8])
{
    for (int k = 0; k < 8; ++k)
        used[k] = false;
    for (uint16_t entry : carrier.cargo) {
        if (!(entry & 0x7FFF))
            continue;
        const TroopRecord* p = Passenger(entry, carrierSide);
        const WeaponInfo_t* pw = p ? p->Weapon() : nullptr;
        if (!pw)
            continue;
        int best = -1;
        for (int k = 0; k < 8; ++k) {
            if (used[k] || !(w.cargoMask[k] & pw->carrierClass) || w.cargoCapacity[k] < p->CountMembers())
                continue;
            if (best < 0 || w.cargoMask[k] < w.cargoMask[best] ||
                (w.cargoMask[k] == w.cargoMask[best] && w.cargoCapacity[k] < w.cargoCapacity[best]))
                best = k;
        }
        if (best >= 0)
            used[best] = true;
    }
}
} // namespace

bool TroopRecord::HasCargoRoom(uint16_t cls, int memberCount, int carrierSide) const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return false;
    bool used[8];
    PlacePassengers(*this, *w, carrierSide, used);
    for (int k = 0; k < 8; ++k)
        if (!used[k] && (w->cargoMask[k] & cls) && w->cargoCapacity[k] >= memberCount)
            return true;
    return false;
}

int TroopRecord::CountFreeCompartments(uint16_t cls, int carrierSide) const
{
    const WeaponInfo_t* w = Weapon();
    if (!w)
        return 0;
    bool used[8];
    PlacePassengers(*this, *w, carrierSide, used);
    int n = 0;
    for (int k = 0; k < 8; ++k)
        n += !used[k] && (w->cargoMask[k] & cls);
    return n;
}

bool TroopRecord::FitsIntoCargo(int side, int index) const
{
    KVORDocument* doc = Doc();
    if (!doc)
        return false;
    const WeaponInfo_t* pw = doc->getTroop(side, index).Weapon();
    return pw && HasCargoRoom(pw->carrierClass, CountMembers(), side);
}

bool TroopRecord::CanCarryTroop(int side, int index) const
{
    KVORDocument* doc = Doc();
    const WeaponInfo_t* w = Weapon();
    if (!doc || !w)
        return false;
    const TroopRecord& p = doc->getTroop(side, index);
    const WeaponInfo_t* pw = p.Weapon();
    if (!pw)
        return false;
    for (int k = 0; k < 8; ++k)
        if ((w->cargoMask[k] & pw->carrierClass) && w->cargoCapacity[k] >= p.CountMembers())
            return true;
    return false;
}

namespace {
int CountDeep(const TroopRecord& t, int carrierSide, int depth)
{
    if (depth > kMaxCargoDepth)
        return 0;
    int n = 0;
    for (uint16_t entry : t.cargo)
        if (entry & 0x7FFF) {
            ++n;
            if (const TroopRecord* p = Passenger(entry, carrierSide))
                n += CountDeep(*p, CargoSide(entry, carrierSide), depth + 1);
        }
    return n;
}

bool Carrying(const TroopRecord& t, int side, int index, bool directOnly, int carrierSide, int depth)
{
    if (depth > kMaxCargoDepth)
        return false;
    for (uint16_t entry : t.cargo) {
        if (!(entry & 0x7FFF))
            continue;
        if (CargoIndex(entry) == index && CargoSide(entry, carrierSide) == side)
            return true;
        if (!directOnly)
            if (const TroopRecord* p = Passenger(entry, carrierSide))
                if (Carrying(*p, side, index, false, CargoSide(entry, carrierSide), depth + 1))
                    return true;
    }
    return false;
}
} // namespace

int TroopRecord::CountCarriedDeep(int carrierSide) const
{
    return CountDeep(*this, carrierSide, 0);
}

bool TroopRecord::IsCarrying(int side, int index, bool directOnly, int carrierSide) const
{
    return Carrying(*this, side, index, directOnly, carrierSide, 0);
}

bool TroopRecord::CanFitLoad(int pSide, int pIndex, int carrierSide) const
{
    KVORDocument* doc = Doc();
    if (!doc)
        return false;
    if (IsCarrying(pSide, pIndex, false, carrierSide))
        return true;
    return CountCarriedDeep(carrierSide) + doc->getTroop(pSide, pIndex).CountCarriedDeep(pSide) + 1 <= 35;
}

bool TroopRecord::LoadTroop(int side, int index, int carrierSide)
{
    KVORDocument* doc = Doc();
    if (!doc || index < 0 || index >= 0x7FFF)
        return false;
    const WeaponInfo_t* pw = doc->getTroop(side, index).Weapon();
    if (!pw || !HasCargoRoom(pw->carrierClass, doc->getTroop(side, index).CountMembers(), carrierSide))
        return false;
    for (uint16_t& entry : cargo)
        if (!(entry & 0x7FFF)) {
            entry = uint16_t((index + 1) | (side == 8 ? 0x8000 : 0));
            flags |= TROOP_CARRIES;
            return true;
        }
    return false;
}

int TroopRecord::FindCargoOfUnitType(int carrierSide, int unitType) const
{
    for (uint16_t entry : cargo)
        if (entry & 0x7FFF)
            if (const TroopRecord* p = Passenger(entry, carrierSide))
                if (p->Weapon() && p->Weapon()->unitType == unitType)
                    return entry & 0x7FFF;
    return 0;
}

void TroopRecord::RemoveCargo(int side, int index, int carrierSide)
{
    bool any = false;
    for (uint16_t& entry : cargo) {
        if (CargoIndex(entry) >= 0 && CargoIndex(entry) == index && CargoSide(entry, carrierSide) == side)
            entry = 0;
        any |= (entry & 0x7FFF) != 0;
    }
    if (!any)
        flags &= uint16_t(~TROOP_CARRIES);
}

namespace {
void MoveDeep(TroopRecord& t, int side, int col, int row, int depth)
{
    if (depth > kMaxCargoDepth)
        return;
    for (uint16_t entry : t.cargo)
        if (entry & 0x7FFF)
            if (TroopRecord* p = Passenger(entry, side)) {
                p->col = uint8_t(col);
                p->row = uint8_t(row);
                MoveDeep(*p, CargoSide(entry, side), col, row, depth + 1);
            }
}
void PresenceDeep(TroopRecord& t, int side, uint16_t value, int depth)
{
    if (depth > kMaxCargoDepth)
        return;
    for (uint16_t entry : t.cargo)
        if (entry & 0x7FFF)
            if (TroopRecord* p = Passenger(entry, side))
                PresenceDeep(*p, CargoSide(entry, side), value, depth + 1);
    t.presence = value;
}
} // namespace

void TroopRecord::MoveCargoWithCarrier(int side)
{
    MoveDeep(*this, side, col, row, 0);
}
void TroopRecord::SetPresenceWithCargo(int side, uint16_t value)
{
    PresenceDeep(*this, side, value, 0);
}

// ---- Loading and boarding ----

namespace {
// The troop that carries `index` of side code `side` at the top of its chain
// (the troop itself when it is not carried). Chains are the same side's.
int OutermostCarrier(KVORDocument& doc, int side, int index)
{
    for (int depth = 0; depth < kMaxCargoDepth; ++depth) {
        const TroopRecord& t = doc.getTroop(side, index);
        if (!t.IsCarried() || !doc.isTroopIndexValid(side, t.carrierIndex))
            return index;
        index = t.carrierIndex;
    }
    return index;
}

// A troop boarding itself, or a troop that carries its would-be carrier,
// would close a cargo loop.
bool WouldLoop(int passengerSide, int passengerIndex, int carrierSide, int carrierIndex)
{
    KVORDocument* doc = Doc();
    if (passengerSide == carrierSide && passengerIndex == carrierIndex)
        return true;
    return doc && doc->getTroop(passengerSide, passengerIndex)
                      .IsCarrying(carrierSide, carrierIndex, false, passengerSide);
}

// With rule option 34 a carrier needs at least the passenger's strength.
bool StrongEnough(const TroopRecord& carrier, const TroopRecord& passenger)
{
    KVORDocument* doc = Doc();
    return !doc || !doc->getRuleOption(34) || carrier.GetStrengthPercent() >= passenger.GetStrengthPercent();
}
} // namespace

bool CanBoardAt(int cSide, int cIndex, int pSide, int pIndex, int col, int row, bool weaponOnly)
{
    KVORDocument* doc = Doc();
    if (!doc)
        return false;
    const TroopRecord& carrier = doc->getTroop(cSide, cIndex);
    const TroopRecord& passenger = doc->getTroop(pSide, pIndex);
    const WeaponInfo_t* cw = carrier.Weapon();
    const WeaponInfo_t* pw = passenger.Weapon();
    if (!cw || !pw)
        return false;
    if ((pw->carrierClass & kFreeBoardingClasses) || cw->unitType == UNIT_LANDING_SHIP)
        return true;
    if (cw->unitType == UNIT_TRANSPORT_HELI && pw->carrierClass == kInfantryLoadClass &&
        doc->canWeaponEnterHex(*cw, carrier.col, carrier.row, cSide))
        return true;
    int outer = OutermostCarrier(*doc, cSide, cIndex);
    const TroopRecord& o = doc->getTroop(cSide, outer);
    if (col == -1) {
        col = o.col;
        row = o.row;
    }
    const WeaponInfo_t* ow = o.Weapon();
    bool ok =
        ow && (weaponOnly ? doc->canWeaponEnterHex(*ow, col, row, cSide) : o.CanStandAt(col, row, cSide));
    // A troop already aboard the same outermost carrier may always change places.
    if (!ok && passenger.IsCarried() && pSide == cSide && OutermostCarrier(*doc, pSide, pIndex) == outer)
        return true;
    return ok;
}

bool TroopRecord::CanStandAt(int c, int r, int side) const
{
    KVORDocument* doc = Doc();
    const WeaponInfo_t* w = Weapon();
    if (!doc || !w)
        return false;
    if (c == -1) {
        c = col;
        r = row;
    }
    if (!doc->canWeaponEnterHex(*w, c, r, side))
        return false;
    // Aircraft and ships on a base hex stand in the base, not beside it.
    if (doc->getRuleOption(17) && w->layer != 3 && doc->getHexBaseNo(c, r) > 0 && !IsInBase())
        return false;
    return true;
}

bool TroopRecord::CanLoadTroop(int pSide, int pIndex, int cSide, int cIndex, int c, int r,
                               bool weaponOnly) const
{
    KVORDocument* doc = Doc();
    if (!doc || cSide < 0 || cSide > 7 || HasFlag40() || WouldLoop(pSide, pIndex, cSide, cIndex))
        return false;
    const TroopRecord& p = doc->getTroop(pSide, pIndex);
    const WeaponInfo_t* pw = p.Weapon();
    if (!pw || !CanFitLoad(pSide, pIndex, cSide) || !HasCargoRoom(pw->carrierClass, p.CountMembers(), cSide))
        return false;
    if (!(pw->carrierClass & kFreeBoardingClasses) &&
        !CanBoardAt(cSide, cIndex, pSide, pIndex, c, r, weaponOnly))
        return false;
    return StrongEnough(*this, p);
}

bool TroopRecord::CanLoadDirect(int pSide, int pIndex, int cSide, int cIndex) const
{
    KVORDocument* doc = Doc();
    if (!doc || cSide < 0 || cSide >= 8 || HasFlag40() || WouldLoop(pSide, pIndex, cSide, cIndex))
        return false;
    const TroopRecord& p = doc->getTroop(pSide, pIndex);
    const WeaponInfo_t* pw = p.Weapon();
    if (!pw)
        return false;
    if (!HasCargoRoom(pw->carrierClass, p.CountMembers(), cSide) && !IsCarrying(pSide, pIndex, true, cSide))
        return false;
    if (!CanBoardAt(cSide, cIndex, pSide, pIndex, -1, -1, false))
        return false;
    return StrongEnough(*this, p);
}

namespace {
bool LoadAnywhere(const TroopRecord& t, int pSide, int pIndex, int cSide, int cIndex, int exSide, int exIndex,
                  int depth)
{
    if (depth > kMaxCargoDepth || cSide < 0 || cSide > 7 || t.HasFlag40() ||
        (cSide == exSide && cIndex == exIndex) || !t.CanFitLoad(pSide, pIndex, cSide))
        return false;
    if (t.CanLoadDirect(pSide, pIndex, cSide, cIndex))
        return true;
    for (uint16_t entry : t.cargo)
        if (const TroopRecord* q = Passenger(entry, cSide))
            if (LoadAnywhere(*q, pSide, pIndex, CargoSide(entry, cSide), CargoIndex(entry), exSide, exIndex,
                             depth + 1))
                return true;
    return false;
}

int ListTargets(const TroopRecord& t, std::vector<uint32_t>& list, int pSide, int pIndex, int cSide,
                int cIndex, int depth)
{
    if (depth > kMaxCargoDepth)
        return 0;
    int n = 0;
    if (t.CanLoadDirect(pSide, pIndex, cSide, cIndex)) {
        list.push_back(MakeTroopKey(cSide, cIndex));
        ++n;
    }
    for (uint16_t entry : t.cargo)
        if (const TroopRecord* q = Passenger(entry, cSide))
            n += ListTargets(*q, list, pSide, pIndex, CargoSide(entry, cSide), CargoIndex(entry), depth + 1);
    return n;
}
} // namespace

bool TroopRecord::CanLoadAnywhere(int pSide, int pIndex, int cSide, int cIndex, int exSide, int exIndex) const
{
    return LoadAnywhere(*this, pSide, pIndex, cSide, cIndex, exSide, exIndex, 0);
}

int TroopRecord::ListLoadTargets(std::vector<uint32_t>& list, int pSide, int pIndex, int cSide,
                                 int cIndex) const
{
    return ListTargets(*this, list, pSide, pIndex, cSide, cIndex, 0);
}

namespace {
// The carrier of a carried troop, or null (a troop that is not carried has
// no carrier, whatever its carrier index says).
const TroopRecord* CarrierOf(const TroopRecord& t, int side)
{
    KVORDocument* doc = Doc();
    if (!doc || !t.IsCarried() || !doc->isTroopIndexValid(side, t.carrierIndex))
        return nullptr;
    return &doc->getTroop(side, t.carrierIndex);
}
} // namespace

bool TroopRecord::HasSupplyCarrier(int side) const
{
    const WeaponInfo_t* w = Weapon();
    const TroopRecord* carrier = CarrierOf(*this, side);
    if (!w || w->unitType == UNIT_HQ || !carrier || !carrier->IsActive())
        return false;
    const WeaponInfo_t* cw = carrier->Weapon();
    return cw && (cw->unitType == UNIT_CARRIER || cw->unitType == UNIT_HELI_CARRIER) &&
           carrier->SumAmmoOfKind6() > 0 && w->layer <= 2;
}

bool TroopRecord::CanRefuelFromCarrier(int side) const
{
    const TroopRecord* carrier = CarrierOf(*this, side);
    return carrier && carrier->SumAmmoOfKind6() > 0;
}

bool TroopRecord::CheckCarrierLoss(int side)
{
    KVORDocument* doc = Doc();
    if (!doc || !IsCarried() || carrierIndex >= doc->getTroopCount(side))
        return false;
    int sum = doc->getTroop(side, carrierIndex).SumMembers();
    if (carrierStrength == 0) {
        carrierStrength = uint16_t(sum);
        return false;
    }
    return sum < carrierStrength;
}

const WeaponInfoAddSkill_t* TroopRecord::GetAlternateWeaponInfo() const
{
    return weapon ? weapon->alternate : nullptr;
}

} // namespace ov::model
