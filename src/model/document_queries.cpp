// KVORDocument: neighbourhood, visibility and supply queries of the hex map,
// the troop of a character, the acting test and the selection cycling of the
// map command window.
#include "model/document_parts.h"

#include <cstring>

namespace ov::model {

namespace {
// Answers what a side can see, supply, service and act with around a hex, and steps through its
// troops and bases for selection. The queries read occupants through getHexTroop and
// listHexTroops, which give side codes, and reduce those to owners where friendship matters. Some
// answers come from service callbacks; each is tested before use and has a fallback when it is not
// set. The hex marks have a parallel array of dirty flags, resized to match when a mark is cleared
// or a hex is flagged. The selection steps keep their last position in the document, so each call
// goes on from the one before.
int OwnerOfCode(int sideCode)
{
    return sideCode >= 100 ? sideCode - 100 : sideCode;
}
} // namespace

bool KVORDocument::isTroopVisibleToSide(int viewer, int sideCode, int index)
{
    if (!sides().isTroopIndexValid(sideCode, index))
        return false;
    const TroopRecord& t = sides().getTroop(sideCode, index);
    int owner = OwnerOfCode(sideCode);
    // A troop in a base or carried by another is known only to its owner and friendly sides; the
    // service is not asked about it.
    if (t.IsCarried() || t.IsInBase())
        return viewer == owner || sides().isFriendlySide(owner, viewer);
    // Without the service, every other valid troop counts as visible.
    return core_->services_.isTroopVisibleToSide
               ? core_->services_.isTroopVisibleToSide(viewer, sideCode, index)
               : true;
}

bool KVORDocument::isVisibleTroopOnHex(int col, int row, int layer, int sideCode, int index)
{
    TroopRef r;
    // The troop named by the caller does not count as a find, so a unit asking about its own hex
    // is not told of itself.
    if (!getHexTroop(col, row, layer, r) || (r.side == sideCode && r.index == index))
        return false;
    return isTroopVisibleToSide(OwnerOfCode(sideCode), r.side, r.index);
}

bool KVORDocument::isFriendlyTroopOnHexLayer(int col, int row, int layer, int side)
{
    // With stacking the layer picks the slot. Without it the single slot may hold a troop of any
    // layer, so the layer of its weapon is compared instead.
    if (turn().getRuleOption(kOption28Stacking))
        return isFriendlyTroopOnLayers(col, row, layer, side);
    TroopRef r;
    if (!getHexTroop(col, row, 0, r) || !sides().isFriendlySide(side, r.owner))
        return false;
    const WeaponInfo_t* w = sides().getTroop(r.side, r.index).Weapon(*this);
    return w && w->layer == layer;
}

namespace {
// Some troop of the side, other than troop `index`, on a neighbour of the hex
// passes the test (given its index).
template <class Test>
bool AnyOtherAdjacentTroop(KVORDocument& doc, int col, int row, int side, int index, Test test)
{
    for (int d = 0; d < 6; ++d) {
        HexPos p = doc.map().neighbour(col, row, d);
        if (p.col < 0)
            continue;
        // The list is made anew for each neighbour because listHexTroops appends to it.
        std::vector<TroopRef> list;
        doc.listHexTroops(p.col, p.row, list);
        for (const TroopRef& r : list)
            if (r.side == side && r.index != index && test(int(r.index)))
                return true;
    }
    return false;
}
} // namespace

bool KVORDocument::canServiceAdjacentTroop(int col, int row, int side, int index)
{
    const TroopRecord& service = sides().getTroop(side, index);
    return AnyOtherAdjacentTroop(*this, col, row, side, index, [&](int other) {
        // Troop `index` is the one giving service here. isServiceableFromAdjacent swaps the roles:
        // the neighbour gives and troop `index` receives.
        return service.CanServiceTroop(*this, side, other, col, row);
    });
}

bool KVORDocument::isServiceableFromAdjacent(int col, int row, int side, int index)
{
    return AnyOtherAdjacentTroop(*this, col, row, side, index, [&](int other) {
        return sides().getTroop(side, other).CanServiceTroop(*this, side, index, col, row);
    });
}

int KVORDocument::countFriendlyAdjacentOnLayer(int col, int row, int side, int layer)
{
    int n = 0;
    for (int d = 0; d < 6; ++d) {
        HexPos p = map().neighbour(col, row, d);
        TroopRef r;
        if (p.col < 0 || !getHexTroop(p.col, p.row, layer, r) || !sides().isFriendlySide(side, r.owner))
            continue;
        const WeaponInfo_t* w = sides().getTroop(r.side, r.index).Weapon(*this);
        // The layer is checked again because without stacking getHexTroop returns the same troop
        // whatever layer is asked for. A troop without a weapon adds nothing.
        n += w && w->layer == layer;
    }
    return n;
}

bool KVORDocument::isTroopOutOfSupportAt(int side, int index, int col, int row)
{
    const WeaponInfo_t* w = sides().getTroop(side, index).Weapon(*this);
    if (!w || w->GetKindGroup() != 0)
        return false;
    int moveClass = w->GetMoveClass();
    // The troop counts as out of support until something supplies it. A base can do so only while
    // the stowing option is off.
    bool out = true;
    int base = map().getHexBaseNo(col, row);
    if (!turn().getRuleOption(kOption17Stowing) && base > 0)
        out = !baseCanSupplyLayer(base - 1, side, moveClass);
    // For classes 1 and 2 suitable land is a second way to be supported. Class 1 passes the side,
    // so the owner of a base on the hex can matter; class 2 passes -1, which ignores the owner.
    if (moveClass == 1)
        return out && !hexHasLandFlag4(col, row, side);
    if (moveClass == 2)
        return out && !hexHasLandFlag8(col, row, -1);
    return out;
}

const PillboxRecord* HexMap::getPillbox(int n) const
{
    const auto& v = pillboxes_;
    // Null for a position outside the list, including the -1 of findPillboxAt. The pointer goes
    // stale once the list grows or shrinks.
    return (n >= 0 && size_t(n) < v.size()) ? &v[size_t(n)] : nullptr;
}

const MakeshiftBridgeRecord* HexMap::getBridge(int n) const
{
    const auto& v = bridges_;
    return (n >= 0 && size_t(n) < v.size()) ? &v[size_t(n)] : nullptr;
}

void HexMap::clearHexMarks(uint16_t bits)
{
    // If the sizes differ, the dirty flags start again from zero, since flags of another map size
    // would belong to other hexes.
    if (dirtyHexes_.size() != hexMarks_.size())
        dirtyHexes_.assign(hexMarks_.size(), 0);
    // Most hexes hold none of the bits: sixteen marks are tested at a time
    // (four words of four), and only a block with one is gone through.
    const size_t n = hexMarks_.size();
    uint16_t* const marks = hexMarks_.data();
    // Repeats the 16 bits in each quarter of the word, so 0x0005 becomes 0x0005000500050005 and
    // one AND tests four marks.
    const uint64_t wide = uint64_t(bits) * 0x0001000100010001ull;
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint64_t w[4];
        // The copy reads the marks as 64-bit words without breaking the alignment and aliasing
        // rules that a pointer cast would.
        std::memcpy(w, marks + i, sizeof w);
        if (((w[0] | w[1] | w[2] | w[3]) & wide) == 0)
            continue;
        for (size_t k = i; k < i + 16; ++k)
            if (marks[k] & bits) {
                marks[k] = uint16_t(marks[k] & ~bits);
                // Only hexes that really lose a bit become dirty.
                dirtyHexes_[k] = 1;
            }
    }
    // Handles the marks left after the last full block: of 35 marks, the blocks cover 32 and this
    // loop the other 3.
    for (; i < n; ++i)
        if (marks[i] & bits) {
            marks[i] = uint16_t(marks[i] & ~bits);
            dirtyHexes_[i] = 1;
        }
}

