#include "harness/model/model_util.h"

#include "model/sjis_strings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::model {

namespace {
// The cursor's next n bytes, advancing it; null (and a dropped cursor) when they are not there.
uint8_t* Take(ByteCursor& c, size_t n)
{
    if (!c.p || n > c.left) {
        c.p = nullptr;
        c.left = 0;
        return nullptr;
    }
    uint8_t* at = c.p;
    c.p += n;
    c.left -= n;
    return at;
}
} // namespace

size_t WriteCursor(ByteCursor& c, const void* source, size_t n)
{
    if (uint8_t* at = Take(c, n))
        std::memcpy(at, source, n);
    return n;
}

size_t ReadCursor(void* target, ByteCursor& c, size_t n)
{
    if (uint8_t* at = Take(c, n))
        std::memcpy(target, at, n);
    return n;
}

std::string TrimTrailingBlanks(const char* text)
{
    if (!text)
        return {};
    // Walk by characters so that a trail byte is never mistaken for a blank.
    size_t keep = 0, i = 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    while (s[i]) {
        bool wide = IsSjisLeadByte(s[i]) && s[i + 1];
        bool blank = wide ? (s[i] == 0x81 && s[i + 1] == 0x40) : (s[i] == ' ');
        i += wide ? 2 : 1;
        if (!blank)
            keep = i;
    }
    return std::string(text, keep);
}

int FormatText256(char (&buffer)[256], int count, const char* format, ...)
{
    size_t cap = count < 0 ? 0 : size_t(count) + 1;
    if (cap > sizeof buffer)
        cap = sizeof buffer;
    if (cap == 0) {
        buffer[0] = 0;
        return 0;
    }
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, cap, format, args);
    va_end(args);
    return n;
}

int GetNibbleAt12(const uint8_t* record, int n)
{
    uint8_t b = record[12 + n / 2];
    return (n % 2 == 0) ? (b & 0xF) : (b >> 4);
}

} // namespace ov::model
