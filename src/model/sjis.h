// Shift-JIS (code page 932) text helpers. The game compares and measures its
// text byte-wise with the lead-byte rules below, never through the C library's
// locale, so results do not depend on the machine's settings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::model {

// Lead byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC.
inline bool IsSjisLead(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// Trail byte accepted by the character scans: 0x40-0xFC except 0x7F.
inline bool IsSjisTrail(uint8_t b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// The scan state after byte n: 0 outside a character, 1 after a lead byte,
// 2 after a trail byte. 0 when the text ends at or before byte n.
int IsSjisAt(const char* text, size_t n);
// Characters of a text (a double-byte character counts once).
int CountTextChars(const char* text);
// Characters plus one for the terminator.
int CountCharsPlusOne(const char* text);
// Compares two texts character by character, over at most n characters
// (n < 0: whole texts). 0 when equal, -1 when either text is null, else the
// sign of the first differing character.
int StrCompareN(const char* a, const char* b, int n);
inline int StrCompareAll(const char* a, const char* b)
{
    return StrCompareN(a, b, -1);
}
// Bytes compared as signed 8-bit values over the shorter length, then the
// shorter text first (the order of the game's text sort).
int CompareTextSigned(const char* a, const char* b);
// Copies src into dst (capacity cap including the NUL) without splitting a
// double-byte character; returns the bytes copied.
size_t CopySjisTruncated(char* dst, size_t cap, const char* src);

} // namespace ov::model
