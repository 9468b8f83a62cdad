// Member state of the corps' characters and the equipment slots of hangar
// units and troops: one vocabulary for the rules, the scripts, the tactical
// screen and the army organisation.
//
// Five fields the army organisation reads have no named place in the stored
// 636-byte character record; they use bytes the rest of the game leaves
// unread:
//   protected byte        +165        unit-type restriction  +170
//   last sortie turn      +166 (i32)  recruit kind           +171
//   required stage        +625 (u16)
#include "model/corps_record.h"
#include "model/troop_record.h"

#include "host/base/le_bytes.h"

namespace ov::model {

namespace {

// The mask bit of each weapon layer: the air layers 0 and 1 share bit 0, low
// air is bit 1, ground bit 2, sea surface bit 4, underwater bit 5; the two
// extra layers 6 and 7 map to bits 3 and 5.
constexpr uint8_t kLayerBits[8] = {0x01, 0x01, 0x02, 0x04, 0x10, 0x20, 0x08, 0x20};

int GetSlot(const std::array<uint16_t, 8>& items, int slot)
{
    return slot >= 0 && slot < 8 ? items[size_t(slot)] : 0;
}

bool AnySlot(const std::array<uint16_t, 8>& items)
{
    for (uint16_t i : items)
        if (i)
            return true;
    return false;
}

void ClearSlot(std::array<uint16_t, 8>& items, int slot)
{
    if (slot >= 0 && slot < 8)
        items[size_t(slot)] = 0;
}

// Slot 0-7 takes the item; a negative slot means the first empty one
// (nothing when all are taken); slots above 7 do not exist.
void SetSlot(std::array<uint16_t, 8>& items, int slot, int item)
{
    if (slot > 7)
        return;
    if (slot >= 0) {
        items[size_t(slot)] = uint16_t(item);
        return;
    }
    for (uint16_t& i : items)
        if (i == 0) {
            i = uint16_t(item);
            return;
        }
}

} // namespace

bool CharacterRecord::CanUseLayer(int layer) const
{
    return layer >= 0 && layer < 8 && (layerMask & kLayerBits[layer]);
}

bool CharacterRecord::IsProtected() const
{
    return protectedFlag != 0;
}

int CharacterRecord::GetTypeRestriction() const
{
    return unitTypeRestriction;
}

int32_t CharacterRecord::GetLastSortieTurn() const
{
    return LoadI32(bytes166.data());
}

void CharacterRecord::SetLastSortieTurn(int32_t turn)
{
    StoreI32(bytes166.data(), turn);
}

int CharacterRecord::GetRecruitKind() const
{
    return recruitKind;
}

int CharacterRecord::GetRequiredStage() const
{
    return requiredStage;
}

int CorpsUnitRecord::GetItem(int slot) const
{
    return GetSlot(equipment, slot);
}

bool CorpsUnitRecord::HasAnyItem() const
{
    return AnySlot(equipment);
}

void CorpsUnitRecord::ClearItem(int slot)
{
    ClearSlot(equipment, slot);
}

void CorpsUnitRecord::SetItem(int slot, int item)
{
    SetSlot(equipment, slot, item);
}

int TroopRecord::GetItem(int slot) const
{
    return GetSlot(equipment, slot);
}

bool TroopRecord::HasAnyItem() const
{
    return AnySlot(equipment);
}

void TroopRecord::ClearItem(int slot)
{
    ClearSlot(equipment, slot);
}

void TroopRecord::SetItem(int slot, int item)
{
    SetSlot(equipment, slot, item);
}

} // namespace ov::model
