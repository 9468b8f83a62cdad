// LZ decoder and encoder for pack entries (stream format in lz.h).
//
// The decoder is bounded on both sides: every read is checked against the
// input and every write against the output's capacity. Groups with enough
// input left for all their items skip the per-item input checks, and matches
// with room to spare behind them copy in 16- or 8-byte chunks, letting the
// last chunk run a little past the match into space the stream fills later.
#include "engine/core/lz.h"
#include "host/base/le_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ov::core {

namespace {

constexpr uint32_t END_TOKEN = 0xFFFF;
constexpr size_t CHUNK_SLACK = 16; // bytes a chunked copy may write past a match

inline void Copy16(uint8_t* d, const uint8_t* s)
{
    std::memcpy(d, s, 16);
}
inline void Copy8(uint8_t* d, const uint8_t* s)
{
    std::memcpy(d, s, 8);
}

enum class Step
{
    Next,
    End,
    Error,
};

struct DecodeState
{
    const uint8_t* ip;
    const uint8_t* iend;
    uint8_t* const dst;
    uint8_t* op;
    uint8_t* const oend;
    uint32_t shift;
    uint32_t mask;
};

inline Step CopyMatch(DecodeState& s, uint32_t token)
{
    if (token == END_TOKEN)
        return Step::End;
    const size_t dist = (s.mask + 1) - (token & s.mask);
    const size_t len = (token >> s.shift) + 2;
    if (dist > static_cast<size_t>(s.op - s.dst))
        return Step::Error; // reaches before the first output byte
    uint8_t* op = s.op;
    const uint8_t* m = op - dist;
    const size_t room = static_cast<size_t>(s.oend - op);
    if (room >= len + CHUNK_SLACK) {
        if (dist >= 16) {
            for (size_t i = 0; i < len; i += 16)
                Copy16(op + i, m + i);
        } else if (dist >= 8) {
            for (size_t i = 0; i < len; i += 8)
                Copy8(op + i, m + i);
        } else if (dist == 1) {
            std::memset(op, *m, len);
        } else {
            for (size_t i = 0; i < len; ++i)
                op[i] = m[i];
        }
    } else {
        if (len > room)
            return Step::Error; // would write past the output
        for (size_t i = 0; i < len; ++i)
            op[i] = m[i];
    }
    s.op = op + len;
    return Step::Next;
}

// One group of `count` items governed by `flags` (highest bit first).
// kChecked: the input may run out inside the group.
template <bool kChecked> inline Step DecodeGroup(DecodeState& s, uint32_t flags, int count)
{
    for (int bit = count - 1; bit >= 0;) {
        if ((flags >> bit) & 1) {
            if (!kChecked) {
                // A run of literals: copy 8 bytes at once when both sides
                // have room, then step over the run only.
                const uint32_t zeros = ~flags & ((2u << bit) - 1);
                const int run = zeros ? bit - (31 - std::countl_zero(zeros)) : bit + 1;
                if (s.oend - s.op >= 8 && s.iend - s.ip >= 8) {
                    std::memcpy(s.op, s.ip, 8);
                } else {
                    if (s.oend - s.op < run)
                        return Step::Error;
                    std::memcpy(s.op, s.ip, static_cast<size_t>(run));
                }
                s.op += run;
                s.ip += run;
                bit -= run;
                continue;
            }
            if (s.ip >= s.iend || s.op >= s.oend)
                return Step::Error;
            *s.op++ = *s.ip++;
        } else {
            if (kChecked && s.iend - s.ip < 2)
                return Step::Error;
            const uint32_t token = ov::LoadU16(s.ip);
            s.ip += 2;
            const Step step = CopyMatch(s, token);
            if (step != Step::Next)
                return step;
        }
        --bit;
    }
    return Step::Next;
}

} // namespace

int32_t LzDecode(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstCapacity)
{
    if (!src || srcSize == 0)
        return LZ_ERROR;
    const uint32_t code = src[0] >> 6;
    if (code == 3)
        return LZ_ERROR;
    if (!dst)
        dstCapacity = 0;
    dstCapacity = std::min<size_t>(dstCapacity, 0x7FFFFFFF); // the count must fit the result
    DecodeState s{src + 1, src + srcSize, dst, dst, dst + dstCapacity, 10 + code, (1024u << code) - 1};

    uint32_t flags = src[0] & 0x3F;
    int count = 6;
    for (;;) {
        const bool roomy = s.iend - s.ip >= 2 * count;
        const Step step = roomy ? DecodeGroup<false>(s, flags, count) : DecodeGroup<true>(s, flags, count);
        if (step == Step::End)
            return static_cast<int32_t>(s.op - s.dst);
        if (step == Step::Error)
            return LZ_ERROR;
        if (s.ip >= s.iend)
            return LZ_ERROR; // no end token
        flags = *s.ip++;
        count = 8;
    }
}

