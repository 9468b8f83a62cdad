// KVORDocument: hex cells, occupancy and the hex queries of the rules.
#include "model/document_parts.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace ov::model {

namespace {
// Holds the map's parallel arrays of hexes, occupancy and marks, all indexed by col + row * width,
// and answers the rules' questions about a hex: its land, owner, troops, links and borders. An
// occupant slot stores a code and an index; reads through getHexOccupancy first empty the slots
// whose troop is gone, so many of the troop queries can write to the map. Land answers start from
// getHexLandId and may then be changed by a pillbox, a road or the owner of a base. Requests for a
// hex outside the map get per-thread dummy records, which are reset on each request.
thread_local HexRecord t_dummyHex;
thread_local HexOccupancy t_dummyOccupancy;
thread_local uint16_t t_dummyMark;

// Land flag table A: 28, 29, 30, 39, 40, 98, 99, 142.
bool FlagA(int land)
{
    switch (land) {
    case 28:
    case 29:
    case 30:
    case 39:
    case 40:
    case 98:
    case 99:
    case 142:
        return true;
    default:
        return false;
    }
}
// Land flag table B covers lands 0-147: set on all but the lands listed
// and 67-76 (a table: the computer player asks it of every hex).
constexpr std::array<bool, 148> kFlagB = [] {
    std::array<bool, 148> set{};
    for (bool& v : set)
        v = true;
    for (int land : {0, 5, 11, 12, 14, 15, 16, 23, 24, 26, 27, 29, 30, 61, 62, 87,
                     88, 89, 90, 91, 92, 93, 94, 95, 96, 98, 99, 142, 145, 146, 147})
        set[size_t(land)] = false;
    for (int land = 67; land <= 76; ++land)
        set[size_t(land)] = false;
    return set;
}();

bool FlagB(int land)
{
    // The range test must come before the lookup, since a land id outside 0-147 would index past
    // the table; such ids answer false.
    return land >= 0 && land <= 147 && kFlagB[size_t(land)];
}
// Bit d stands for hex edge d, and each mask joins two edges. The first three join opposite edges
// (18 is bits 1 and 4), the other six join edges two apart (34 is bits 1 and 5).
constexpr uint8_t kLinkMasks[9] = {18, 36, 9, 34, 17, 40, 20, 10, 5};
int LinkMask(int v)
{
    return (v >= 0 && v < 9) ? kLinkMasks[v] : 0;
}
} // namespace

void HexMap::createMap(int width, int height)
{
    // A size that is out of range in either direction gives an empty map, not a clamped one: 2000
    // by 50 becomes 0 by 0. This also keeps negative values out of the size_t product below.
    if (width < 0 || height < 0 || width > 1024 || height > 1024)
        width = height = 0;
    mapWidth_ = width;
    mapHeight_ = height;
    mapHeader_.SetSize(width, height);
    size_t n = size_t(width) * size_t(height);
    // The three arrays share one index and must have the same length. assign also wipes the old
    // contents when the size stays the same.
    hexes_.assign(n, HexRecord());
    occupancy_.assign(n, HexOccupancy());
    hexMarks_.assign(n, 0);
    noteTerrainChanged();
}

uint64_t HexMap::nextTerrainStamp()
{
    // The counter is shared by all maps, so two maps do not get the same stamp. The first stamp
    // handed out is 1, which leaves 0 free to mean none.
    static std::atomic<uint64_t> stamps{0};
    return ++stamps;
}

HexRecord& HexMap::outsideHex()
{
    // The reset drops whatever an earlier caller wrote into the dummy. All outside requests of a
    // thread share this one record, so a reference kept from an earlier request sees the reset
    // too.
    t_dummyHex = HexRecord();
    return t_dummyHex;
}

