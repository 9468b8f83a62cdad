// Troop questions of the command, movement and battle rules.
#include "rules/map/troop_queries.h"

#include "model/skilled_weapon.h"

#include <algorithm>
#include <bit>

namespace ov::rules {

using namespace ov::model;

namespace {
// Arms kinds 2 and 3 count as missiles, which the layer and support ranges leave out.
bool IsMissileKind(const KVORDocument& doc, const WeaponInfo_t& w, int slot)
{
    int k = w.GetSlotArmsKind(doc, slot);
    return k == 2 || k == 3;
}
} // namespace

// The largest reach over the troop's loaded slots that pass the test; 0 when
// the troop is exhausted. adjacent reports a passing slot with close fire.
template <typename Pass>
int LargestSlotRange(KVORDocument& doc, int code, int index, Pass pass, bool* adjacent = nullptr)
{
    // Cleared before the early returns, so the caller's flag is defined even when the result is 0.
    if (adjacent)
        *adjacent = false;
    const TroopRecord& t = Troop(doc, code, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || !t.IsValue58NotAtHundred(doc))
        return 0;
    int best = 0;
    for (int s = 0; s < 5; ++s) {
        if (!t.IsSlotLoaded(doc, s) || !pass(*w, s))
            continue;
        best = std::max(best, w->GetSlotArmsValue1(doc, s));
        // Any passing slot may set the flag, not just the one with the longest reach. A slot of
        // range 1 with close fire and another of range 4 without it give 4 and true.
        if (adjacent && (w->GetSlotArmsFlags(doc, s) & 0x01))
            *adjacent = true;
    }
    return best;
}

int GetMaxRange(KVORDocument& doc, int code, int index)
{
    // Every loaded slot passes, missiles included, so this can exceed the range
    // GetMaxRangeAgainstLayer gives for any layer.
    return LargestSlotRange(doc, code, index, [](const WeaponInfo_t&, int) { return true; });
}

int GetMaxRangeAgainstLayer(KVORDocument& doc, int code, int index, int layer, bool* adjacent)
{
    auto pass = [&doc, layer](const WeaponInfo_t& w, int s) {
        return !IsMissileKind(doc, w, s) && w.GetSlotAttack(doc, s, layer) > 0;
    };
    return LargestSlotRange(doc, code, index, pass, adjacent);
}

// Unlike the adjacent flag of GetMaxRangeAgainstLayer, this test also accepts missile slots, so
// the two can differ for the same troop and layer.
bool CanFireAdjacentAtLayer(KVORDocument& doc, int code, int index, int layer)
{
    const TroopRecord& t = Troop(doc, code, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || !t.IsValue58NotAtHundred(doc))
        return false;
    for (int s = 0; s < 5; ++s)
        if (t.IsSlotLoaded(doc, s) && w->GetSlotAttack(doc, s, layer) > 0 &&
            (w->GetSlotArmsFlags(doc, s) & 0x01))
            return true;
    return false;
}

LayerReaches GetLayerReaches(KVORDocument& doc, int code, int index, unsigned layerBits)
{
    const TroopRecord& t = Troop(doc, code, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    // A troop without a weapon gets the zeroed struct: range 0 and no close fire in every layer.
    return w ? GetLayerReaches(doc, t, *w, layerBits) : LayerReaches{};
}

LayerReaches GetLayerReaches(KVORDocument& doc, const TroopRecord& t, const WeaponInfo_t& weapon, unsigned layerBits)
{
    LayerReaches out;
    const WeaponInfo_t* const w = &weapon;
    if (!t.IsValue58NotAtHundred(doc))
        return out;
    // Each loaded slot's answers are read off the one armament record they
    // come from: a skilled record's own adjusted copy, else the armament
    // table's record (none: every answer 0, so the slot adds nothing).
    const WeaponInfoAddSkill_t* skilled = t.GetWeaponInfo();
    // Keeps bits 0 to 8, because the result arrays have nine entries and a higher bit would index
    // past them. A request of 0x208 becomes 0x008, which asks for layer 3 alone.
    const unsigned asked = layerBits & 0x1FFu;
    for (int s = 0; s < 5; ++s) {
        // Loaded: ammunition left in a used slot (IsSlotLoaded).
        if (t.ammo[size_t(s)] == 0 || !w->IsSlotUsed(s))
            continue;
        const ArmamentRecord* a = skilled ? &skilled->GetEntryConst(s) : w->GetSlotArmament(doc, s);
        if (!a)
            continue;
        const bool missile = a->kind == 2 || a->kind == 3;
        const int reach = a->armsValue1;
        const bool close = (a->flags & 0x01) != 0;
        // Each round takes the lowest set bit and then clears it, so only the requested layers are
        // visited. For 0x0A the loop handles layer 1, then layer 3.
        for (unsigned bits = asked; bits; bits &= bits - 1) {
            const int l = std::countr_zero(bits);
            if (a->attack[l] == 0)
                continue;
            // Missiles are kept out of the range but not out of the close-fire answer below. This
            // matches the two single-layer queries, so a missile slot can set adjacent while the
            // range stays 0.
            if (!missile)
                out.range[size_t(l)] = std::max(out.range[size_t(l)], reach);
            if (close)
                out.adjacent[size_t(l)] = true;
        }
    }
    return out;
}

int GetMaxSupportRange(KVORDocument& doc, int code, int index, bool artilleryOnly)
{
    auto pass = [&doc, artilleryOnly](const WeaponInfo_t& w, int s) {
        // A slot needs a positive value 6 to count as support. Flag 0x80 is tested only when
        // artilleryOnly is set.
        return !IsMissileKind(doc, w, s) && w.GetSlotArmsValue6(doc, s) > 0 &&
               (!artilleryOnly || (w.GetSlotArmsFlags(doc, s) & 0x80));
    };
    return LargestSlotRange(doc, code, index, pass);
}

int ListUsableSlots(KVORDocument& doc, std::vector<int>& list, int code, int index, int required,
                    int excluded)
{
    const TroopRecord& t = Troop(doc, code, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    // Exhaustion is read here from the condition under rule option 37: with the option on, 100 or
    // more yields no slots, and with it off the condition is ignored.
    if (!w || (RuleOption(doc, kOption37Fatigue) && t.condition >= 100))
        return 0;
    int n = 0;
    for (int s = 0; s < 5; ++s) {
        int flags = w->GetSlotArmsFlags(doc, s);
        // All required bits must be present, while a single excluded bit is enough to reject. With
        // required 0x81, a slot whose flags are 0x80 fails.
        if (!t.IsSlotLoaded(doc, s) || IsMissileKind(doc, *w, s) || (flags & required) != required ||
            (flags & excluded) || w->GetSlotArmsValue6(doc, s) <= 0)
            continue;
        // Slots are appended and the list is not cleared first, so the return value counts only
        // what this call added.
        list.push_back(s);
        ++n;
    }
    return n;
}

int FindFirstUsableSlot(KVORDocument& doc, int code, int index, int required, int excluded)
{
    std::vector<int> list;
    // Slots are listed in ascending order, so the front entry is the lowest usable slot.
    return ListUsableSlots(doc, list, code, index, required, excluded) ? list.front() : -1;
}

bool canTroopStayAt(KVORDocument& doc, int side, int index, int col, int row, bool adjacentOnlyWhenDropping)
{
    TroopRecord& t = Troop(doc, side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return false;
    if (IsVisibleTroopOnHex(doc, col, row, w->GetLayer(), side, index))
        return false;
    // A move cost of 0 means the hex is closed to this kind of movement, not that it is free to
    // enter.
    if (HexMoveCost(doc, col, row, MoveKind(*w)) == 0)
        return false;
    // A troop that can be dropped is held to its own hex and the direct neighbours. Any other
    // troop skips this limit, even when the caller asks for it.
    if (adjacentOnlyWhenDropping && canTroopAirDrop(doc, side, index))
        return HexDistance({t.col, t.row}, {col, row}) <= 1;
    return true;
}

namespace {
// The first carrier up the chain that is not itself carried.
TroopRecord* OutermostCarrier(KVORDocument& doc, int side, TroopRecord& t)
{
    TroopRecord* c = &t;
    // Carriers are looked up on the troop's own side. A troop in a truck in a plane yields the
    // plane, and a troop that is not carried yields itself. The guard ends the walk after 64
    // steps, should the links form a loop.
    for (int guard = 0; c->IsCarried() && guard < 64; ++guard)
        c = &Troop(doc, side, c->carrierIndex);
    return c;
}

bool IsAirDropHex(KVORDocument& doc, int side, int index, int col, int row)
{
    TroopRef r;
    // A troop in layer 3 blocks the drop only if the side can see it, and not even then if the
    // dropped troop could enter the base or board a carrier there. HexTroop must run first, since
    // it fills r for the visibility test.
    bool free = !HexTroop(doc, col, row, 3, r) || !IsTroopVisibleToSide(doc, side, r.side, r.index) ||
                canTroopEnterBaseAt(doc, side, index, col, row) ||
                hasCarrierForTroopAt(doc, side, index, col, row);
    // The land flag is required in every case, also when a base or carrier would take the troop.
    return free && HexHasLandFlag10(doc, col, row);
}
} // namespace

std::vector<HexPos> listAirDropHexes(KVORDocument& doc, int side, int index, int col, int row)
{
    std::vector<HexPos> out;
    // Directions 0 to 5 are the neighbours and 6 stands for the troop's own hex, which therefore
    // comes last in the list.
    for (int d = 0; d <= 6; ++d) {
        HexPos p = d == 6 ? HexPos{col, row} : Neighbour(doc, col, row, d);
        // A negative column marks a neighbour off the map. The own hex has no edge to cross, so
        // the edge test is skipped for it.
        if (p.col < 0 || (d < 6 && !CanCrossHexEdge(doc, col, row, d)))
            continue;
        if (IsAirDropHex(doc, side, index, p.col, p.row))
            out.push_back(p);
    }
    return out;
}

int countAirDropHexes(KVORDocument& doc, int side, int index, int col, int row)
{
    return int(listAirDropHexes(doc, side, index, col, row).size());
}

bool canTroopAirDrop(KVORDocument& doc, int side, int index)
{
    TroopRecord& t = Troop(doc, side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || !t.IsCarried() || !(w->flags & 0x0400))
        return false;
    TroopRecord* c = OutermostCarrier(doc, side, t);
    const WeaponInfo_t* cw = c->Weapon(doc);
    // The outermost carrier decides, not the direct one: it must be in layer 2 or below.
    if (!cw || cw->GetLayer() > 2)
        return false;
    // A drop is offered only where the carrier itself cannot enter the hex.
    if (CanWeaponEnterHex(doc, *cw, t.col, t.row, side))
        return false;
    // The hex search is the costly part, so it runs last and only for a troop with fuel left.
    return t.fuel != 0 && countAirDropHexes(doc, side, index, t.col, t.row) > 0;
}

bool canTroopEnterBaseAt(KVORDocument& doc, int side, int index, int col, int row)
{
    TroopRecord& t = Troop(doc, side, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || RuleOption(doc, kOption17Stowing) == 0 || w->unitType == UNIT_HQ)
        return false;
    // Base numbers on the map start at 1 and 0 means no base, hence the base - 1 in the lookups
    // below.
    int base = HexBaseNo(doc, col, row);
    if (base <= 0)
        return false;
    // With option 28 on, only a hostile troop in the troop's own layer prevents entry; with it
    // off, one in any layer does. Both look at the hex the troop stands on now.
    bool hostile = RuleOption(doc, kOption28Stacking)
                       ? IsHostileTroopOnHex(doc, t.col, t.row, w->GetLayer(), side)
                       : IsHostileTroopOnAnyLayer(doc, t.col, t.row, side);
    if (hostile)
        return false;
    BaseRecord& b = Base(doc, base - 1);
    const LandRecord& land = Land(doc, b.land);
    if (t.IsInBase() && t.col == col && t.row == row && b.HasOccupant(land, side, index)) {
        // An occupant of entry 5 on land 42 is not accepted outright and must pass the entry test
        // below like a newcomer. Occupants store the side plus one, so side 2 is kept as 3.
        bool parked = b.land == 42 && b.occupants[5].side1 == side + 1 && b.occupants[5].index == index;
        if (!parked)
            return true;
    }
    return BaseCanEnterLayer(doc, base - 1, side, w->GetMoveClass());
}

namespace {
bool CarriesInto(KVORDocument& doc, int carrierSide, int carrierIndex, int side, int index, int depth)
{
    // Only side codes 0 to 7 can carry. The depth limit ends the recursion should cargo entries
    // ever lead back to a carrier already visited.
    if (carrierSide > 7 || depth > 36)
        return false;
    const TroopRecord& c = Troop(doc, carrierSide, carrierIndex);
    // Flag 40 rules out the carrier together with everything loaded on it, since its cargo is not
    // searched either.
    if (c.HasFlag40())
        return false;
    if (c.CanCarryTroop(doc, side, index))
        return true;
    for (int e = 0; e < 8; ++e) {
        if ((c.cargo[size_t(e)] & 0x7FFF) == 0)
            continue; // an empty entry
        int cs = carrierSide; // an entry without the side-8 bit is of the carrier's side
        // GetCargoEntry may replace cs with another side and returns the index plus one, so 0 or
        // less is skipped and n - 1 is the troop.
        int n = c.GetCargoEntry(e, cs);
        if (n > 0 && CarriesInto(doc, cs, n - 1, side, index, depth + 1))
            return true;
    }
    return false;
}
} // namespace

bool hasCarrierForTroopAt(KVORDocument& doc, int side, int index, int col, int row)
{
    // The hex's troops first, then the occupants of a base there (a list is
    // built only for a base with occupants).
    auto carries = [&](const TroopRef& r) {
        // Comparing the index alone is enough to leave out the troop itself, because the side has
        // already been matched.
        return r.side == side && r.index != index && CarriesInto(doc, r.side, r.index, side, index, 0);
    };
    TroopRef onHex[6];
    for (int i = 0, n = HexTroops(doc, col, row, onHex); i < n; ++i)
        if (carries(onHex[i]))
            return true;
    std::vector<TroopRef> occupants;
    ListBaseOccupants(doc, col, row, occupants);
    for (const TroopRef& r : occupants)
        if (carries(r))
            return true;
    return false;
}

int isHexLayerOccupied(KVORDocument& doc, int col, int row, int layer)
{
    if (layer == 0) {
        TroopRef out[6];
        return HexTroops(doc, col, row, out);
    }
    TroopRef r;
    return HexTroop(doc, col, row, layer, r) ? 1 : 0;
}

bool isHexOpenToSide(KVORDocument& doc, int side, int col, int row, bool blockByGroundTroop)
{
    // Lands 0 and 30 are closed to every side, whatever blockByGroundTroop says.
    int land = HexLandId(doc, col, row);
    if (land == 0 || land == 30)
        return false;
    if (!blockByGroundTroop)
        return true;
    TroopRef r;
    // A troop the side cannot see leaves the hex open, so the answer does not give its presence
    // away.
    if (!HexTroop(doc, col, row, 3, r) || !IsTroopVisibleToSide(doc, side, r.side, r.index))
        return true;
    // With option 28 off, the troop found closes the hex only if its weapon's own layer is 3. With
    // the option on, any visible troop found here closes it.
    if (RuleOption(doc, kOption28Stacking) == 0) {
        const WeaponInfo_t* w = TroopWeapon(doc, r.side, r.index);
        return !(w && w->GetLayer() == 3);
    }
    return false;
}

bool canInterceptAtDistance(KVORDocument& doc, int code, int index, int distance, int layer, int layerCode)
{
    const WeaponInfo_t* w = TroopWeapon(doc, code, index);
    if (!w)
        return false;
    // Two separate reaches must both cover the distance: the weapon's interception range for layer
    // and its firing range for layerCode. With 3 and 2, distance 2 passes and distance 3 fails.
    int reach = InterceptRange(*w, layer);
    if (reach <= 0 || reach < distance)
        return false;
    int r = GetMaxRangeAgainstLayer(doc, code, index, layerCode);
    if (r <= 0 || r < distance)
        return false;
    // At distance 1 a slot with close fire is needed as well, however long the range is.
    return distance != 1 || CanFireAdjacentAtLayer(doc, code, index, layerCode);
}

void recordInterceptor(KVORDocument& doc, int code, int index)
{
    // Duplicates are not filtered out. Side code 2 with index 5 is stored as 0x00050002.
    InterceptedList(doc).push_back(uint32_t(PackTroop(code, index)));
}

bool isInInterceptedList(KVORDocument& doc, int code, int index)
{
    const auto& l = InterceptedList(doc);
    // The search must pack the troop just as recordInterceptor does. Codes 0 to 7 and 100 to 107
    // give different words, so they never match each other.
    return std::find(l.begin(), l.end(), uint32_t(PackTroop(code, index))) != l.end();
}

void clearInterceptedList(KVORDocument& doc)
{
    InterceptedList(doc).clear();
}

bool isMoveIntercepted(KVORDocument& doc, int code, int index, int col, int row)
{
    const WeaponInfo_t* w = TroopWeapon(doc, code, index);
    if (!w)
        return false;
    int layer = w->GetLayer();
    // Codes from 100 up use interception layers of their own, 6 for weapon layer 0 and 7 for the
    // others, while lower codes use the weapon's layer directly.
    int l = code >= 100 ? (layer == 0 ? 6 : 7) : layer;
    return Layers(doc).intercept.isInterceptedByOther(SideOfCode(code), col, row, l);
}

} // namespace ov::rules