namespace {

constexpr uint32_t HASH_BITS_MAX = 15;
constexpr uint32_t HASH_BITS_MIN = 8;
constexpr int MAX_CHAIN = 48;
constexpr size_t MIN_MATCH = 3; // a 2-byte match saves one flag bit only

// Small inputs get a small table: clearing it dominates short encodes.
uint32_t HashBitsFor(size_t size)
{
    uint32_t bits = HASH_BITS_MIN;
    while (bits < HASH_BITS_MAX && (size_t{1} << bits) < size)
        ++bits;
    return bits;
}

class Encoder
{
public:
    Encoder(const uint8_t* data, size_t size, uint32_t code)
        : m_data(data), m_size(size), m_shift(10 + code), m_window(1024u << code),
          m_maxLen((65536u >> m_shift) + 1), m_hashShift(32 - HashBitsFor(size)),
          m_head(size_t{1} << HashBitsFor(size), -1), m_prev(m_window, -1)
    {
        m_out.reserve(size + size / 8 + 8);
        m_out.push_back(static_cast<uint8_t>(code << 6));
        m_flagPos = 0;
        m_bitsLeft = 6;
    }

    std::vector<uint8_t> Run()
    {
        size_t i = 0;
        size_t dist = 0;
        size_t len = Longest(i, dist);
        while (i < m_size) {
            if (len >= MIN_MATCH) {
                // Lazy step: a longer match one byte later is worth a literal.
                size_t dist2 = 0;
                Insert(i);
                const size_t len2 = (len < m_maxLen) ? Longest(i + 1, dist2) : 0;
                if (len2 > len) {
                    Literal(m_data[i]);
                    ++i;
                    len = len2;
                    dist = dist2;
                    continue;
                }
                Match(dist, len);
                for (size_t k = 1; k < len; ++k)
                    Insert(i + k);
                i += len;
            } else {
                Insert(i);
                Literal(m_data[i]);
                ++i;
            }
            len = (i < m_size) ? Longest(i, dist) : 0;
        }
        Token(0xFFFF);
        return std::move(m_out);
    }

private:
    uint32_t Hash3(const uint8_t* p) const
    {
        const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                           static_cast<uint32_t>(p[2]) << 16;
        return (v * 2654435761u) >> m_hashShift;
    }

    void Insert(size_t i)
    {
        if (i + MIN_MATCH > m_size || static_cast<int64_t>(i) <= m_lastInserted)
            return;
        const uint32_t h = Hash3(m_data + i);
        m_prev[i & (m_window - 1)] = m_head[h];
        m_head[h] = static_cast<int32_t>(i);
        m_lastInserted = static_cast<int64_t>(i);
    }

    // Longest earlier match at i within the window; 0 when under MIN_MATCH.
    size_t Longest(size_t i, size_t& bestDist) const
    {
        if (i + MIN_MATCH > m_size)
            return 0;
        const size_t limit = std::min<size_t>(m_maxLen, m_size - i);
        const uint8_t* cur = m_data + i;
        size_t best = 0;
        int32_t cand = m_head[Hash3(cur)];
        for (int depth = 0; cand >= 0 && depth < MAX_CHAIN; ++depth) {
            const size_t c = static_cast<size_t>(cand);
            if (c >= i || i - c > m_window)
                break;
            const uint8_t* m = m_data + c;
            if (m[best] == cur[best] && m[0] == cur[0]) {
                size_t n = 0;
                while (n < limit && m[n] == cur[n])
                    ++n;
                size_t d = i - c;
                // Distance 1 at the longest length would spell the end token.
                if (d == 1 && n == m_maxLen)
                    --n;
                if (n > best) {
                    best = n;
                    bestDist = d;
                    if (n >= limit)
                        break;
                }
            }
            cand = m_prev[c & (m_window - 1)];
        }
        return best >= MIN_MATCH ? best : 0;
    }

    void NextBit()
    {
        if (m_bitsLeft == 0) {
            m_flagPos = m_out.size();
            m_out.push_back(0);
            m_bitsLeft = 8;
        }
        --m_bitsLeft;
    }
    void Literal(uint8_t b)
    {
        NextBit();
        m_out[m_flagPos] |= static_cast<uint8_t>(1u << m_bitsLeft);
        m_out.push_back(b);
    }
    void Token(uint32_t t)
    {
        NextBit();
        m_out.push_back(static_cast<uint8_t>(t));
        m_out.push_back(static_cast<uint8_t>(t >> 8));
    }
    void Match(size_t dist, size_t len)
    {
        const uint32_t offset = static_cast<uint32_t>(m_window - dist);
        Token(static_cast<uint32_t>(len - 2) << m_shift | offset);
    }

    const uint8_t* m_data;
    size_t m_size;
    uint32_t m_shift;
    uint32_t m_window;
    size_t m_maxLen;
    uint32_t m_hashShift;
    std::vector<int32_t> m_head;
    std::vector<int32_t> m_prev;
    std::vector<uint8_t> m_out;
    size_t m_flagPos;
    int m_bitsLeft;
    int64_t m_lastInserted = -1;
};

} // namespace

std::vector<uint8_t> LzEncode(const uint8_t* data, size_t size, LzWindow window)
{
    if (window != LzWindow::Best)
        return Encoder(data, size, static_cast<uint32_t>(window)).Run();
    std::vector<uint8_t> best;
    for (uint32_t code = 0; code < 3; ++code) {
        std::vector<uint8_t> s = Encoder(data, size, code).Run();
        if (best.empty() || s.size() < best.size())
            best = std::move(s);
    }
    return best;
}

} // namespace ov::core