// Appends to out without clearing it, row by row, with both corners included. Nothing is purged
// here, so a listed hex may name a troop that no longer exists.
void HexMap::listHexesNamingTroops(int col0, int row0, int col1, int row1, std::vector<HexPos>& out) const
{
    // After clamping, a rectangle that lies wholly outside or is turned round has its start past
    // its end, and the loops do not run. On a map 10 wide, columns 12 to 15 become 12 to 9.
    col0 = std::max(col0, 0), row0 = std::max(row0, 0);
    col1 = std::min(col1, mapWidth_ - 1), row1 = std::min(row1, mapHeight_ - 1);
    for (int row = row0; row <= row1; ++row) {
        const HexOccupancy* o = occupancy_.data() + size_t(row) * size_t(mapWidth_);
        for (int col = col0; col <= col1; ++col)
            if (o[col].namesTroop())
                out.push_back({col, row});
    }
}

uint16_t& HexMap::getHexMark(int col, int row)
{
    if (isInsideMap(col, row))
        return hexMarks_[size_t(col) + size_t(row) * mapWidth_];
    t_dummyMark = 0;
    return t_dummyMark;
}

namespace {
// Empties the slots whose troop is gone (no such slot, or no weapon). Most
// hexes hold no troop: one test of all six codes settles them.
void PurgeOccupants(SidesAndTroops& troops, HexOccupancy& o)
{
    if (!o.namesTroop())
        return;
    // Only the main slots are purged; the second pair, troopCode2 and troopIndex2, is left as
    // stored.
    for (size_t l = 0; l < 6; ++l) {
        const int code = o.troopCode[l];
        if (!code)
            continue;
        // The slot coding is resolved by the same lookup that other code uses, and code and index
        // are cleared together so that an empty slot has both at 0.
        const TroopRecord* t = troops.troopAtHexSlot(code, o.troopIndex[l]);
        if (!t || !t->weapon)
            o.troopCode[l] = o.troopIndex[l] = 0;
    }
}
} // namespace

HexOccupancy& KVORDocument::getHexOccupancy(int col, int row)
{
    if (!map().isInsideMap(col, row)) {
        t_dummyOccupancy = HexOccupancy();
        return t_dummyOccupancy;
    }
    // The purge runs before the reference is handed out, so the caller sees only main slots whose
    // troop exists and has a weapon.
    HexOccupancy& o = partMap_->occupancy_[size_t(col) + size_t(row) * partMap_->mapWidth_];
    PurgeOccupants(sides(), o);
    return o;
}

const TroopRecord* SidesAndTroops::troopAtHexSlot(int code, int index)
{
    if (code == 0)
        return nullptr;
    // Codes below 100 hold the side plus one, because 0 marks an empty slot; codes from 100 up are
    // used as they are. Code 3 means side 2, code 103 stays 103. DecodeSlot reads the same coding
    // and must be kept in step.
    int side = code >= 100 ? code : code - 1;
    return isTroopIndexValid(side, index) ? &getTroop(side, index) : nullptr;
}

void KVORDocument::purgeHexOccupants(int col, int row)
{
    if (!map().isInsideMap(col, row))
        return;
    PurgeOccupants(sides(), partMap_->occupancy_[size_t(col) + size_t(row) * partMap_->mapWidth_]);
}

// Any extra kind on the hex replaces its own land by one of the three river lands, chosen by the
// extra state. Flags and movement costs read through this id are therefore those of the river, not
// of the land beneath.
int KVORDocument::getHexLandId(int col, int row) const
{
    const HexRecord& h = map().getHex(col, row);
    if (!h.GetExtraKind())
        return h.land;
    switch (h.GetExtraState()) {
    case 1:
        return partTables_->lands_.special.deepRiverLand;
    case 2:
        return partTables_->lands_.special.frozenRiverLand;
    default:
        return partTables_->lands_.special.riverLand;
    }
}

int HexMap::getHexWord50(int col, int row) const
{
    return isInsideMap(col, row) ? occupancy_[size_t(col) + size_t(row) * mapWidth_].mapRecord1 : 0;
}

bool DocumentTables::landHasFlagA(int land)
{
    return FlagA(land);
}
bool DocumentTables::landHasFlagB(int land)
{
    return FlagB(land);
}

