/*
 * Converts base records to and from their 52-byte stored form and answers questions about their
 * occupant slots and picture. One field listing serves both reading and writing. Adding and
 * looking up occupants needs the land record, which says how many of the six slots are usable,
 * while counting and removing go through all six. Slots hold side + 1, so 0 marks a free one.
 */
#include "model/base_record.h"

#include "engine/core/byte_io.h"
#include "model/land_table.h"

#include <algorithm>

using namespace ov::core;

namespace ov::model {

namespace {
// The offsets are the stored format and fill bytes 0-51 without a gap; moving one makes existing
// data unreadable.
template <class IO, class B> void BaseLayout(IO& io, B& b)
{
    io.num(0, b.land);
    io.num(1, b.owner1);
    io.num(2, b.bytes2);
    io.num(4, b.col);
    io.num(8, b.row);
    io.num(12, b.count);
    io.num(13, b.landValue1);
    io.num(14, b.landValue3);
    io.num(15, b.unused15);
    // Four bytes per slot: slot 5 lies at 36 and 38 and ends just before offset 40.
    for (int i = 0; i < 6; ++i) {
        io.num(16 + 4 * i, b.occupants[i].side1);
        io.num(18 + 4 * i, b.occupants[i].index);
    }
    io.num(40, b.destroyed);
    io.num(41, b.unused41);
    io.num(42, b.pictureNumber);
    io.num(44, b.pictureByte);
    io.num(45, b.linkKind1);
    io.num(46, b.baseByteA);
    io.num(47, b.setupOwner1);
    io.num(48, b.layerMask);
    io.num(49, b.unused49);
    io.num(50, b.stateFlags);
}

int SlotLimit(const LandRecord& land)
{
    // The cap keeps a larger land value from indexing past the six slots.
    return std::min<int>(land.landValue4, 6);
}
} // namespace

void ReadBaseRecord(const uint8_t* bytes, BaseRecord& b)
{
    b = BaseRecord();
    LayoutReader r{bytes};
    BaseLayout(r, b);
}

// The caller provides kBaseRecordSize writable bytes; the size is not checked.
void WriteBaseRecord(const BaseRecord& b, uint8_t* bytes)
{
    std::fill(bytes, bytes + kBaseRecordSize, uint8_t(0));
    LayoutWriter w{bytes};
    BaseLayout(w, b);
}

bool BaseRecord::IsBelowLandLimit(const LandRecord& l) const
{
    return count < l.landValue1;
}

int BaseRecord::CountOccupants() const
{
    int n = 0;
    for (const BaseOccupant& o : occupants)
        n += o.side1 != 0;
    return n;
}

bool BaseRecord::HasFreeSlot(const LandRecord& l) const
{
    for (int i = 0; i < SlotLimit(l); ++i)
        if (occupants[i].side1 == 0)
            return true;
    return false;
}

bool BaseRecord::AddOccupant(const LandRecord& l, int side, int index)
{
    for (int i = 0; i < SlotLimit(l); ++i)
        if (occupants[i].side1 == 0) {
            occupants[i] = {uint16_t(side + 1), uint16_t(index)};
            return true;
        }
    return false;
}

void BaseRecord::RemoveOccupant(int side, int index)
{
    // Clears the first match and stops; no match changes nothing.
    for (BaseOccupant& o : occupants)
        if (o.side1 == side + 1 && o.index == index) {
            o = {};
            return;
        }
}

bool BaseRecord::HasOccupant(const LandRecord& l, int side, int index) const
{
    for (int i = 0; i < SlotLimit(l); ++i)
        if (occupants[i].side1 == side + 1 && occupants[i].index == index)
            return true;
    return false;
}

int BaseRecord::GetPictureNumber() const
{
    static const uint16_t kReplace[9] = {4754, 4757, 4758, 4759, 4761, 4762, 4763, 4764, 4765};
    // 738 maps to entry 0 (4754) and 746 to entry 8 (4765). Other numbers from 1 to 3999 give 0.
    if (pictureNumber >= 738 && pictureNumber <= 746)
        return kReplace[pictureNumber - 738];
    if (pictureNumber == 0 || pictureNumber >= 4000)
        return pictureNumber;
    return 0;
}

} // namespace ov::model
