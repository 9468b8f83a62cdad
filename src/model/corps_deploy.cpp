// Deployment of hangar units onto the map during a battle: which hexes take a
// unit, the sortie itself (a troop made from the unit, stationed in the base
// on its hex), its price and its cancellation; with the least of the rules'
// placement queries that it stands on.
#include "model/corps_deploy.h"

#include "host/base/log.h"

#include "model/document_parts.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ov::model {

namespace {
constexpr int kGroundLayer = 3;
constexpr int kCapitalLandKind = 12;
constexpr int kHqUnitType = 34;
constexpr int kRuinLand = 49; // a destroyed base of this land takes no troop

std::mutex g_senderLock;
AppCommandSender g_sender;

bool Bit(int mask, int n)
{
    // Layers and move classes come in unchecked; a number outside 0-30 answers false, which keeps
    // the shift within a positive int.
    return n >= 0 && n < 31 && ((mask >> n) & 1);
}
} // namespace

void SetCorpsAppCommandSender(AppCommandSender sender)
{
    std::lock_guard<std::mutex> lock(g_senderLock);
    g_sender = std::move(sender);
}

void SendCorpsAppCommand(int command, uintptr_t first, uintptr_t second)
{
    // The sender is copied under the lock but called after its release, so it may itself set a new
    // sender without a deadlock. With no sender set the command is dropped.
    AppCommandSender sender;
    {
        std::lock_guard<std::mutex> lock(g_senderLock);
        sender = g_sender;
    }
    if (sender)
        sender(command, first, second);
}

// ---- Room of the side ----

int SidesAndTroops::getSideFreeTroopCapacity(int side)
{
    // Can be negative when a side has more troops than its capacity, so callers test for <= 0, not
    // for 0.
    return getTroopCapacity(side) - countValidTroops(side);
}

bool Deployment::canSideDeployMore(int side, bool ownTurn)
{
    if (doc_.sides().countValidTroops(side) >= doc_.sides().getTroopCapacity(side))
        return false;
    // The side whose phase it is also needs ownTurn; another side passes on room alone.
    return side != doc_.turn().phase().GetCurrentSide() || ownTurn;
}

// ---- Hex tests ----

bool Deployment::isNextToOwnCapital(int side, int col, int row)
{
    for (int d = 0; d < 6; ++d) {
        HexPos n = doc_.map().neighbour(col, row, d);
        // A negative column marks a direction that leads off the map.
        if (n.col < 0)
            continue;
        if (doc_.tables().getLandInfo(doc_.getHexLandId(n.col, n.row)).kind != kCapitalLandKind)
            continue;
        // The map stores base numbers from 1, with 0 for none, hence the base - 1 on each table
        // access.
        int base = doc_.map().getHexBaseNo(n.col, n.row);
        if (base > 0 && doc_.bases().getBase(base - 1).owner1 == side + 1)
            return true;
    }
    return false;
}

// Answers either 0 or the single bit of the ground layer (1 << 3 = 8). A troop found by either of
// the two hex lookups blocks the layer.
int Deployment::getFreeGroundMask(int col, int row)
{
    TroopRef r;
    if (doc_.getHexTroop(col, row, kGroundLayer, r) || doc_.getHexTroopAlt(col, row, kGroundLayer, r))
        return 0;
    int base = doc_.map().getHexBaseNo(col, row);
    if (base > 0) {
        const BaseRecord& b = doc_.bases().getBase(base - 1);
        if (b.IsDestroyed() && b.land == kRuinLand)
            return 0;
    }
    return 1 << kGroundLayer;
}

// The two masks are worked out once per hex by the caller, as canDeployAt does, and then tried
// against each unit. A unit may enter through either mask.
bool Deployment::canDeployUnitAt(int unit, int col, int row, int placeableMask, int capitalMask)
{
    const CorpsUnitRecord* u = doc_.corps().getHangarUnit(unit);
    int side = doc_.turn().phase().GetCurrentSide();
    if (!u || !u->inUse || !doc_.map().isInsideMap(col, row) ||
        doc_.sides().getSideFreeTroopCapacity(side) <= 0)
        return false;
    WeaponInfoAddSkill_t w;
    doc_.buildHangarUnitWeapon(unit, w);
    const LandRecord& land = doc_.tables().getLandInfo(doc_.getHexLandId(col, row));
    // The range test comes first because moveType indexes the land's cost table; a cost of 0 means
    // the land cannot be entered.
    bool passable = w.moveType < kMoveTypeCount && land.moveCost[w.moveType] > 0;
    if (Bit(placeableMask, w.layer)) {
        // With stowing the unit goes into the base, so the base must admit its move class and the
        // terrain cost is not asked. Without stowing the terrain itself must be passable.
        if (doc_.turn().getRuleOption(kOption17Stowing)) {
            int base = doc_.map().getHexBaseNo(col, row);
            if (base > 0 && doc_.baseCanEnterLayer(base - 1, side, w.GetMoveClass()))
                return true;
        } else if (passable) {
            return true;
        }
    }
    // Also reached when the base refused the unit: a neighbouring capital can still admit it, but
    // then the land must be passable under either rule.
    return Bit(capitalMask, w.layer) && passable;
}