bool KVORDocument::hasFlagBNeighbour(int col, int row) const
{
    for (int d = 0; d < 6; ++d) {
        // A negative column from neighbour means that there is no hex in that direction.
        HexPos p = map().neighbour(col, row, d);
        if (p.col >= 0 && hexLandHasFlagB(p.col, p.row))
            return true;
    }
    return false;
}

namespace {
enum class FlagSource
{
    WithExtras,
    OwnLandOnly
};
} // namespace

// Shared form of the land flag tests with the base-owner step.
static bool HexFlagTest(const KVORDocument& doc, int col, int row, int side, uint16_t flag, bool ownOnly)
{
    bool ok = doc.tables().getLandInfo(doc.getHexLandId(col, row)).flags & flag;
    // A pillbox or a road is looked at only when the land itself lacks the flag. The pillbox comes
    // first and shuts out the road: on a hex with both, a road land that has the flag does not
    // help if the pillbox land lacks it.
    if (!ok && !ownOnly) {
        const SpecialLands& s = doc.tables().getSpecialLands();
        if (doc.map().findPillboxAt(col, row) >= 0)
            ok = doc.tables().getLandInfo(s.pillboxLand).flags & flag;
        else if (doc.map().hasRoad(col, row))
            ok = doc.tables().getLandInfo(s.roadLand).flags & flag;
    }
    // The owner step can only turn a yes into a no. It is skipped for side -1 and when the rule
    // option lets any owner's base serve. Base numbers on hexes and owner1 both count from 1, so
    // base 5 is getBase(4), and owner1 0 means nobody owns it, which refuses.
    if (ok && side != -1 && !doc.turn().getRuleOption(kOption19AnyOwnerBoarding)) {
        int base = doc.map().getHexBaseNo(col, row);
        if (base > 0) {
            const BaseRecord& b = doc.bases().getBase(base - 1);
            if (!b.owner1)
                return false;
            return doc.sides().isFriendlySide(b.owner1 - 1, side);
        }
    }
    return ok;
}

bool KVORDocument::hexHasLandFlag8(int col, int row, int side) const
{
    return HexFlagTest(*this, col, row, side, 0x8, false);
}
bool KVORDocument::hexHasLandFlag4(int col, int row, int side) const
{
    return HexFlagTest(*this, col, row, side, 0x4, false);
}
bool KVORDocument::hexLandOwnFlag4(int col, int row, int side) const
{
    // The last argument leaves out the pillbox and the road, so only the land of the hex itself
    // can supply the flag.
    return HexFlagTest(*this, col, row, side, 0x4, true);
}
bool KVORDocument::hexHasLandFlag10(int col, int row) const
{
    return HexFlagTest(*this, col, row, -1, 0x10, false);
}

// The callers pass a movement type: the value read is that byte of the land
// record's per-movement-type bytes, the 26 movement costs (0 = impassable),
// followed in the record by the 26 evasions and landValue1-3.
int KVORDocument::getHexLandValue(int col, int row, int pos) const
{
    // Positions run on through the record: 0-25 are costs, 26-51 evasions, 52-54 the three land
    // values. Position 30 reads evasion[4]; any other position gives 0.
    auto byteOf = [pos](const LandRecord& l) -> int {
        if (pos >= 0 && pos < 26)
            return l.moveCost[pos];
        if (pos >= 26 && pos < 52)
            return l.evasion[pos - 26];
        if (pos == 52)
            return l.landValue1;
        if (pos == 53)
            return l.landValue2;
        if (pos == 54)
            return l.landValue3;
        return 0;
    };
    const LandRecord& land = tables().getLandInfo(getHexLandId(col, row));
    int v = byteOf(land);
    // A road gives the smaller of the two values, but 0 never wins over a real value, since a 0
    // cost means impassable. Land 3 with road 1 gives 1, land 0 with road 1 gives 1, land 3 with
    // road 0 stays 3. Land kinds above 10 take nothing from the road.
    if (map().hasRoad(col, row) && land.kind <= 10) {
        int r = byteOf(tables().getLandInfo(partTables_->lands_.special.roadLand));
        if (v && r)
            v = std::min(v, r);
        else if (r)
            v = r;
    }
    return v;
}

