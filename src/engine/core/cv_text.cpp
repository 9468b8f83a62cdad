#include "engine/core/cv_text.h"
#include "engine/core/sjis.h"

#include <cstring>

namespace ov::core {

namespace cvtext {

namespace {

// Copies at most room - 1 bytes of src to dst and terminates it, stepping over
// Shift-JIS pairs whole so a cut never leaves a lone lead byte.
size_t CopyBounded(char* dst, size_t room, const char* src)
{
    size_t n = 0;
    while (src[n] != '\0') {
        size_t step =
            (ov::core::IsSjisLeadByte(static_cast<unsigned char>(src[n])) && src[n + 1] != '\0') ? 2 : 1;
        if (n + step > room - 1) {
            break;
        }
        n += step;
    }
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return n;
}

} // namespace

size_t Copy(char* dst, size_t cap, const char* src)
{
    if (src == nullptr) {
        dst[0] = '\0';
        return 0;
    }
    return CopyBounded(dst, cap, src);
}

size_t Append(char* dst, size_t cap, const char* src)
{
    size_t len = std::strlen(dst);
    if (src == nullptr || len + 1 >= cap) {
        return len;
    }
    return len + CopyBounded(dst + len, cap - len, src);
}

} // namespace cvtext

} // namespace ov::core
