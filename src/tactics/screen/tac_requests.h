// The records the rules hand the tactical screen with some messages (the
// sender owns them and waits until the screen has answered).
#pragma once

#include "rules/battle/battle_record.h"

#include <cstdint>

namespace ov::tactics {

// 1187: choose a troop from a stack. Entries: side code in the low, troop
// index in the high 16 bits; side code 250 names a target that is no troop.
struct TacChoiceRequest
{
    const uint32_t* entries = nullptr;
    int32_t count = 0;
    int32_t value = 0;
    int32_t kind = 0;
};

// 1190: the battle forecast: the rules' forecast record (its first half the
// attacker, its second the defender), a side value and the display kind.
struct TacForecastRequest
{
    const ov::rules::BattleForecastRecord* forecast = nullptr;
    int32_t side = 0;
    int32_t displayKind = 0;
};

// What the show decision of a forecast request reads: the options
// "ShowFightCond" and "Intercept", the quiet-forecast byte, the end request,
// and whether the current side and the halves' troop side codes are played
// by a person (codes above 7 are not).
struct ForecastShowInputs
{
    bool showFightCond = false, quiet = false, intercept = false, end = false;
    bool currentHuman = false, defenderHuman = false, attackerHuman = false;
};
bool ForecastShown(const ForecastShowInputs& in);

// 1186: scenario occurrences, six int32 each (kind, unused, p, q, r, s).
struct TacOccurrenceList
{
    const int32_t* items = nullptr;
    int32_t count = 0;
};

// One report to the scenario event manager: the occurrence kind and four values.
struct TacEventReport
{
    int kind = 0, v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    bool operator==(const TacEventReport&) const = default;
};
// The report of one occurrence of 1186; false for kinds that report nothing
// (0 and 1 are the turn checks, handled apart).
bool OccurrenceReport(const int32_t occurrence[6], TacEventReport* out);

// The warning message of a 1197 code, -1 for codes that show none.
int WarningMessageOfCode(int code);

// Packed hex: column in the low, row in the high 16 bits; 0xFFFF in
// either half is no hex.
inline bool UnpackHex(uintptr_t packed, int* col, int* row)
{
    const uint32_t lo = uint32_t(packed) & 0xFFFF, hi = (uint32_t(packed) >> 16) & 0xFFFF;
    if (lo == 0xFFFF || hi == 0xFFFF)
        return false;
    *col = int(lo);
    *row = int(hi);
    return true;
}

}  // namespace ov::tactics