bool HexMap::isHexDirty(int col, int row) const
{
    size_t i = size_t(col) + size_t(row) * size_t(mapWidth_);
    // A negative position makes i a huge number, which does no harm because isInsideMap is tested
    // before the array is read. A flag array not yet sized answers false.
    return isInsideMap(col, row) && i < dirtyHexes_.size() && dirtyHexes_[i];
}

void HexMap::markHexDirty(int col, int row)
{
    if (!isInsideMap(col, row))
        return;
    if (dirtyHexes_.size() != hexMarks_.size())
        dirtyHexes_.assign(hexMarks_.size(), 0);
    dirtyHexes_[size_t(col) + size_t(row) * size_t(mapWidth_)] = 1;
}

void HexMap::clearDirtyHexes()
{
    dirtyHexes_.assign(hexMarks_.size(), 0);
}

SideWeaponTable* SidesAndTroops::getSideWeaponTableCopy(int n)
{
    return (n >= 0 && size_t(n) < sideWeaponTableCopies_.size()) ? &sideWeaponTableCopies_[size_t(n)]
                                                                 : nullptr;
}

TroopRecord* SidesAndTroops::findTroopByCharacter(int characterIndex)
{
    TroopRecord* found = nullptr;
    for (int s = 0; s < 8; ++s) {
        if (!isSideInPlay(s))
            continue;
        // Indexes below the side's capacity that its array really holds.
        int n = std::min<int>(sides_[s].unitCapacity, troopCount_[s]);
        for (int i = 0; i < n; ++i)
            if (troops_[s][i].GetCharacterIndex() == characterIndex) {
                found = &troops_[s][i];
                // Leaves only the inner loop. If two sides hold a troop with this character, the
                // one of the higher-numbered side is returned.
                break;
            }
    }
    return found;
}

