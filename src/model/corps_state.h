// CorpsState: the player's corps: hangar units, characters, the selected corps slot and the
// flags of the weapons the player has seen.
#pragma once

#include "model/corps_record.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov::model {

class CorpsState
{
public:
    CorpsState() : corps_(std::make_unique<MyCorpsInfo_t>()) {}
    CorpsState(const CorpsState&) = delete;
    CorpsState& operator=(const CorpsState&) = delete;

    // One flag byte per weapon record: 0x01 seen, 0x02 owned (a hangar unit was added).
    void markWeaponSeen(int position, bool alsoOwned);
    uint8_t getWeaponSeenFlags(int position) const
    {
        return (position >= 0 && position < 800) ? seen_[position] : 0;
    }

    MyCorpsInfo_t& getCorpsInfo() { return *corps_; }
    const MyCorpsInfo_t& getCorpsInfo() const { return *corps_; }
    // The selected corps slot.
    int getCorpsSlot() const { return corpsSlot_; }
    void setCorpsSlot(int n) { corpsSlot_ = n; }
    static int getHangarCapacity() { return kCorpsUnitCapacity; }
    // Unit i of the corps' hangar; null outside 0-299.
    CorpsUnitRecord* getHangarUnit(int i) { return corps_->GetHangarUnit(i); }
    const CorpsUnitRecord* getHangarUnit(int i) const { return corps_->GetHangarUnit(i); }
    int findFreeHangarSlot() const { return corps_->FindFreeHangarSlot(); }
    CorpsUnitRecord* findHangarUnitByKey(uint32_t key) { return corps_->FindUnitByKey(key); }
    int addHangarUnit(CorpsUnitRecord unit) { return corps_->AddHangarUnit(unit); }
    void clearHangarUnit(int i) { corps_->ClearHangarUnit(i); }
    static int getCharacterCapacity() { return kCharacterCapacity; }
    // Corps character n; null outside 0-799.
    CharacterRecord* getCharacter(int n) { return corps_->GetCharacter(n); }
    // Corps character n clamped to 0-799.
    CharacterRecord& getCharacterClamped(int n);
    CharacterRecord& getCharacterRecord(int n) { return getCharacterClamped(n); }

private:
    friend class KVORDocument;

    int corpsSlot_ = 0;
    std::array<uint8_t, 800> seen_{};
    std::unique_ptr<MyCorpsInfo_t> corps_;
};

} // namespace ov::model
