// MD5 name digests through nettle's plain MD5 context (no global state).
#include "engine/gfx/cv_hash.h"

#include <nettle/md5.h>

#include <cstring>

namespace ov::gfx {

// Turns names or raw bytes into MD5 digests and keeps them as four 32-bit words for copying and
// comparing. Text goes through the data routine, and both setters fill a local byte array that
// SetBytes packs into words. A refused input yields sixteen zero bytes, so a CVHash set from null
// text holds zeros instead of its earlier digest.
int ComputeDataDigest(const void* data, size_t length, uint8_t out[16], int /*algorithm*/)
{
    std::memset(out, 0, 16);
    if (!data && length != 0)
        return 0;
    md5_ctx ctx;
    md5_init(&ctx);
    if (length != 0)
        md5_update(&ctx, length, static_cast<const uint8_t*>(data));
    md5_digest(&ctx, MD5_DIGEST_SIZE, out);
    return 1;
}

int ComputeStringDigest(const char* text, uint8_t out[16], int algorithm)
{
    // Tested before strlen, which must not get null; an empty string passes and hashes zero bytes
    // with result 1.
    if (!text) {
        std::memset(out, 0, 16);
        return 0;
    }
    return ComputeDataDigest(text, std::strlen(text), out, algorithm);
}

void CVHash::SetFromString(const char* text)
{
    uint8_t d[16];
    ComputeStringDigest(text, d);
    SetBytes(d);
}

void CVHash::SetFromData(const void* data, size_t length)
{
    uint8_t d[16];
    ComputeDataDigest(data, length, d);
    SetBytes(d);
}

CVHash& CVHash::Assign(const CVHash& other)
{
    if (&other != this)
        std::memcpy(m_words, other.m_words, sizeof m_words);
    return *this;
}

int CVHash::Equals(const CVHash& other) const
{
    if (&other == this)
        return 1;
    return std::memcmp(m_words, other.m_words, sizeof m_words) == 0 ? 1 : 0;
}

void CVHash::GetBytes(uint8_t out[16]) const
{
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            out[w * 4 + b] = static_cast<uint8_t>(m_words[w] >> (8 * b));
}

void CVHash::SetBytes(const uint8_t in[16])
{
    // Shifts fix the layout on every host: bytes 1, 2, 3, 4 give the word 0x04030201.
    for (int w = 0; w < 4; ++w)
        m_words[w] = uint32_t(in[w * 4]) | uint32_t(in[w * 4 + 1]) << 8 | uint32_t(in[w * 4 + 2]) << 16 |
                     uint32_t(in[w * 4 + 3]) << 24;
}

}  // namespace ov::gfx
