// Shift-JIS (code page 932) byte classes. The game compares and measures its
// text byte-wise with these rules, never through the C library's locale, so
// results do not depend on the machine's settings.
//
// Most of the game uses the full lead-byte range. A few places were written
// with a different rule and their results (stored texts, measured layouts,
// callers' answers) depend on it; each keeps its own named test below, with
// the reason, rather than a private copy.
#pragma once

#include <cstdint>

namespace ov::core {

// Lead byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC. Every text
// scan uses this (copying, cutting, counting, comparing, folding names).
constexpr bool IsSjisLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Trail byte accepted by the character scans: 0x40-0xFC except 0x7F.
constexpr bool IsSjisTrailByte(uint8_t b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Lead bytes of the standard character rows only, 0x81-0x9F or 0xE0-0xEF,
// without the user-defined rows 0xF0-0xFC. The platform's lead-byte service
// (p_is_sjis_lead_byte) answers with this narrower range, and its callers
// treat 0xF0-0xFC as single bytes.
constexpr bool IsSjisLeadByteStandardRows(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

// Single-byte characters for the glyph walks of the bitmap fonts: 0x00-0x7F
// and the half-width katakana 0xA1-0xDF. Every other byte (0x80, 0xA0 and
// 0xFD-0xFF included) is taken with the byte after it, so a stray byte never
// picks a single-byte glyph cell.
constexpr bool IsSjisSingleByte(uint8_t b)
{
    return b < 0x80 || (b >= 0xA1 && b <= 0xDF);
}

// The start-up dialogs count characters with 0x80-0x9E or 0xE0-0xFE as the
// start of a two-byte character; their field widths were fixed by that count.
constexpr bool IsSjisLeadByteDialogCount(uint8_t b)
{
    return (b >= 0x80 && b <= 0x9E) || (b >= 0xE0 && b <= 0xFE);
}

} // namespace ov::core
