/*
 * Converts troops between memory and their stored bytes, and holds the basic queries and state
 * changes of a troop. One layout template drives both reading and writing, so the two directions
 * cannot drift apart; only the split presence value is handled outside it. The experience
 * functions share one threshold table, and level and progress are derived from the stored
 * experience on each call.
 */
#include "model/troop_record.h"

#include "engine/core/byte_io.h"

#include <cstring>

using namespace ov::core;

namespace ov::model {

namespace {
// Must stay ascending, since the searches stop at the first larger entry; the last one equals
// kMaxTroopExperience.
constexpr int kThresholds[9] = {500, 2000, 4500, 8000, 12500, 18000, 24500, 32000, 40500};

// The first argument is the byte offset, and the field's type sets the width, so changing a
// member's type changes the stored format. Equipment ends the record: 192 + 16 = 208. Bytes 4 and
// 98 are left out for presence.
template <class IO, class T> void TroopLayout(IO& io, T& t)
{
    io.pointer(0); // name pointer
    io.num(5, t.name);
    io.num(40, t.weaponNo);
    io.num(42, t.defByte42);
    io.num(43, t.col);
    io.num(44, t.row);
    io.num(45, t.armamentSet);
    io.num(46, t.ammo);
    io.num(52, t.fuel);
    io.num(54, t.flags);
    io.num(56, t.characterNo1);
    io.num(58, t.condition);
    io.num(60, t.cargo);
    io.num(76, t.carrierIndex);
    io.num(78, t.defBytes78);
    io.num(80, t.orderLink);
    io.num(82, t.carrierStrength);
    io.num(84, t.defWords84);
    io.num(88, t.originNo);
    io.num(90, t.originKind);
    io.num(92, t.defByte92);
    io.num(93, t.blinded);
    io.num(94, t.flags2);
    io.num(95, t.defBytes95);
    io.num(99, t.members);
    io.num(110, t.orderKind);
    io.num(111, t.orderByte);
    io.num(112, t.orderValues);
    io.num(122, t.defByte122);
    io.num(123, t.groupLinkHigh);
    io.num(124, t.autoOrder);
    io.num(125, t.autoVia);
    io.num(141, t.autoViaCount);
    io.num(142, t.autoFollow);
    io.num(143, t.autoSpare143);
    io.num(144, t.autoTargetA);
    io.num(146, t.autoTargetB);
    io.num(148, t.memberSlots);
    io.num(149, t.slotWait);
    io.num(154, t.defByte154);
    io.num(156, t.unitDefNo1);
    io.num(158, t.hangarKey);
    io.num(162, t.side);
    io.num(163, t.bytes163);
    io.num(166, t.skillList);
    io.num(184, t.experience);
    io.pointer(188); // skilled weapon pointer
    io.num(192, t.equipment);
}
} // namespace

void ReadTroopRecord(const uint8_t* bytes, TroopRecord& t)
{
    // Resets the in-memory pointers too, so nothing of the troop previously held in t survives.
    t = TroopRecord();
    LayoutReader r{bytes};
    TroopLayout(r, t);
    t.presence = uint16_t(bytes[4] | (bytes[98] << 8));
    t.name[kTroopNameSize - 1] = 0; // a stored name always ends inside its field
}

void WriteTroopRecord(const TroopRecord& t, uint8_t* bytes)
{
    // Bytes the layout does not visit, such as 51, 109 and 155, are thereby written as 0.
    std::fill(bytes, bytes + kTroopRecordSize, uint8_t(0));
    LayoutWriter w{bytes};
    TroopLayout(w, t);
    bytes[4] = uint8_t(t.presence);
    bytes[98] = uint8_t(t.presence >> 8);
}

// Counts the thresholds reached, a value equal to one included: 1999 is level 1, 2000 is level 2.
int ExperienceLevel(int x)
{
    int n = 0;
    for (int t : kThresholds)
        n += t <= x;
    return n;
}

int ExperienceNextThreshold(int x)
{
    for (int t : kThresholds)
        if (t > x)
            return t;
    return kThresholds[8];
}

int ExperienceLevelStart(int x)
{
    int level = ExperienceLevel(x);
    if (level == 0)
        return 0;
    // Level 9 starts at 32000 like level 8, because the next threshold stays 40500 there; the
    // range keeps a width of 8500 and full experience gives progress 1.
    if (level == 9)
        return kThresholds[7];
    return kThresholds[level - 1];
}

bool TroopRecord::IsValid() const
{
    // Present with any member: the ten strengths read as two words, not counted.
    if (presence <= 0)
        return false;
    // Together the words cover all ten bytes, so their OR is non-zero exactly when some strength
    // is, whatever the byte order. memcpy avoids an unaligned read.
    uint64_t first = 0;
    uint16_t last = 0;
    std::memcpy(&first, members.data(), sizeof first);
    std::memcpy(&last, members.data() + sizeof first, sizeof last);
    return (first | last) != 0;
}

bool TroopRecord::IsActive() const
{
    // Any member at all: the ten strengths read as two words, not counted.
    static_assert(sizeof(members) == 10);
    uint64_t first = 0;
    uint16_t last = 0;
    std::memcpy(&first, members.data(), sizeof first);
    std::memcpy(&last, members.data() + sizeof first, sizeof last);
    // Stricter than IsValid: presence must be exactly 1, and the troop needs a character and must
    // not be in reserve.
    return presence == 1 && !(flags & TROOP_RESERVE) && HasCharacter() && (first | last) != 0;
}

int TroopRecord::CountMembers() const
{
    int n = 0;
    for (uint8_t m : members)
        n += m != 0;
    return n;
}

int TroopRecord::SumMembers() const
{
    int n = 0;
    for (uint8_t m : members)
        n += m;
    return n;
}

// Returns index + 1, or 0 for an empty or out-of-range entry. sideOut is written only for side
// code 8, so the caller presets it with the carrier's side: 0x8003 gives side 8 and 3, which is
// index 2.
int TroopRecord::GetCargoEntry(int entry, int& sideOut) const
{
    if (entry < 0 || entry >= 8)
        return 0;
    uint16_t v = cargo[entry];
    if (v & 0x8000)
        sideOut = 8;
    return v & 0x7FFF;
}

bool TroopRecord::HasCargoOfSide8() const
{
    // Bit 15 alone does not count, since an entry with zero low bits is empty.
    for (uint16_t v : cargo)
        if ((v & 0x7FFF) && (v & 0x8000))
            return true;
    return false;
}

void TroopRecord::LeaveBase(int baseNo1)
{
    flags &= uint16_t(~TROOP_IN_BASE);
    // The parameter counts from 1 and the stored origin from 0; with 0 the earlier origin is kept.
    if (baseNo1 > 0)
        SetOriginBase(baseNo1 - 1);
}

void TroopRecord::LeaveCarrier()
{
    flags &= uint16_t(~TROOP_CARRIED);
    if (carrierIndex != 0)
        SetOriginCarrier(carrierIndex);
    // Cleared after the origin is recorded, which needs the old index.
    carrierIndex = 0;
}

void TroopRecord::ClearStandingOrder()
{
    // The order is dropped only if it is of kind 3 and names the linked value; another order
    // survives and just the link is cleared.
    if (orderLink != 0 && orderKind == 3 && orderValues[2] == orderLink) {
        orderKind = 0;
        orderByte = 0;
        orderValues = {};
    }
    orderLink = 0;
}

void TroopRecord::ClearRoute()
{
    // The low byte also serves as the troop's production counter, so clearing the route resets
    // that as well.
    defByte122 = groupLinkHigh = 0;
    autoOrder = 0;
    autoVia = {};
    autoViaCount = 0;
    autoFollow = autoSpare143 = 0;
    autoTargetA = autoTargetB = 0;
}

bool TroopRecord::SetExperience(int x)
{
    if (x < 0)
        x = 0;
    // Reaching the cap exactly counts as capped: 40499 returns false, 40500 returns true.
    bool capped = x > kMaxTroopExperience - 1;
    experience = uint32_t(capped ? kMaxTroopExperience : x);
    return capped;
}

float TroopRecord::GetLevelProgress() const
{
    int x = int(experience);
    int start = ExperienceLevelStart(x), next = ExperienceNextThreshold(x);
    if (next == start)
        return 1.0f;
    // Experience 3000 lies between 2000 and 4500, giving 1000 / 2500 = 0.4. A stored value above
    // the cap would exceed 1 and is cut to 1.
    float p = float(x - start) / float(next - start);
    return p > 1.0f ? 1.0f : p;
}

} // namespace ov::model
