// KVORDocument: cargo trees, slot positions, member repairs, mines, situation
// records.
#include "model/document_parts.h"

#include <algorithm>
#include <cmath>

namespace ov::model {

namespace {
int CollectDeep(KVORDocument& doc, const TroopRecord& t, int side, std::vector<TroopRef>& list, int depth)
{
    // The depth limit ends the recursion even if troops were to carry each other in a ring.
    if (depth > kMaxCargoDepth || !(t.flags & TROOP_CARRIES))
        return 0;
    int n = 0;
    for (uint16_t entry : t.cargo) {
        int index = CargoIndex(entry);
        if (index < 0)
            continue;
        int troopSide = CargoSide(entry, side);
        // Passengers of a passenger are listed before it. If A carries B and B carries C, the list
        // gains C, then B, and the result is 2; A itself is not added.
        n += CollectDeep(doc, doc.sides().getTroop(troopSide, index), troopSide, list, depth + 1);
        // The entry carries the carrier's side, also for side-8 passengers.
        list.push_back({int16_t(side), int16_t(index), int16_t(side)});
        ++n;
    }
    return n;
}
} // namespace

int KVORDocument::collectCargoTree(const TroopRecord& troop, int side, std::vector<TroopRef>& list)
{
    return CollectDeep(*this, troop, side, list, 0);
}

int KVORDocument::countHexTroopsDeep(int col, int row, std::vector<TroopRef>& list)
{
    // The list may already hold entries; they stay, and only those added from here on are counted.
    size_t first = list.size();
    listHexTroops(col, row, list);
    listBaseOccupants(col, row, list);
    size_t direct = list.size();
    // The bound is fixed before cargo is appended, so passengers are not expanded a second time.
    // The entry is copied because appending can move the list's storage.
    for (size_t i = first; i < direct; ++i) {
        TroopRef r = list[i];
        collectCargoTree(sides().getTroop(r.side, r.index), r.side, list);
    }
    return int(list.size() - first);
}

int KVORDocument::getWeaponSlotIndex(int side, int index, int slot)
{
    const TroopRecord& t = sides().getTroop(side, index);
    const WeaponInfo_t* w = t.Weapon(*this);
    if (!w || slot < 0 || slot >= kWeaponSlots || !w->IsSlotUsed(slot) ||
        w->GetSetAmmo(t.armamentSet, slot) <= 0)
        return -1;
    // The index counts only slots with ammo in the troop's set. With loads 4, 0, 6, slot 2 gets
    // index 1 and slot 1 gets -1. Indexes stop at 4, so a sixth armed slot also gives -1.
    int n = 0;
    for (int s = 0; s <= slot; ++s)
        n += w->GetSetAmmo(t.armamentSet, s) > 0;
    return n - 1 < 5 ? n - 1 : -1;
}

void KVORDocument::restoreMemberStrengths()
{
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < sides().getTroopCount(s); ++i) {
            TroopRecord& t = sides().getTroop(s, i);
            const WeaponInfo_t* w = t.Weapon(*this);
            if (!t.IsValid() || !w)
                continue;
            // Survivors return to full strength, but a member at 0 stays lost. With 4 members of
            // strength 10, the values 10, 3, 0, 7 become 10, 10, 0, 10.
            for (int m = 0; m < 10; ++m)
                t.members[m] = (m < w->members && t.members[m]) ? w->strengthPerMember : 0;
        }
}

void KVORDocument::clampTroopsToWeapons()
{
    // The weapon records are rebuilt first because every limit below is read from them.
    rebuildAllTroopWeapons();
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < sides().getTroopCount(s); ++i) {
            TroopRecord& t = sides().getTroop(s, i);
            const WeaponInfo_t* w = t.Weapon(*this);
            if (!t.IsValid() || !w)
                continue;
            // Values are only lowered here, so a weakened member or a half-empty slot gains
            // nothing.
            for (int m = 0; m < 10; ++m) {
                if (m >= w->members)
                    t.members[m] = 0;
                else if (t.members[m] > w->strengthPerMember)
                    t.members[m] = w->strengthPerMember;
            }
            for (int k = 0; k < kWeaponSlots; ++k) {
                int full = w->GetSetAmmo(t.armamentSet, k);
                // The troop may carry ammo for its alternate weapon form, so the larger of the two
                // loads is the limit.
                if (t.weapon && t.weapon->alternate)
                    full = std::max(full, t.weapon->alternate->GetSetAmmo(t.armamentSet, k));
                if (t.ammo[k] > full)
                    t.ammo[k] = uint8_t(full);
            }
            int fuel = w->GetArmsFuel(t.armamentSet);
            if (t.fuel > fuel)
                t.fuel = uint16_t(fuel);
        }
}

bool KVORDocument::hexIsUsable(int col, int row) const
{
    const HexRecord& h = map().getHex(col, row);
    // A road makes the hex usable whatever its land flags or extra state say.
    if (h.road > 0)
        return true;
    return (tables().getLandInfo(h.land).flags & LAND_FLAG_USABLE) && h.extraState == 0;
}

bool KVORDocument::hexIsOpenWithoutRoad(int col, int row) const
{
    const HexRecord& h = map().getHex(col, row);
    return (tables().getLandInfo(h.land).flags & LAND_FLAG_OPEN) && h.road == 0 && h.extraState == 0;
}

int KVORDocument::clearSomeMines(int col, int row)
{
    HexRecord& h = map().getHex(col, row);
    if (h.mineCount == 0)
        return 0;
    // With 5 mines, a draw of 2 leaves 3, while a draw of 5 clears the hex's marks and reports a
    // terrain change. The return value is the number removed.
    int r = turn().randomRange(1, h.mineCount);
    if (r == h.mineCount) {
        h.ClearMarks();
        map().noteTerrainChanged();
    } else
        h.mineCount = uint8_t(h.mineCount - r);
    return r;
}

void KVORDocument::addSituationMembers(int side, int members)
{
    // Figures go to the newest situation record; without one, or for a side outside 0 to 7, they
    // are dropped.
    if (side < 0 || side > 7 || partSides_->lists_->situations.empty())
        return;
    partSides_->lists_->situations.back().values[side][2] += members;
    partTurn_->situationChanged_ = 1;
}

void KVORDocument::addSituationLoss(int side, int weaponNumber, int membersLost, int tenthsLost,
                                    int troopIndex)
{
    if (side < 0 || side > 7 || partSides_->lists_->situations.empty())
        return;
    // The troop's own weapon record is preferred for the price and member count; the weapon number
    // serves when no troop is given or it has no weapon.
    const WeaponInfo_t* w = nullptr;
    if (troopIndex >= 0)
        w = sides().getTroop(side, troopIndex).Weapon(*this);
    if (!w)
        w = &tables().getWeaponInfo(weaponNumber);
    SituationRecord& r = partSides_->lists_->situations.back();
    r.values[side][3] += membersLost;
    // The value lost is members times unit price times tenths, divided last so that fractions are
    // not cut early: 4 members at 250 with 5 tenths lost give 500. The 64-bit product leaves room
    // for large prices.
    r.values[side][6] += int32_t(int64_t(w->GetMemberCount()) * w->unitPrice * tenthsLost / 10);
    partTurn_->situationChanged_ = 1;
}

} // namespace ov::model
