// The two exchange records of a fight: the forecast record (both halves of a
// planned attack, 260 bytes) and the real-fight record handed to the 3D
// battle view (524 bytes). In memory they are plain structs; Encode and
// Decode write and read the fixed little-endian layouts below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::rules {

inline constexpr int kNoSlot = -1;
inline constexpr int kHexTargetCode = 250;
inline constexpr int kHalfBytes = 128;
inline constexpr std::size_t kForecastRecordBytes = 260;
inline constexpr std::size_t kZezoSideBytes = 260;
inline constexpr std::size_t kZezoRecordBytes = 524;
inline constexpr std::size_t kZezoNameBytes = 32;

// Byte positions inside one 128-byte half of the forecast record.
enum ForecastHalfOffset : std::size_t
{
    FH_COLUMN = 0,
    FH_ROW = 4,
    FH_SIDE_CODE = 8,
    FH_TROOP = 10,
    FH_SIDE = 12,
    FH_WEAPON = 14,
    FH_SLOT = 16,
    FH_HIT = 18,
    FH_RAW_HIT = 20,
    FH_EVASION = 22,
    FH_RAW_EVASION = 24,
    FH_DAMAGE = 26,
    FH_SHOTS = 28,
    FH_DISPLAY = 30,
    FH_STRIKE_ORDER = 32,
    FH_MEMBERS = 34,
    FH_BEFORE = 36,
    FH_AFTER = 56,
    FH_EXP_BEFORE = 76,
    FH_EXP_AFTER = 84,
    FH_MOVED_FIRST = 92,
    FH_REVEALED = 93,
    FH_MODIFIERS = 94,
};
inline constexpr std::size_t kForecastSelfDestructOffset = 256;

struct ForecastHalf
{
    int32_t column = 0, row = 0;
    int16_t sideCode = 0, troop = 0, side = 0, weapon = 0, slot = 0;
    int16_t hit = 0, rawHit = 0, evasion = 0, rawEvasion = 0;
    int16_t damage = 0, shots = 0, display = 0, strikeOrder = 0, members = 0;
    std::array<int16_t, 10> before{}, after{};
    int64_t expBefore = 0, expAfter = 0;
    uint8_t movedFirst = 0, revealed = 0;
    // attack power, its level modifier, defence, its level modifier,
    // countermeasure %, terrain evasion %, ECM cover %, encirclement.
    std::array<int32_t, 8> modifiers{};
};

struct BattleForecastRecord
{
    std::array<ForecastHalf, 2> half{};
    uint8_t selfDestruct = 0;

    bool IsNonTroopTarget(int n) const { return half[n].sideCode == kHexTargetCode; }
    bool HasTroop(int n) const { return half[n].sideCode >= 0 && half[n].sideCode != kHexTargetCode; }
    int CountMembersBefore(int n) const;
    int CountMembersAfter(int n) const;
    void UpdateMemberCount(int n) { half[n].members = int16_t(CountMembersAfter(n)); }

    void Encode(uint8_t* out) const; // kForecastRecordBytes
    void Decode(const uint8_t* in);
};

// One side of the real-fight record (offsets in the .cpp's writer).
struct ZezoZovevSideRecord
{
    int32_t weapon = 0, unitType = 0, sideCode = 0, slot = kNoSlot;
    int32_t membersBefore = 0, membersAfter = 0, layer = 0, land = 0;
    int32_t levelBefore = 0, levelAfter = 0;
    std::array<int32_t, 10> before{}, after{}, shown{};
    int32_t strengthPerMember = 0, fullMembers = 0, character = 0;
    std::array<char, kZezoNameBytes> weaponName{}, armsName{};
    int32_t troop = 0, fullDamage = 0;
};

struct ZezoZovevRecord
{
    std::array<ZezoZovevSideRecord, 2> side{};
    uint8_t closeRange = 0, distance = 0, humanPhase = 0;

    void Encode(uint8_t* out) const; // kZezoRecordBytes
    void Decode(const uint8_t* in);
};

// Copies Shift-JIS text into a 32-byte name field: zero-terminated, cut at a
// whole character so a lead byte never ends the field.
void CopySjisName(std::array<char, kZezoNameBytes>& out, const char* text);

} // namespace ov::rules