bool KVORDocument::hasTreatyWithHexOwner(int side, int col, int row) const
{
    int o = map().getHex(col, row).owner1;
    // Hex owners count from 1 while sides count from 0. An owner outside 1-8, such as 0, answers
    // false here and in the two tests below.
    return o >= 1 && o <= 8 && sides().hasTreaty(side, o - 1);
}
bool KVORDocument::isEnemyHexOwner(int side, int col, int row) const
{
    int o = map().getHex(col, row).owner1;
    return o >= 1 && o <= 8 && sides().isEnemySide(side, o - 1);
}
bool KVORDocument::isFriendlyHexOwner(int side, int col, int row) const
{
    int o = map().getHex(col, row).owner1;
    return o >= 1 && o <= 8 && sides().isFriendlySide(side, o - 1);
}

namespace {
bool DecodeSlot(uint16_t code, uint16_t index, TroopRef& out)
{
    if (code == 0)
        return false;
    // side keeps the full code from 100 up, while owner is always the plain side number: code 103
    // gives side 103 and owner 3, code 3 gives 2 for both. An empty slot leaves out untouched.
    if (code >= 100) {
        out.side = int16_t(code);
        out.owner = int16_t(code - 100);
    } else {
        out.side = out.owner = int16_t(code - 1);
    }
    out.index = int16_t(index);
    return true;
}
} // namespace

bool KVORDocument::getHexTroop(int col, int row, int layer, TroopRef& out)
{
    if (!map().isInsideMap(col, row))
        return false;
    const HexOccupancy& o = getHexOccupancy(col, row);
    // Without stacking only slot 0 is in use, so whatever layer is asked for reads it. With
    // stacking, a layer outside 0-5 also falls back to slot 0.
    int slot = (turn().getRuleOption(kOption28Stacking) && layer >= 0 && layer < 6) ? layer : 0;
    return DecodeSlot(o.troopCode[slot], o.troopIndex[slot], out);
}

bool KVORDocument::getHexTroopAlt(int col, int row, int layer, TroopRef& out)
{
    if (!map().isInsideMap(col, row))
        return false;
    // The purge in this call covers the main slots only; what the second pair holds is decoded as
    // stored.
    const HexOccupancy& o = getHexOccupancy(col, row);
    int slot = (turn().getRuleOption(kOption28Stacking) && layer >= 0 && layer < 6) ? layer : 0;
    return DecodeSlot(o.troopCode2[slot], o.troopIndex2[slot], out);
}

// Takes the code in its stored form, side plus one or 100 and up, not the side of a TroopRef. Code
// 0 empties the slot. Whether the troop exists is not tested here; a later read through
// getHexOccupancy does that.
void KVORDocument::setHexTroop(int col, int row, int layer, int code, int index)
{
    if (!map().isInsideMap(col, row))
        return;
    HexOccupancy& o = partMap_->occupancy_[size_t(col) + size_t(row) * partMap_->mapWidth_];
    int slot = (turn().getRuleOption(kOption28Stacking) && layer >= 0 && layer < 6) ? layer : 0;
    o.troopCode[slot] = uint16_t(code);
    o.troopIndex[slot] = uint16_t(index);
}

void KVORDocument::setHexTroopAlt(int col, int row, int layer, int code, int index)
{
    // With this option off the second pair is not written at all, and the call acts on the main
    // slots instead.
    if (!turn().getRuleOption(kOption4ProductionCount)) {
        setHexTroop(col, row, layer, code, index);
        return;
    }
    if (!map().isInsideMap(col, row))
        return;
    HexOccupancy& o = partMap_->occupancy_[size_t(col) + size_t(row) * partMap_->mapWidth_];
    int slot = (turn().getRuleOption(kOption28Stacking) && layer >= 0 && layer < 6) ? layer : 0;
    o.troopCode2[slot] = uint16_t(code);
    o.troopIndex2[slot] = uint16_t(index);
}

int KVORDocument::listHexTroops(int col, int row, std::vector<TroopRef>& list)
{
    // Six entries are the most countHexTroops can write, one for each layer. The list is appended
    // to, and the return value counts only the troops added.
    TroopRef found[6];
    const int n = countHexTroops(col, row, found);
    list.insert(list.end(), found, found + n);
    return n;
}

