// The text ids that name an armament's flags: its targets (first table) and
// its fire (second table: direct and indirect, direct only, indirect only,
// neither), the text of its flag 0x80 and the dash of a row without an
// attack value. The catalogue's armament rows, the hangar's detail panel and
// the purchase page's quantity panel show them.
#pragma once

#include <cstdint>

namespace ov::home {

inline uint32_t ArmamentPropertyTextA(uint32_t flags)
{
    const bool b40 = flags & 0x40, b08 = flags & 0x08, b10 = flags & 0x10;
    if (b40 && b08)
        return b10 ? 0x3B429E00u : 0x273D93FAu;
    if (b40)
        return b10 ? 0x0C9E0EBCu : 0u;
    if (b08)
        return b10 ? 0xE410B480u : 0xF86FB97Au;
    return b10 ? 0xD3CC243Cu : 0u;
}

inline uint32_t ArmamentPropertyTextB(uint32_t flags)
{
    const bool direct = flags & 0x1, indirect = flags & 0x2;
    if (direct && indirect)
        return 0xA7339323u;
    if (direct)
        return 0x95C398D3u;
    if (indirect)
        return 0x580F4F27u;
    return 0x8908FCACu;
}

// The dash an armament row shows where it has no value.
inline constexpr uint32_t kArmamentDashText = 0x8908FCACu;

// The text of the armament's flag 0x80 (set, clear).
inline uint32_t ArmamentFlag80Text(uint32_t flags)
{
    return (flags & 0x80) ? 0x2B923750u : 0x72413DE6u;
}

// An armament row's attack value is a dash for armaments of kind 2 or 3 and
// for an attack below 1.
inline bool ArmamentAttackDashed(int kind, int attack)
{
    return kind == 2 || kind == 3 || attack < 1;
}

} // namespace ov::home
