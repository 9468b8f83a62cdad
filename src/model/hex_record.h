// Map records: hex cells (20 bytes stored), per-hex occupancy (memory only),
// the map header and phase record blocks, and the pillbox, makeshift bridge
// and situation records of the lists object (stored whole in save games).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::model {

inline constexpr std::size_t kHexRecordSize = 20;

struct HexRecord
{
    uint8_t land = 0;
    uint8_t road = 0; // above 0: the hex has a road
    uint16_t linkTile = 0;
    uint16_t extraState = 0; // bits 0-5 extra kind (river link mask), bits 6-15 extra state
    uint8_t landAsLoaded = 0;
    uint8_t byte7 = 0;
    uint16_t extraStateAsLoaded = 0;
    uint8_t owner1 = 0;                 // owner side + 1; only 1-8 are owners
    std::array<uint8_t, 3> edgeKinds{}; // six nibbles, direction d in byte d / 2, low nibble for even d
    uint8_t mineMark = 0;               // 0 none, 1 ground mines, 2 sea mines
    uint8_t mineCount = 0;              // the byte after the mine mark
    uint8_t sideMarkMask = 0;
    uint8_t mapFlags = 0;         // bit 1: the hex's base starts destroyed
    uint8_t scenarioSideMask = 0; // bit per side; only the map sets it
    uint8_t bridgeMarker = 0;     // link tile + 1 of a makeshift bridge from the map

    int GetExtraKind() const { return extraState & 0x3F; }
    int GetExtraState() const { return extraState >> 6; }
    int GetEdgeKind(int d) const
    {
        uint8_t b = edgeKinds[d / 2];
        return (d % 2 == 0) ? (b & 0xF) : (b >> 4);
    }
    void SetEdgeKind(int d, int kind)
    {
        uint8_t& b = edgeKinds[d / 2];
        b = (d % 2 == 0) ? uint8_t((b & 0xF0) | (kind & 0xF)) : uint8_t((b & 0x0F) | ((kind & 0xF) << 4));
    }
    void ClearOwnerAndEdges()
    {
        owner1 = 0;
        edgeKinds = {};
    }
    void ClearMarks() { mineMark = mineCount = sideMarkMask = 0; }
    // A makeshift bridge picture from the map: link tile v (0-8) is stored as
    // v + 1; anything else clears it.
    void SetBridgePicture(int v) { bridgeMarker = (v >= 0 && v <= 8) ? uint8_t(v + 1) : 0; }
    void ClearBridgePicture() { bridgeMarker = 0; }

    bool operator==(const HexRecord&) const = default;
};

void ReadHexRecord(const uint8_t* bytes, HexRecord& h);
void WriteHexRecord(const HexRecord& h, uint8_t* bytes);

// Who stands on a hex; rebuilt, never stored.
struct HexOccupancy
{
    uint16_t base1 = 0;                  // base number + 1
    std::array<uint16_t, 6> troopCode{}; // 0 none; 1-8 side + 1; 100-107 second-array side code
    std::array<uint16_t, 6> troopIndex{};
    std::array<uint16_t, 6> troopCode2{}; // second set (rule option 4)
    std::array<uint16_t, 6> troopIndex2{};
    uint16_t mapRecord1 = 0;
    uint16_t spare = 0;
    uint16_t basePicture = 0;
    uint8_t baseByteA = 0, baseByteB = 0, baseLayer = 0;
    uint8_t edgeBlockMask = 0; // bit d: an edge of kind 3 in direction d is blocked
    // Bit d: a sea or shallows hex meets land in direction d (drawn as a shore
    // edge). Kept apart from the edge-block mask, which the owner-border
    // rebuild at the end of the set-up rewrites.
    uint8_t seaEdgeMask = 0;

    // Some slot of the first set names a troop (maybe one that is gone).
    bool namesTroop() const
    {
        return (troopCode[0] | troopCode[1] | troopCode[2] | troopCode[3] | troopCode[4] | troopCode[5]) != 0;
    }
};

// A troop on a hex: side code (0-7 or 100-107), index, owner side (0-7).
struct TroopRef
{
    int16_t side = 0;
    int16_t index = 0;
    int16_t owner = 0;
};

// The scenario's map header, kept as its 586 stored bytes with named readers.
struct MapHeader
{
    static constexpr std::size_t kSize = 586;
    std::array<uint8_t, kSize> bytes{};
    int GetBaseValueByte() const { return bytes[532]; }
    // Turns per day: low byte at 533, high byte at 584; at least 1.
    int GetDayLength() const
    {
        int v = bytes[533] | (bytes[584] << 8);
        return v < 1 ? 1 : v;
    }
    void SetDayLength(int v)
    {
        bytes[533] = uint8_t(v);
        bytes[584] = uint8_t(v >> 8);
    }
    int GetNightStart() const { return bytes[534]; }
    int GetTurnLimit() const { return bytes[536] | (bytes[537] << 8); }
    const char* GetTitle() const { return reinterpret_cast<const char*>(&bytes[538]); }
    int GetWidth() const { return bytes[580] | (bytes[581] << 8); }
    int GetHeight() const { return bytes[582] | (bytes[583] << 8); }
    void SetSize(int w, int h)
    {
        bytes[580] = uint8_t(w), bytes[581] = uint8_t(w >> 8);
        bytes[582] = uint8_t(h), bytes[583] = uint8_t(h >> 8);
    }
};

