// One of the eight sides (countries) of a game; 176 bytes in save games.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::model {

inline constexpr std::size_t kSideRecordSize = 176;
inline constexpr int kSideCount = 8;

enum SideState : int16_t
{
    SIDE_ABSENT = 0,
    SIDE_PLAYING = 1,
    SIDE_ELIMINATED = 2
};

// Profile numbers of a side's named kind run below this; anything else reads as 0.
inline constexpr int kNamedKindLimit = 50;

struct SideRecord
{
    std::array<char, 42> name{};
    uint8_t setupByte42 = 0;
    uint8_t inPlay = 0;
    uint8_t friendMask = 0; // bit n: side n is an ally
    uint8_t weaponTableNo = 0;
    uint8_t profileNo1 = 0;
    uint8_t unused47 = 0; // +47, nothing reads or writes it
    uint16_t unitCapacity = 0;
    std::array<uint8_t, 2> bytes50{};
    int32_t funds = 0;
    int16_t state = 0;
    // +58 and +62: the side's result (-1 undecided, 0 victory, 1 defeat, 2 the
    // time limit passed without a victory, 3 withdrawal) and its reason.
    int32_t result = 0;
    int32_t resultReason = 0;
    uint16_t costPercent = 0;
    std::array<uint8_t, 32> values68{};
    uint32_t troopsLost = 0;
    uint32_t enemyTroopsDestroyed = 0;
    uint32_t basesTakenFromNobody = 0; // +108: bases the side occupied while unowned
    uint16_t targetSide = 0;           // +112: the computer player's target side (8 or more: none)
    uint16_t unused114 = 0;            // +114, nothing reads or writes it
    std::array<uint8_t, 4> bytes116{};
    // +120 and +122: troops produced and the most the side may produce while
    // the production limit (rule option 6) is on; the limit comes from the map.
    uint16_t productionCount = 0;
    uint16_t productionLimit = 0;
    uint32_t unused124 = 0; // +124, nothing reads or writes it
    std::array<uint8_t, 5> bytes128{};
    std::array<uint8_t, 3> bytes133{};
    uint32_t unused136 = 0;   // +136, nothing reads or writes it
    int32_t turnSpending = 0; // +140: spent this turn; the market price reads and clears it
    int64_t spentTotal = 0;
    uint32_t unused152 = 0; // +152, nothing reads or writes it
    uint32_t memberTotal = 0;
    int32_t startingFunds = 0;
    uint32_t treatyMask = 0;
    uint32_t maxFunds = 0;
    std::array<uint8_t, 4> productionShares{}; // key, air, land, sea

    bool IsInPlay() const { return inPlay != 0; }
    bool IsInPlayAndType1() const { return inPlay != 0 && state == SIDE_PLAYING; }
    void SetState(int16_t n) { state = n; }
    // The result and its reason (+58, +62).
    void SetWords58(int32_t value, int32_t reason) { result = value, resultReason = reason; }
    int32_t GetIntAt52() const { return funds; }
    void SetIntAt52(int32_t v) { funds = v; }
    bool HasTreatyWith(int side) const { return side >= 0 && side < 8 && (treatyMask & (1u << side)); }
    void SetTreatyBit(int side, bool on)
    {
        if (side >= 0 && side < 8)
            treatyMask = on ? (treatyMask | (1u << side)) : (treatyMask & ~(1u << side));
    }

    bool operator==(const SideRecord&) const = default;
};

void ReadSideRecord(const uint8_t* bytes, SideRecord& s);
void WriteSideRecord(const SideRecord& s, uint8_t* bytes);

// One entry of a side's event log (14 bytes stored; 200 per side).
inline constexpr std::size_t kSideLogEntrySize = 14;
inline constexpr int kSideLogEntries = 200;
struct SideLogEntry
{
    uint8_t turn = 0; // used while above 0
    uint8_t unitDefNo1 = 0;
    uint16_t weaponNo = 0;
    uint16_t characterIndex = 0;
    uint8_t col = 0, row = 0;
    uint8_t visibleMask = 0;
    uint8_t kind1 = 0;
    bool operator==(const SideLogEntry&) const = default;
};
// The name reference at +2 was a memory address: written 0, ignored on reading.
void ReadSideLogEntry(const uint8_t* bytes, SideLogEntry& e);
void WriteSideLogEntry(const SideLogEntry& e, uint8_t* bytes);

} // namespace ov::model