int KVORDocument::countHexTroops(int col, int row, TroopRef* out)
{
    if (!map().isInsideMap(col, row))
        return 0;
    // getHexTroop on each layer, with the hex's occupants purged once (the
    // layers read change nothing in between).
    const HexOccupancy& o = getHexOccupancy(col, row);
    int n = 0;
    int layers = turn().getRuleOption(kOption28Stacking) ? 6 : 1;
    for (int l = 0; l < layers; ++l) {
        TroopRef r;
        if (DecodeSlot(o.troopCode[size_t(l)], o.troopIndex[size_t(l)], r)) {
            // A null out only counts. Otherwise it needs room for six, and troops are packed
            // without gaps: occupied slots 0 and 3 land in out[0] and out[1].
            if (out)
                out[n] = r;
            ++n;
        }
    }
    return n;
}

int KVORDocument::listBaseOccupants(int col, int row, std::vector<TroopRef>& list)
{
    int base = map().getHexBaseNo(col, row);
    if (base <= 0)
        return 0;
    int n = 0;
    for (const BaseOccupant& o : bases().getBase(base - 1).occupants)
        if (o.side1) {
            list.push_back({int16_t(o.side1 - 1), int16_t(o.index), int16_t(o.side1 - 1)});
            ++n;
        }
    return n;
}

int KVORDocument::countBaseOccupants(int col, int row)
{
    std::vector<TroopRef> list;
    return listBaseOccupants(col, row, list);
}

bool KVORDocument::isHostileTroopOnHex(int col, int row, int layer, int side)
{
    TroopRef r;
    // The side's own troops are ruled out before the friendship test, so the result for them does
    // not depend on what isFriendlySide says of a side and itself.
    return getHexTroop(col, row, layer, r) && r.owner != side && !sides().isFriendlySide(side, r.owner);
}

bool KVORDocument::isHostileTroopOnAnyLayer(int col, int row, int side)
{
    // Without stacking all six layers read slot 0, so the loop merely repeats the same answer.
    for (int l = 0; l < 6; ++l)
        if (isHostileTroopOnHex(col, row, l, side))
            return true;
    return false;
}

// sideCode is compared with the decoded side: 0-based below 100, or the full code from 100 up.
bool KVORDocument::isTroopAt(int col, int row, int layer, int sideCode, int index)
{
    TroopRef r;
    return getHexTroop(col, row, layer, r) && r.side == sideCode && r.index == index;
}

bool KVORDocument::isOtherTroopOnHex(int col, int row, int layer, int sideCode, int index)
{
    TroopRef r;
    // An empty hex answers false, so this is not the opposite of isTroopAt.
    return getHexTroop(col, row, layer, r) && !(r.side == sideCode && r.index == index);
}

bool KVORDocument::isFriendlyTroopOnLayers(int col, int row, int layer, int side)
{
    for (int l = 0; l < 6; ++l) {
        // Layer 6 stands for all layers. Any other value outside 0-5 matches no layer and gives
        // false.
        if (layer != 6 && l != layer)
            continue;
        TroopRef r;
        if (getHexTroop(col, row, l, r) && (r.owner == side || sides().isFriendlySide(side, r.owner)))
            return true;
    }
    return false;
}

bool KVORDocument::hasFriendlyTroopAdjacent(int col, int row, int side)
{
    for (int d = 0; d < 6; ++d) {
        HexPos p = map().neighbour(col, row, d);
        if (p.col >= 0 && isFriendlyTroopOnLayers(p.col, p.row, 6, side))
            return true;
    }
    return false;
}

bool KVORDocument::hasUnitType34OnHex(int col, int row, int side)
{
    std::vector<TroopRef> list;
    listHexTroops(col, row, list);
    for (const TroopRef& r : list)
        if (r.side == side &&
            tables().getWeaponInfo(sides().getTroop(r.side, r.index).weaponNo).unitType == UNIT_HQ)
            return true;
    return false;
}

