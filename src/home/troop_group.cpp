/*
 * Keeps an ordered list of unit pointers, which it does not own, and a separate array of shown
 * flags indexed by position. The Shown methods translate a place among the visible units into a
 * position in the full list. Removing a unit shifts the flags with the list, while sorting
 * reorders the units alone.
 */
#include "home/troop_group.h"

#include "model/corps_record.h"
#include "model/document_parts.h"
#include "model/game_document.h"

#include <algorithm>

namespace ov::home {

void CMyTroopGroup::Clear()
{
    units_.clear();
    units_.reserve(kTroopGroupCapacity);
    shown_.assign(kTroopGroupCapacity, true);
}

bool CMyTroopGroup::Add(model::CorpsUnitRecord* unit)
{
    if (!unit || Count() >= kTroopGroupCapacity + 1)
        return false;
    units_.push_back(unit);
    return true;
}

model::CorpsUnitRecord* CMyTroopGroup::At(int n) const
{
    return n >= 0 && n < Count() ? units_[std::size_t(n)] : nullptr;
}

int CMyTroopGroup::IndexOfShown(int n) const
{
    if (n < 0)
        return -1;
    // The count goes down only on shown entries, because && skips it for hidden ones. With flags
    // shown, hidden, shown, n = 1 gives index 2.
    for (int i = 0; i < Count(); ++i)
        if (IsShown(i) && n-- == 0)
            return i;
    return -1;
}

model::CorpsUnitRecord* CMyTroopGroup::ShownAt(int n) const
{
    // When there is no such shown unit the index is -1, which At turns into null.
    return At(IndexOfShown(n));
}

int CMyTroopGroup::ShownCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += IsShown(i);
    return n;
}

bool CMyTroopGroup::RemoveAt(int n)
{
    if (n < 0 || n >= Count())
        return false;
    units_.erase(units_.begin() + n);
    // The later flags move down with their entries.
    for (int i = n; i + 1 < kTroopGroupCapacity; ++i)
        shown_[std::size_t(i)] = shown_[std::size_t(i + 1)];
    // The shift frees the last flag, which returns to the default of shown.
    shown_[kTroopGroupCapacity - 1] = true;
    return true;
}

void CMyTroopGroup::SortByType(const model::KVORDocument& doc)
{
    // std::sort is not stable, so units of equal type may end up in any order among themselves.
    std::sort(units_.begin(), units_.end(),
              [&](const model::CorpsUnitRecord* a, const model::CorpsUnitRecord* b) {
                  return doc.tables().getWeaponInfo(a->weaponNo).unitType <
                         doc.tables().getWeaponInfo(b->weaponNo).unitType;
              });
}

void CMyTroopGroup::SortByMember()
{
    // The key 800 places units without a member after every member index below 800.
    auto key = [](const model::CorpsUnitRecord* u) { return u->HasMember() ? u->GetCharacterIndex() : 800; };
    std::sort(
        units_.begin(), units_.end(),
        [&](const model::CorpsUnitRecord* a, const model::CorpsUnitRecord* b) { return key(a) < key(b); });
}

} // namespace ov::home