bool Deployment::canDeployUnitByClass(int unit, int col, int row, int placeableMask)
{
    (void)col, (void)row; // the class alone decides; the hex was chosen by the caller
    const CorpsUnitRecord* u = doc_.corps().getHangarUnit(unit);
    // Unlike canDeployUnitAt, this also demands a character in the unit.
    if (!u || !u->inUse || !u->characterIndex1)
        return false;
    if (doc_.sides().getSideFreeTroopCapacity(doc_.turn().phase().GetCurrentSide()) <= 0)
        return false;
    // The mask is tested with the weapon's move class here, not with its layer.
    return Bit(placeableMask, doc_.tables().getWeaponInfo(u->weaponNo).GetMoveClass());
}

bool Deployment::canDeployAt(int col, int row, int side)
{
    if (side != doc_.turn().phase().GetCurrentSide() || !canSideDeployMore(side, true))
        return false;
    int placeable = doc_.getPlaceableLayerMask(col, row, side, true);
    // Without an own capital next to the hex this mask stays 0, and the placeable layers alone
    // decide.
    int capital = isNextToOwnCapital(side, col, row) ? getFreeGroundMask(col, row) : 0;
    for (int i = 0; i < kCorpsUnitCapacity; ++i)
        if (doc_.corps().getCorpsInfo().units[i].inUse && canDeployUnitAt(i, col, row, placeable, capital))
            return true;
    return false;
}

// ---- The sortie ----

int Deployment::deployHangarUnit(uint32_t key, int col, int row)
{
    // Answers the new troop's index, -1 when the unit or the hex is unsuitable, and -2 when the
    // side, a troop number or a slot is lacking. All these tests come before the first change, so
    // a refused sortie leaves the hangar and the map as they were.
    int side = doc_.turn().phase().GetCurrentSide();
    if (side < 0 || side > 7)
        return -2;
    int number = doc_.sides().findFreeTroopNumber(side);
    // The number is stored in 16 bits below, so it must fit.
    if (number < 0 || number > 65534)
        return -2;
    CorpsUnitRecord* u = doc_.corps().findHangarUnitByKey(key);
    if (!u || !u->inUse || !doc_.tables().isWeaponKnown(u->weaponNo))
        return -1;
    if (!doc_.map().isInsideMap(col, row)) {
        OV_LOG_WARN("model", "hangar unit %u: hex %d,%d is not on the map", key, col, row);
        return -1;
    }
    // The arrays hold the side's capacity and its extra slots: without a
    // reusable slot there is no room (never write past the array).
    int index = doc_.sides().findReusableTroopSlot(side);
    if (index < 0) {
        OV_LOG_WARN("model", "hangar unit %u: side %d has no free troop slot", key, side);
        return -2;
    }
    TroopRecord t;
    // characterIndex1 counts from 1, with 0 for no character, so the lookup takes one less.
    u->MakeTroop(t, doc_.corps().getCorpsInfo().GetCharacter(int(u->characterIndex1) - 1));
    t.col = uint8_t(col);
    t.row = uint8_t(row);
    t.flags |= TROOP_IN_BASE;
    t.unitDefNo1 = uint16_t(number);
    doc_.sides().getTroop(side, index) = t;
    // Works by side and index, not on the local t, so the record has to be in its slot first.
    doc_.buildTroopWeaponState(side, index, true);

    int base = doc_.map().getHexBaseNo(col, row);
    // Takes the first free slot. With none free the loop ends without an entry and the sortie
    // still counts as done.
    if (base > 0)
        for (BaseOccupant& o : doc_.bases().getBase(base - 1).occupants)
            if (o.side1 == 0) {
                o = {uint16_t(side + 1), uint16_t(index)};
                break;
            }
    // Comes last because the troop was made from this unit's data.
    doc_.corps().getCorpsInfo().ResetUnitByKey(key);
    return index;
}

