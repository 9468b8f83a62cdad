// The think-pattern table: 125 rows of 13 signed 16-bit values. Column 0 is
// the row's troop filter (a unit type 0-47, or 48-58 for the special
// filters); columns 1-12 are behaviour codes tried from left to right, the
// first 0 ending the row. The driver walks it in row order every computer
// turn.
#pragma once

#include <cstdint>

namespace ov::ai {

inline constexpr int kThinkRows = 125;
inline constexpr int kThinkColumns = 13;

// Troop filters above the unit types.
enum ThinkFilter
{
    FILTER_ANY = 48,
    FILTER_OCCUPIER = 49,         // ability 0x80
    FILTER_ABILITY_100 = 50,      // ability 0x100
    FILTER_ENGINEER = 51,         // ability 0x1000
    FILTER_CAN_FIRE = 52,         // a slot that can fire
    FILTER_MINE_CLEARER = 53,     // ability 0x1 or 0x2
    FILTER_LAND_MINES = 54,       // ability 0x1
    FILTER_SEA_MINES = 55,        // ability 0x2
    FILTER_INFANTRY_CARRIER = 56, // move class 1-3 with a compartment for kind 4
    FILTER_CAPITAL_DEFENCE = 57,  // think task 34
    FILTER_OCCUPATION_BASES = 58, // not a troop filter: the base assignment
};

extern const int16_t kThinkPatternTable[kThinkRows][kThinkColumns];

// The table as 125 x 13 little-endian 16-bit values, row after row, summed
// with the usual CRC-32 (reflected, polynomial 0xEDB88320).
uint32_t ThinkTableCrc32();
uint32_t Crc32(const uint8_t* bytes, int count);

} // namespace ov::ai