// Returns the position in the pillbox list, or -1. The position holds only until the list changes.
int HexMap::findPillboxAt(int col, int row) const
{
    if (!isInsideMap(col, row))
        return -1;
    const auto& v = pillboxes_;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].col == col && v[i].row == row)
            return int(i);
    return -1;
}

int HexMap::findBridgeAt(int col, int row) const
{
    if (!isInsideMap(col, row))
        return -1;
    const auto& v = bridges_;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].col == col && v[i].row == row)
            return int(i);
    return -1;
}

void HexMap::removePillboxAt(int col, int row)
{
    auto& v = pillboxes_;
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const PillboxRecord& r) { return r.col == col && r.row == row; });
    // Erasing moves the later records down by one, so positions found earlier may then point at
    // another pillbox. Only the first match goes; with no match nothing happens.
    if (it != v.end())
        v.erase(it);
}

void HexMap::removeBridgeAt(int col, int row)
{
    auto& v = bridges_;
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const MakeshiftBridgeRecord& r) { return r.col == col && r.row == row; });
    if (it != v.end())
        v.erase(it);
}

int KVORDocument::getBaseLinkMask(int n) const
{
    const BaseRecord& b = bases().getBase(n);
    // A link kind set on the base wins over the tile of the hex. It counts from 1, so kind 3 reads
    // the third mask, 9. Without it, a tile below the bridge value is taken as the first mask, and
    // one nine or more above it gives no links.
    if (b.linkKind1)
        return LinkMask(b.linkKind1 - 1);
    int v = map().getHex(b.col, b.row).linkTile - partTables_->lands_.special.bridgeLandValue;
    return LinkMask(v < 0 ? 0 : v);
}

int HexMap::getHexLinkMask(int col, int row) const
{
    return LinkMask(getHex(col, row).linkTile);
}

int KVORDocument::getLinkMaskAt(int col, int row, int side) const
{
    if (map().getHex(col, row).land == 53)
        return map().getHexLinkMask(col, row);
    int base = map().getHexBaseNo(col, row);
    if (base > 0) {
        const BaseRecord& b = bases().getBase(base - 1);
        if (b.land == 49) {
            // A base of this land owned by a side that is not friendly links nowhere, whereas an
            // unowned one keeps its links. Hexes that match neither case return 255 below, which
            // leaves all six edges open.
            if (b.owner1 && !sides().isFriendlySide(b.owner1 - 1, side))
                return 0;
            return getBaseLinkMask(base - 1);
        }
    }
    return 255;
}

bool KVORDocument::isLinkedAcrossEdge(int col, int row, int d, int side) const
{
    int m1 = getLinkMaskAt(col, row, side);
    HexPos p = map().neighbour(col, row, d);
    if (p.col < 0)
        return false;
    int m2 = getLinkMaskAt(p.col, p.row, side);
    // The hexes see the shared edge under opposite numbers, d and (d + 3) % 6, so edge 4 here is
    // edge 1 of the neighbour. Both masks must have their bit set.
    return ((m1 >> d) & 1) && ((m2 >> ((d + 3) % 6)) & 1);
}

bool HexMap::canCrossHexEdge(int col, int row, int d) const
{
    // Direction 6 passes before any other test, even for a hex outside the map.
    if (d == 6)
        return true;
    if (d < 0 || d > 5 || !isInsideMap(col, row))
        return false;
    if ((closedEdges(col, row) >> d) & 1)
        return false;
    HexPos p = neighbour(col, row, d);
    // An edge can be closed from either side. One that leads off the map depends on this hex
    // alone, so it passes if not closed here.
    return p.col < 0 || !((closedEdges(p.col, p.row) >> ((d + 3) % 6)) & 1);
}

bool KVORDocument::crossesTreatyBorder(int fromCol, int fromRow, int toCol, int toRow, int side) const
{
    int d = -1;
    for (int k = 0; k < 6; ++k)
        if (map().neighbour(toCol, toRow, k) == HexPos{fromCol, fromRow})
            d = k;
    if (d < 0)
        return false;
    int o = map().getHex(fromCol, fromRow).owner1;
    // The hex being left must belong to one of the eight sides, and the hex being entered to a
    // different owner or to none.
    if (o < 1 || o > 8 || o == map().getHex(toCol, toRow).owner1)
        return false;
    return sides().hasTreaty(side, o - 1) && map().getHex(fromCol, fromRow).GetEdgeKind(d) == 2;
}