bool KVORDocument::canTroopAct(int side, int index, bool allowActed)
{
    if (!sides().isTroopIndexValid(side, index))
        return false;
    const TroopRecord& t = sides().getTroop(side, index);
    // allowActed waives only the test for having acted; a valid troop with a character is needed
    // in any case.
    if (!t.IsValid() || !t.HasCharacter() || (t.HasActed() && !allowActed))
        return false;
    // A troop standing on the map itself passes here; the tests below concern only those in a base
    // or carried.
    if (!t.IsInBase() && !t.IsCarried())
        return true;
    // A troop sharing its hex with a hostile one cannot act from there.
    bool free = true;
    // Side codes above 7 skip the hostile test and stay free.
    if (side <= 7) {
        if (turn().getRuleOption(kOption28Stacking)) {
            const WeaponInfo_t* w = t.Weapon(*this);
            free = !w || !isHostileTroopOnHex(t.col, t.row, w->layer, side);
        } else {
            free = !isHostileTroopOnAnyLayer(t.col, t.row, side);
        }
    }
    if (!free || !t.IsCarried())
        return free;
    // A carried troop needs the consent of the service as well, and without that service it cannot
    // act.
    return core_->services_.canCarriedTroopAct ? core_->services_.canCarriedTroopAct(side, index) : false;
}

int KVORDocument::selectNextActableTroop()
{
    int side = partTurn_->phase_.GetCurrentSide();
    int n = sides().getTroopCount(side);
    if (n <= 0)
        return -1;
    for (int k = 1; k <= n; ++k) {
        // Starts one past the last choice and wraps round, so that choice itself is tried last:
        // with 5 troops and last 3 the order is 4, 0, 1, 2, 3. From -1 it starts at 0. The
        // remainder also brings a position left by a side with more troops back into range.
        int i = ((partSides_->lastSelectedTroop_ < 0 ? -1 : partSides_->lastSelectedTroop_) + k) % n;
        const TroopRecord& t = sides().getTroop(side, i);
        if (!t.HasCharacter() || !canTroopAct(side, i, false))
            continue;
        // Stored only on success, so a search that finds nothing leaves the position where it was.
        partSides_->lastSelectedTroop_ = i;
        if (core_->services_.centreMapOn)
            core_->services_.centreMapOn(t.col, t.row);
        return i;
    }
    return -1;
}

int KVORDocument::selectNextOwnBase()
{
    int side = partTurn_->phase_.GetCurrentSide();
    int n = bases().getBaseCount();
    if (n <= 0)
        return -1;
    for (int k = 1; k <= n; ++k) {
        // Same wrapping order as for the troops, here over the bases of all sides; those of other
        // owners are passed over.
        int i = ((partBases_->lastSelectedBase_ < 0 ? -1 : partBases_->lastSelectedBase_) + k) % n;
        const BaseRecord& b = partBases_->bases_[size_t(i)];
        if (b.owner1 != side + 1)
            continue;
        if (partTurn_->phase_.GetPhase() == turnphase::PRODUCTION) {
            // Production phase: only a base where the side may place a new unit.
            int mask = core_->services_.placeableLayerMask
                           ? core_->services_.placeableLayerMask(b.col, b.row, side)
                           : getPlaceableLayerMask(b.col, b.row, side, true);
            // A mask of 0 means that no layer is open for a new unit, so the base is skipped in
            // this phase.
            if (!mask)
                continue;
        }
        partBases_->lastSelectedBase_ = i;
        if (core_->services_.centreMapOn)
            core_->services_.centreMapOn(b.col, b.row);
        return i;
    }
    return -1;
}

} // namespace ov::model