void Deployment::payHangarUnitDeployment(uint32_t key, int value)
{
    int side = doc_.turn().phase().GetCurrentSide();
    CorpsUnitRecord* u = doc_.corps().findHangarUnitByKey(key);
    if (!u || !u->inUse || side < 0 || side > 7)
        return;
    int64_t m = u->CountMembers();
    doc_.sides().getSide(side).memberTotal += uint32_t(m);

    WeaponInfoAddSkill_t w;
    doc_.buildSkilledWeapon(w, u->weaponNo, false);
    // Computed in 64 bits so that members times price cannot overflow an int.
    int64_t mp = m * w.unitPrice;
    // Ten members at a price of 400 give mp = 4000 and a base cost of 200; the character's own
    // cost is added on top.
    int64_t cost = mp / 20;
    CharacterRecord* c = doc_.corps().getCorpsInfo().GetCharacter(int(u->characterIndex1) - 1);
    if (c)
        cost += c->cost;
    // Rebates are taken from mp, not from the running cost: with mp = 4000, item 146 takes off 100
    // and item 147 takes off 200. They add up over the slots, so the order of the equipment hardly
    // matters and the total can fall below zero.
    for (uint16_t e : u->equipment) {
        if (e == 0)
            continue;
        int number = doc_.sides().getEquipment(e).number;
        if (number == 146)
            cost -= mp / 40;
        else if (number == 147)
            cost -= mp * 2 / 40;
    }
    // Limited before the narrowing to int, so an extreme cost stops at the limit instead of
    // wrapping round.
    doc_.paySideFunds(side, int(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX)));
    if (c && c->number < 500)
        c->flags |= CHARACTER_ABOARD;

    SendCorpsAppCommand(MSG_SORTIE_PAID, 0, 0);
    // Cleared only after price, character and equipment have been read from it, and before the
    // troop notice, so its receiver finds the unit already emptied.
    u->Clear();
    // The notice lives on this stack frame: a receiver must use it during the call and not keep
    // the pointer.
    TroopChangeNotice notice{side, value, side};
    SendCorpsAppCommand(MSG_TROOPS_CHANGED, 0, reinterpret_cast<uintptr_t>(&notice));
}

// Takes the troop off the map and out of its base; no hangar unit is restored and no funds are
// returned here.
void Deployment::cancelDeployment(int troopIndex)
{
    int side = doc_.turn().phase().GetCurrentSide();
    if (!doc_.sides().isTroopIndexValid(side, troopIndex))
        return;
    TroopRecord& t = doc_.sides().getTroop(side, troopIndex);
    int base = doc_.map().getHexBaseNo(t.col, t.row);
    if (base > 0)
        // Only the slot of this troop: another troop's slot stays as it is.
        for (BaseOccupant& o : doc_.bases().getBase(base - 1).occupants)
            if (o.side1 == side + 1 && o.index == troopIndex)
                o = BaseOccupant();
    // Must stay last: t is a reference to the stored record, and its hex was needed to find the
    // base.
    t = TroopRecord();
}

// ---- Placement queries ----