bool KVORDocument::canWeaponEnterHex(const WeaponInfo_t& w, int col, int row, int side) const
{
    const LandRecord& land = tables().getLandInfo(getHexLandId(col, row));
    bool ok = false;
    // The land is judged first without regard to owner, hence the -1 below; the owner of a base is
    // tested once, after the switch. Class 0 looks at the land's own flags only, while classes 1
    // and 2 also accept a pillbox or road that has the flag. An unlisted class cannot enter.
    switch (w.GetMoveClass()) {
    case 0:
        ok = land.flags & LAND_FLAG_AIRFIELD;
        break;
    case 1:
        ok = hexHasLandFlag4(col, row, -1);
        break;
    case 2:
        ok = hexHasLandFlag8(col, row, -1);
        break;
    case 3:
        ok = true;
        break;
    case 4:
        ok = land.kind == LAND_KIND_PORT;
        break;
    case 5:
        ok = land.kind == LAND_KIND_PORT || land.kind == LAND_KIND_SHALLOWS ||
             getHexLandValue(col, row, 14) > 0;
        break;
    default:
        break;
    }
    if (ok &&
        (turn().getRuleOption(kOption17Stowing) || !turn().getRuleOptionRaw(kOption19AnyOwnerBoarding))) {
        int base = map().getHexBaseNo(col, row);
        if (base > 0) {
            const BaseRecord& b = bases().getBase(base - 1);
            ok = b.owner1 != 0 && sides().isFriendlySide(side, b.owner1 - 1);
        }
    }
    // This comes last because it overrides everything above, including a refusal by the owner of a
    // base.
    if ((w.flags & WEAPON_FLAG_LANDING_SHIP) && land.kind == LAND_KIND_SHALLOWS)
        return true;
    return ok;
}

void HexMap::closedEdgesOfMap(std::vector<uint8_t>& out) const
{
    const size_t n = size_t(mapWidth_) * size_t(mapHeight_);
    out.assign(n, 0);
    // The smallest of the three sizes keeps the loop inside both arrays even if they do not match
    // the map size; the remaining entries of out stay 0.
    const size_t held = std::min({n, hexes_.size(), occupancy_.size()});
    for (size_t i = 0; i < held; ++i)
        if (occupancy_[i].edgeBlockMask)
            out[i] = uint8_t(closedEdgesOf(hexes_[i], occupancy_[i]));
}

// Sets bit d where the neighbour across edge d has another owner or none: differing neighbours at
// 0 and 2 give 5. An unowned hex gets 0. Only this hex is updated, yet the masks of its neighbours
// depend on its owner as well, so a change of owner calls for recomputing them too.
void HexMap::computeHexBorderMask(int col, int row)
{
    if (!isInsideMap(col, row))
        return;
    HexOccupancy& o = occupancy_[size_t(col) + size_t(row) * mapWidth_];
    const uint8_t before = o.edgeBlockMask;
    o.edgeBlockMask = 0;
    int owner = getHex(col, row).owner1;
    if (owner)
        for (int d = 0; d < 6; ++d) {
            HexPos p = neighbour(col, row, d);
            if (p.col >= 0 && getHex(p.col, p.row).owner1 != owner)
                o.edgeBlockMask |= uint8_t(1u << d);
        }
    // Terrain is reported as changed only if the mask differs, so that a recomputation with the
    // same result leaves the terrain stamp alone.
    if (o.edgeBlockMask != before)
        noteTerrainChanged();
}

// Masks depend on owners and not on other masks, so the hexes can be done in any order.
void HexMap::rebuildHexBorderMasks()
{
    for (int r = 0; r < mapHeight_; ++r)
        for (int c = 0; c < mapWidth_; ++c)
            computeHexBorderMask(c, r);
}

} // namespace ov::model
