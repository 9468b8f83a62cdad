// Shift-JIS (code page 932) text helpers of the model. The game compares and
// measures its text byte-wise with the shared lead- and trail-byte rules
// (engine/core/sjis.h), never through the C library's locale, so results do
// not depend on the machine's settings.
#pragma once

#include "engine/core/sjis.h"

#include <cstddef>
#include <cstdint>

namespace ov::model {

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