// The phases of a side's turn (PhaseRecord::GetPhase), in the order the
// turn thread runs them.
namespace turnphase {
inline constexpr int SIDE_START = 0; // the turn-start map state
inline constexpr int MISSILES = 1;
inline constexpr int INCOME = 2;
inline constexpr int UPKEEP = 3;
inline constexpr int SUPPLY = 4;     // supply and reinforcements
inline constexpr int COMMANDS = 5;   // the human turn or the computer player
inline constexpr int PRODUCTION = 6; // production: new troops placed
inline constexpr int SIDE_END = 7;
} // namespace turnphase

// The turn and phase state, kept as its 2,350 stored bytes with named accessors.
struct PhaseRecord
{
    static constexpr std::size_t kSize = 2350;
    std::array<uint8_t, kSize> bytes{};
    int GetTurn() const { return bytes[0] | (bytes[1] << 8); }
    void SetTurn(int t) { bytes[0] = uint8_t(t), bytes[1] = uint8_t(t >> 8); }
    int GetPhase() const { return bytes[2] | (bytes[3] << 8); }
    void SetPhase(int p) { bytes[2] = uint8_t(p), bytes[3] = uint8_t(p >> 8); }
    int GetCurrentSide() const { return bytes[4] | (bytes[5] << 8); }
    void SetCurrentSide(int s) { bytes[4] = uint8_t(s), bytes[5] = uint8_t(s >> 8); }
    int GetViewSide() const { return int8_t(bytes[8]); }
    bool IsInterrupted() const { return bytes[9] != 0; }
    int GetOrderSide(int pos) const { return (pos >= 0 && pos < 8) ? bytes[24 + pos] : 8; }
    int FindOrderPosition(int side) const;
    int GetListSide(int pos) const { return (pos >= 0 && pos < 8) ? bytes[2204 + pos] : 8; }
    int FindListPosition(int side) const;
    // The training's two battle bonuses at the record's end: the home base's
    // training page sets them, the battle calculation adds them to the halves
    // of person-played sides (endurance to the display value, hit to the raw
    // hit chance), the results clear them. Signed 32-bit.
    static constexpr std::size_t kTrainingEnduranceAt = 2342, kTrainingHitAt = 2346;
    int32_t GetTrainingEndurance() const { return GetI32(kTrainingEnduranceAt); }
    int32_t GetTrainingHit() const { return GetI32(kTrainingHitAt); }
    void SetTrainingBonus(int32_t endurance, int32_t hit)
    {
        SetI32(kTrainingEnduranceAt, endurance);
        SetI32(kTrainingHitAt, hit);
    }

private:
    int32_t GetI32(std::size_t at) const
    {
        return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                       uint32_t(bytes[at + 3]) << 24);
    }
    void SetI32(std::size_t at, int32_t v)
    {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
    }
};

struct PillboxRecord
{
    static constexpr std::size_t kSize = 12;
    int32_t col = 0, row = 0;
    uint8_t value1 = 0, value2 = 0;
    bool operator==(const PillboxRecord&) const = default;
};
struct MakeshiftBridgeRecord
{
    static constexpr std::size_t kSize = 16;
    int32_t col = 0, row = 0;
    uint8_t value1 = 0, value2 = 0;
    uint8_t landUnder = 0;
    uint8_t linkTileUnder = 0;
    uint8_t linkByte = 0;
    bool operator==(const MakeshiftBridgeRecord&) const = default;
};
// Seven values per side, one record per turn.
struct SituationRecord
{
    static constexpr std::size_t kSize = 224;
    std::array<std::array<int32_t, 7>, 8> values{};
    bool operator==(const SituationRecord&) const = default;
};

void ReadPillboxRecord(const uint8_t* bytes, PillboxRecord& r);
void WritePillboxRecord(const PillboxRecord& r, uint8_t* bytes);
void ReadBridgeRecord(const uint8_t* bytes, MakeshiftBridgeRecord& r);
void WriteBridgeRecord(const MakeshiftBridgeRecord& r, uint8_t* bytes);
void ReadSituationRecord(const uint8_t* bytes, SituationRecord& r);
void WriteSituationRecord(const SituationRecord& r, uint8_t* bytes);

// The scenario's map records: 37 opaque bytes each, 100 per map.
struct MapRecord
{
    static constexpr std::size_t kSize = 37;
    std::array<uint8_t, kSize> bytes{};
};

// Grid geometry on odd-r offset rows; directions 0-5: west, lower left,
// lower right, east, upper right, upper left. Outside the map: (-1, -1).
struct HexPos
{
    int col = 0, row = 0;
    bool operator==(const HexPos&) const = default;
};
// The neighbour's column step by row parity (odd rows sit half a hex to the
// right) and its row step, by direction.
inline constexpr int kHexColStep[2][6] = {{-1, -1, 0, 1, 0, -1}, {-1, 0, 1, 1, 1, 0}};
inline constexpr int kHexRowStep[6] = {0, 1, 1, 0, -1, -1};
// Inline: the map searches take these steps for every hex they visit.
inline HexPos HexStep(int col, int row, int d)
{
    if (d < 0 || d > 5)
        return {col, row};
    return {col + kHexColStep[row & 1][d], row + kHexRowStep[d]};
}
inline HexPos HexNeighbour(int col, int row, int d, int width, int height)
{
    if (d < 0 || d > 5)
        return {-1, -1};
    HexPos p = HexStep(col, row, d);
    if (p.col < 0 || p.row < 0 || p.col >= width || p.row >= height)
        return {-1, -1};
    return p;
}
int HexDistance(HexPos p, HexPos q);

} // namespace ov::model
