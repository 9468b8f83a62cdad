/*
 * Builds and sorts the lists of troops and weapons that the document keeps. Troop lists hold one
 * key per slot, with side and index packed together, and are ordered by TroopOrderLess; the weapon
 * catalogue holds plain weapon numbers, is filtered by buildWeaponCatalog and afterwards ordered
 * by sortCatalogList. Both sorts go through SortKeys, whose treatment of ties the comparison
 * functions rely on.
 */
#include "model/troop_order.h"

#include "host/base/log.h"

#include "model/document_parts.h"
#include "model/sjis_strings.h"

#include <algorithm>

namespace ov::model {

// Accepts comparisons that answer true for a pair in both directions, as the ones below do in some
// cases. std::sort requires a strict weak ordering, so it cannot replace this loop.
void SortKeys(std::vector<uint32_t>& keys, const std::function<bool(uint32_t, uint32_t)>& less)
{
    size_t n = keys.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        uint32_t best = keys[i];
        size_t at = i;
        // A false answer moves the choice to the later key, so a comparison that is false on ties
        // picks the last equal key, and one that is true on ties keeps the first.
        for (size_t j = i + 1; j < n; ++j)
            if (!less(best, keys[j])) {
                best = keys[j];
                at = j;
            }
        if (at != i)
            std::swap(keys[i], keys[at]);
    }
}

// Key 0x00050002 is side 2, index 5. The outputs are written even when the result is false, and
// the side is tested first because only sides 0-7 may be looked up here.
bool SidesAndTroops::decodeTroopKey(uint32_t key, int& side, int& index)
{
    side = int(key & 0xFFFF);
    index = int(key >> 16);
    return side < 8 && index < getTroopCount(side) && getTroop(side, index).presence == 1;
}

namespace {
// Ranks a troop by its first matching flag, in steps of two so that an acted troop follows its own
// group: in base 2, acted 3. A troop with none of the flags goes from 0 to 8, behind the groups
// 2-7 but ahead of reserve at 10 and 11.
int StateKey(const TroopRecord& t)
{
    int k;
    if (t.HasFlag40())
        k = 10;
    else if (t.IsInBase())
        k = 2;
    else if (t.IsCarried())
        k = 4;
    else if (t.HasFlagBit2())
        k = 6;
    else
        k = 0;
    if (t.HasActed())
        k = k == 0 ? 8 : k + 1;
    return k;
}
} // namespace

bool TroopOrderLess(KVORDocument& doc, int order, uint32_t a, uint32_t b)
{
    int sa, ia, sb, ib;
    bool va = doc.sides().decodeTroopKey(a, sa, ia);
    bool vb = doc.sides().decodeTroopKey(b, sb, ib);
    // Present troops go before empty slots in each order; buildSortedTroopList needs this for its
    // leading run.
    if (va != vb)
        return va;
    if (!va)
        return true; // both invalid: keep their order
    const TroopRecord& x = doc.sides().getTroop(sa, ia);
    const TroopRecord& y = doc.sides().getTroop(sb, ib);
    int c = 0;
    switch (order) {
    case 1:
        c = doc.tables().getWeaponInfo(x.weaponNo).unitType - doc.tables().getWeaponInfo(y.weaponNo).unitType;
        break;
    case 2:
        c = StateKey(x) - StateKey(y);
        break;
    case 3:
        // Column decides before row: (3, 9) goes before (4, 1).
        c = x.col != y.col ? x.col - y.col : x.row - y.row;
        break;
    case 4:
        c = CompareTextSigned(x.name.data(), y.name.data());
        break;
    case 5:
        c = CompareTextSigned(doc.tables().getWeaponInfo(x.weaponNo).name,
                              doc.tables().getWeaponInfo(y.weaponNo).name);
        break;
    case 6:
        c = x.CountMembers() - y.CountMembers();
        break;
    case 7:
        c = x.GetLevel() - y.GetLevel();
        break;
    case 8:
        c = x.condition - y.condition;
        break;
    case 9:
        c = x.fuel - y.fuel;
        break;
    default:
        break;
    }
    if (c != 0)
        return c < 0;
    // Ties, and orders without a case above, fall back to the unit number.
    return x.unitDefNo1 < y.unitDefNo1;
}