int KVORDocument::getPlaceableLayerMask(int col, int row, int side, bool production)
{
    // Bit n of the answer stands for layer n. Two sources add bits: the base on the hex itself,
    // and, for production, a capital or headquarters on a neighbouring hex.
    if (!map().isInsideMap(col, row))
        return 0;
    // Production only near the side's capital or headquarters, when the rule says so.
    const auto& near = core_->services_.productionCentreNear;
    // When no distance service is set, the test is skipped and the hex passes.
    if (turn().getRuleOptionRaw(kOption2ProductionDistance) == 1 && near && !near(col, row, side))
        return 0;
    auto layerFree = [&](int layer) {
        TroopRef r;
        return !getHexTroop(col, row, layer, r) && !getHexTroopAlt(col, row, layer, r);
    };
    int mask = 0;
    int baseNo = map().getHexBaseNo(col, row);
    const LandRecord& own = tables().getLandInfo(map().getHex(col, row).land);
    int f = own.layerMask[1]; // production layers
    if (f && baseNo > 0) {
        const BaseRecord& b = bases().getBase(baseNo - 1);
        // The base must be on the supply line, operational, and owned by the side or, if the
        // option allows, by a friendly one. owner1 is tested for 0 first so that owner1 - 1 is a
        // real side.
        bool admits = b.HasStateBit0() && b.IsOperational() &&
                      (b.owner1 == side + 1 || (turn().getRuleOption(kOption11AlliedProduction) && b.owner1 &&
                                                sides().isFriendlySide(b.owner1 - 1, side)));
        if (admits) {
            if (turn().getRuleOption(kOption17Stowing)) {
                // Stowed units go inside, so troops already on the hex do not matter. Either of
                // bits 0 and 1 opens both layers, and bit 4 opens layers 4 and 5: f = 0x11 gives
                // 0x33.
                mask |= (f & 0x03 ? 0x03 : 0) | (f & 0x04) | (f & 0x08) | (f & 0x10 ? 0x30 : 0);
            } else {
                // The same mapping as above, but each layer must be free: f = 0x01 with layer 0
                // taken gives 0x02.
                for (int l : {0, 1})
                    if ((f & 0x03) && layerFree(l))
                        mask |= 1 << l;
                if ((f & 0x04) && layerFree(2))
                    mask |= 0x04;
                if ((f & 0x08) && layerFree(3))
                    mask |= 0x08;
                for (int l : {4, 5})
                    if ((f & 0x10) && layerFree(l))
                        mask |= 1 << l;
            }
            // The base's own mask narrows the result only for these two lands and only if it names
            // one of their layers: on land 35, mask 0x07 with r = 0x04 leaves 0x04. Otherwise it
            // is ignored.
            int r = b.layerMask;
            if (r && ((b.land == 35 && (r & 0x07)) || (b.land == 39 && (r & 0x30))))
                mask &= r;
        }
    }
    if (production && !turn().getRuleOption(kOption17Stowing) &&
        turn().getRuleOption(kOption18CapitalNeighbours)) {
        // Same exclusion as in getFreeGroundMask: such a ruin skips the neighbour search
        // altogether.
        bool ruin = baseNo > 0 && bases().getBase(baseNo - 1).IsDestroyed() &&
                    bases().getBase(baseNo - 1).land == kRuinLand;
        for (int d = 0; d < 6 && !ruin; ++d) {
            HexPos n = map().neighbour(col, row, d);
            if (n.col < 0)
                continue;
            bool qualifies = false;
            int nb = map().getHexBaseNo(n.col, n.row);
            if (tables().getLandInfo(getHexLandId(n.col, n.row)).kind == kCapitalLandKind && nb > 0 &&
                bases().getBase(nb - 1).owner1 == side + 1)
                qualifies = true;
            std::vector<TroopRef> troops;
            // The troops are listed only if the capital test failed. Ownership goes by the entry's
            // owner, while its side and index merely locate the record.
            if (!qualifies)
                for (int k = 0, c = listHexTroops(n.col, n.row, troops); k < c; ++k) {
                    const TroopRecord& t = sides().getTroop(troops[k].side, troops[k].index);
                    if (troops[k].owner == side && tables().getWeaponInfo(t.weaponNo).unitType == kHqUnitType)
                        qualifies = true;
                }
            if (qualifies) {
                if (layerFree(kGroundLayer))
                    mask |= 1 << kGroundLayer;
                // One qualifying neighbour settles it, even if the ground layer is taken, since a
                // further one would test the same hex.
                break;
            }
        }
    }
    return mask;
}

int SidesAndTroops::findFreeTroopNumber(int side)
{
    int capacity = getTroopCapacity(side);
    // Sized by the larger of capacity and troop count, so numbers above the capacity can be marked
    // too, though they are not handed out.
    std::vector<bool> used(size_t(std::max(capacity, getTroopCount(side))), false);
    for (int i = 0; i < getTroopCount(side); ++i) {
        const TroopRecord& t = getTroop(side, i);
        if (t.IsValid() && t.unitDefNo1 > 0 && t.unitDefNo1 <= used.size())
            used[t.unitDefNo1 - 1] = true;
    }
    // Numbers count from 1 and the lowest gap wins: with 1, 2 and 4 in use the answer is 3. If all
    // up to the capacity are taken it is -1.
    for (int b = 0; b < capacity; ++b)
        if (!used[size_t(b)])
            return b + 1;
    return -1;
}

int SidesAndTroops::findReusableTroopSlot(int side)
{
    // Looks only among the existing slots and does not add one, so -1 means that every slot holds
    // a valid troop.
    for (int i = 0; i < getTroopCount(side); ++i)
        if (!getTroop(side, i).IsValid())
            return i;
    return -1;
}

} // namespace ov::model
