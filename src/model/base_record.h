// One base, city or facility on the map; 52 bytes in save games. What it
// accepts, serves and produces follows from its land record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::model {

inline constexpr std::size_t kBaseRecordSize = 52;
inline constexpr int kBaseCapacity = 512;

struct LandRecord;

struct BaseOccupant
{
    uint16_t side1 = 0; // side + 1; 0 = free
    uint16_t index = 0;
    bool operator==(const BaseOccupant&) const = default;
};

struct BaseRecord
{
    uint8_t land = 0;
    uint8_t owner1 = 0; // owner side + 1; 0 = nobody
    std::array<uint8_t, 2> bytes2{};
    int32_t col = 0;
    int32_t row = 0;
    uint8_t count = 0;      // the land's landValue1 at set-up (0: starts destroyed)
    uint8_t landValue1 = 0; // at set-up
    uint8_t landValue3 = 0; // at set-up
    uint8_t unused15 = 0;   // +15, nothing reads or writes it
    std::array<BaseOccupant, 6> occupants{};
    uint8_t destroyed = 0;
    uint8_t unused41 = 0; // +41, nothing reads or writes it
    uint16_t pictureNumber = 0;
    uint8_t pictureByte = 0;
    uint8_t linkKind1 = 0; // link kind + 1; set only for land 49
    uint8_t baseByteA = 0; // +46: byte A of the map's base entry, as set up; nothing reads it
    uint8_t setupOwner1 = 0;
    uint8_t layerMask = 0; // non-zero: only weapons of these layers are served
    uint8_t unused49 = 0;  // +49, nothing reads or writes it
    uint16_t stateFlags = 0; // bit 0: on the owner's supply line

    bool IsDestroyed() const { return destroyed != 0; }
    bool IsOperational() const { return destroyed != 1; }
    bool HasStateBit0() const { return stateFlags & 1; }
    bool IsBelowLandLimit(const LandRecord& land) const;
    int CountOccupants() const;
    bool HasFreeSlot(const LandRecord& land) const;
    bool AddOccupant(const LandRecord& land, int side, int index);
    void RemoveOccupant(int side, int index);
    bool HasOccupant(const LandRecord& land, int side, int index) const;
    int GetPictureNumber() const;

    bool operator==(const BaseRecord&) const = default;
};

void ReadBaseRecord(const uint8_t* bytes, BaseRecord& b);
void WriteBaseRecord(const BaseRecord& b, uint8_t* bytes);

} // namespace ov::model
