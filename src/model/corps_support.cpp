// The document's corps services: the characters of the corps, the corps
// resets at start-up and for a new game, the second research value and the
// skilled record of a hangar unit.
#include "model/document_parts.h"

#include <algorithm>
#include <cstring>

namespace ov::model {

namespace {
constexpr char kDummyProductTable[] = "DummyProductType";
constexpr int kDevelopEntries = 6000;

// The corps' production table from the placeholder tables of that name (the last wins).
void TakeDummyProductTable(MyCorpsInfo_t& corps, const std::vector<SideWeaponTable>& tables)
{
    for (const SideWeaponTable& t : tables) {
        if (std::strncmp(t.name.data(), kDummyProductTable, t.name.size()) != 0)
            continue;
        corps.ownedWeapons = t;
        corps.ownedWeapons.owned = {};
        for (auto& list : corps.ownedWeapons.categoryList)
            list = {};
        corps.ownedWeapons.categoryCount = {10, 10, 10};
    }
}
} // namespace

CharacterRecord& CorpsState::getCharacterClamped(int n)
{
    return corps_->characters[std::clamp(n, 0, kCharacterCapacity - 1)];
}

void KVORDocument::initCorps()
{
    partCorps_->corpsSlot_ = 0;
    partCorps_->corps_->Reset();
    for (CorpsDevelopEntry& e : partCorps_->corps_->develop)
        e = CorpsDevelopEntry();
    resetCorpsForNewGame(0);
}

bool KVORDocument::resetCorpsForNewGame(int a)
{
    if (a < 0)
        return false;
    partCorps_->corps_->characters = partTables_->characterTemplates_;
    partCorps_->corps_->weaponStock = {};
    TakeDummyProductTable(*partCorps_->corps_, partSides_->sideWeaponTableCopies_);
    return true;
}

void KVORDocument::resetCorpsCharacters()
{
    partCorps_->corps_->Reset();
    partCorps_->corps_->characters = partTables_->characterTemplates_;
    partCorps_->corps_->selections.fill(0xFFFF);
}

uint32_t KVORDocument::getDevelopValue2(int weaponNumber) const
{
    int pos = tables().getWeaponIndexEntry(weaponNumber);
    return (pos >= 0 && pos < kDevelopEntries) ? partCorps_->corps_->develop[pos].value2 : 0;
}

void KVORDocument::setDevelopValue2(int weaponNumber, uint32_t v)
{
    int pos = tables().getWeaponIndexEntry(weaponNumber);
    if (pos >= 0 && pos < kDevelopEntries)
        partCorps_->corps_->develop[pos].value2 = v;
}

void KVORDocument::addDevelopValue2(int weaponNumber, int64_t v)
{
    int64_t p = int64_t(getDevelopValue2(weaponNumber)) + v;
    setDevelopValue2(weaponNumber, uint32_t(std::clamp<int64_t>(p, 0, 0xFFFFFFFFll)));
}

void KVORDocument::buildHangarUnitWeapon(int i, WeaponInfoAddSkill_t& record)
{
    if (const CorpsUnitRecord* u = corps().getHangarUnit(i))
        u->ApplyBonuses(*this, u->weaponNo, record);
}

} // namespace ov::model