bool WeaponOrderLess(const KVORDocument& doc, int order, uint32_t a, uint32_t b)
{
    const WeaponInfo_t& x = doc.tables().getWeaponInfo(int(a));
    const WeaponInfo_t& y = doc.tables().getWeaponInfo(int(b));
    switch (order) {
    case 0:
        if (x.unitType != y.unitType)
            return x.unitType < y.unitType;
        return x.recordIndex < y.recordIndex;
    case 1:
        return CompareTextSigned(x.name, y.name) < 0;
    case 2: {
        // Price of a full troop, 10 members at 500 being 5000; widened before multiplying so the
        // product cannot overflow an int.
        int64_t px = int64_t(x.members) * x.unitPrice, py = int64_t(y.members) * y.unitPrice;
        if (px != py)
            return px < py;
        return x.recordIndex < y.recordIndex;
    }
    case 4:
        if (x.members != y.members)
            return x.members < y.members;
        return x.recordIndex < y.recordIndex;
    default:
        return true; // order 3 keeps the list as it is
    }
}

void KVORDocument::buildSortedTroopList(int side, int order, bool reverseLeadingRun)
{
    if (side < 0 || side > 8)
        return;
    std::vector<uint32_t>& list = partSides_->lists_->orderLists[side];
    list.clear();
    // Runs to the capacity, not the troop count, so the list also has entries for unused slots.
    int capacity = sides().getTroopCapacity(side);
    for (int i = 0; i < capacity; ++i)
        list.push_back(MakeTroopKey(side, i));
    SortKeys(list, [&](uint32_t a, uint32_t b) { return TroopOrderLess(*this, order, a, b); });
    // Reverses the present troops only, so empty slots stay at the end: A, B, C, empty becomes C,
    // B, A, empty.
    if (reverseLeadingRun) {
        size_t run = 0;
        while (run < list.size()) {
            int s = int(list[run] & 0xFFFF), i = int(list[run] >> 16);
            if (!(i < sides().getTroopCount(s) && sides().getTroop(s, i).presence == 1))
                break;
            ++run;
        }
        std::reverse(list.begin(), list.begin() + run);
    }
}

void KVORDocument::buildWeaponCatalog(int p, bool keepReserved)
{
    // Cleared before the table is checked, so a table number that does not exist leaves an empty
    // catalogue.
    partSides_->catalog_.clear();
    partSides_->catalogSide_ = p;
    const SideWeaponTable* table = nullptr;
    if (p != 0) {
        // Numbers below 150 count from 1 and the others are used directly: 1 gives entry 0, 149
        // gives 148, 150 gives 150. Number 0 means no table, hence no offer test.
        int at = p < 150 ? p - 1 : p;
        if (at < 0 || at >= int(partSides_->sideWeaponTableCopies_.size())) {
            OV_LOG_ERROR("model", "weapon catalogue: production table %d does not exist", p);
            return;
        }
        table = &partSides_->sideWeaponTableCopies_[at];
    }
    for (int w = 0; w < kWeaponIndexSize; ++w) {
        if (!tables().isWeaponKnown(w))
            continue;
        const WeaponInfo_t& info = tables().getWeaponInfo(w);
        if (!info.isDefined || (table && !table->IsOffered(w)))
            continue;
        // With a table, these weapons stay listed even if the upgrade test below would drop them.
        bool exception = table && (w == 2005 || w == 2006 || (w >= 2108 && w <= 2111));
        if (info.upgradeTarget && info.IsUpgradeFaster(*this) && !exception)
            continue;
        if (!keepReserved && w >= 5901 && w <= 5910)
            continue;
        partSides_->catalog_.push_back(uint32_t(w));
    }
}

void KVORDocument::sortCatalogList(int order, bool reverse)
{
    partSides_->catalogOrder_ = order;
    // Flips the list as it stands without sorting it, so the wanted order must have been applied
    // by an earlier call.
    if (reverse) {
        std::reverse(partSides_->catalog_.begin(), partSides_->catalog_.end());
        return;
    }
    if (order < 0 || order > 4)
        return;
    // The catalogue's own order numbers: 0 unit type, 1 name, 2 members, 3 full price, 4 keep.
    static const int kToWeaponOrder[5] = {0, 1, 4, 2, 3};
    int o = kToWeaponOrder[order];
    SortKeys(partSides_->catalog_, [&](uint32_t a, uint32_t b) { return WeaponOrderLess(*this, o, a, b); });
}

} // namespace ov::model
