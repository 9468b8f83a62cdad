/*
 * Steps through Shift-JIS text to classify, count, compare and copy it, pairing a lead byte with
 * the byte after it so that a double-byte character is one unit. CompareTextSigned is the
 * exception and looks at single bytes. No state is kept between calls, and a null source text is
 * accepted throughout.
 */
#include "model/sjis_strings.h"

#include <cstring>

using namespace ov::core;

namespace ov::model {

int IsSjisAt(const char* text, size_t n)
{
    if (!text)
        return 0;
    int state = 0;
    for (size_t i = 0;; ++i) {
        const uint8_t b = uint8_t(text[i]);
        if (b == 0)
            return 0; // the text ended at or before byte n
        // A byte after a lead is judged only as a trail, even if it could be a lead itself. For
        // 0x82 0xA0 'A' the states are 1, 2, 0.
        if (state != 1 && IsSjisLeadByte(b))
            state = 1;
        else if (state == 1 && IsSjisTrailByte(b))
            state = 2;
        else
            state = 0;
        if (i == n)
            return state;
    }
}

int CountTextChars(const char* text)
{
    if (!text)
        return 0;
    int count = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        if (IsSjisLeadByte(p[0]) && IsSjisTrailByte(p[1]))
            p += 2;
        else
            p += 1;
        ++count;
    }
    return count;
}

int CountCharsPlusOne(const char* text)
{
    if (!text)
        return 1;
    int count = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        // Any nonzero byte completes a pair here, while CountTextChars also wants a valid trail
        // byte, so counts can differ on malformed text.
        p += (IsSjisLeadByte(p[0]) && p[1]) ? 2 : 1;
        ++count;
    }
    return count + 1;
}

namespace {
// Next character code of a text: a double-byte character as lead << 8 | trail.
unsigned NextChar(const uint8_t*& p)
{
    if (IsSjisLeadByte(p[0]) && p[1]) {
        unsigned c = (unsigned(p[0]) << 8) | p[1];
        p += 2;
        return c;
    }
    // The pointer stays on the terminator, so further calls keep returning 0.
    return *p ? *p++ : 0;
}
} // namespace

int StrCompareN(const char* a, const char* b, int n)
{
    if (!a || !b)
        return -1;
    const uint8_t* pa = reinterpret_cast<const uint8_t*>(a);
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(b);
    for (int i = 0; n < 0 || i < n; ++i) {
        unsigned ca = NextChar(pa);
        unsigned cb = NextChar(pb);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

int CompareTextSigned(const char* a, const char* b)
{
    size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
    size_t n = la < lb ? la : lb;
    for (size_t i = 0; i < n; ++i) {
        // Bytes from 0x80 up turn negative and sort before ASCII: 0x82 becomes -126, below 'A' at
        // 65.
        int8_t x = int8_t(a[i]), y = int8_t(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

size_t CopySjisTruncated(char* dst, size_t cap, const char* src)
{
    if (cap == 0)
        return 0;
    size_t i = 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src ? src : "");
    while (s[i]) {
        size_t step = (IsSjisLeadByte(s[i]) && s[i + 1]) ? 2 : 1;
        // One byte stays reserved for the terminator: with cap 4, a second double-byte character
        // would need 4 bytes against 3, so only 2 are copied.
        if (i + step > cap - 1)
            break;
        std::memcpy(dst + i, s + i, step);
        i += step;
    }
    dst[i] = 0;
    return i;
}

} // namespace ov::model
