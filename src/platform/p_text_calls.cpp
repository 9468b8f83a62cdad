/*
 * Copies, fills, compares and classifies bytes without keeping any state, so the calls need no
 * set-up or order. The memory routines accept null pointers when count is 0, while the comparison
 * needs two terminated strings. The conversions write nothing, so a caller that reads the
 * destination afterwards must have filled it beforehand.
 */
#include "platform/p_text_calls.h"

#include "engine/core/sjis.h"

#include <cstring>

using namespace ov::core;

namespace ov::platform {

void p_memcpy(void* destination, const void* source, size_t count)
{
    if (count)
        std::memcpy(destination, source, count);
}

void p_mem_fill(void* destination, size_t count, int value)
{
    if (count)
        std::memset(destination, static_cast<unsigned char>(value), count);
}

void p_memmove(void* destination, const void* source, size_t count)
{
    if (count)
        std::memmove(destination, source, count);
}

int p_compare_text(const char* a, const char* b)
{
    const size_t la = std::strlen(a), lb = std::strlen(b);
    const size_t n = la < lb ? la : lb;
    for (size_t i = 0; i < n; ++i) {
        const signed char ca = static_cast<signed char>(a[i]);
        const signed char cb = static_cast<signed char>(b[i]);
        if (ca < cb)
            return -1;
        if (ca > cb)
            return 1;
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

int p_is_sjis_lead_byte(uint32_t code)
{
    // The range test comes before the cast, which would otherwise cut 0x181 down to 0x81 and
    // accept it.
    return code <= 0xFF && ov::core::IsSjisLeadByteStandardRows(static_cast<uint8_t>(code)) ? 1 : 0;
}

int p_is_dbcs_lead_byte(BYTE)
{
    return 0;
}

int p_text_convert(char*, int, const char*)
{
    return 0;
}
int p_text_convert3(char*, const char*, int)
{
    return 0;
}

}  // namespace ov::platform
