// Name digests and flag words embedded by the 3D classes. A CVHash is the
// 16-byte MD5 digest of a name, kept in digest byte order (word 0 = digest
// bytes 0-3 read little-endian); nodes, bones and actor nodes find each other
// by comparing digests. A CVFlag is a word of independent bits whose meaning
// the owning class gives.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::gfx {

// MD5 of the bytes into out[16]; out is cleared first. 1 on success.
int ComputeStringDigest(const char* text, uint8_t out[16], int algorithm = 0);
int ComputeDataDigest(const void* data, size_t length, uint8_t out[16], int algorithm = 0);

class CVHash
{
public:
    CVHash() = default;
    virtual ~CVHash() = default;
    CVHash(const CVHash& other) { Assign(other); }
    CVHash& operator=(const CVHash& other) { return Assign(other); }

    void SetFromString(const char* text);
    CVHash& operator=(const char* text)
    {
        SetFromString(text);
        return *this;
    }
    void SetFromData(const void* data, size_t length);
    CVHash& Assign(const CVHash& other);
    int Equals(const CVHash& other) const;
    int NotEquals(const CVHash& other) const { return Equals(other) ? 0 : 1; }

    // The 16 digest bytes as stored in files.
    void GetBytes(uint8_t out[16]) const;
    void SetBytes(const uint8_t in[16]);
    uint32_t GetWord(int i) const { return m_words[i & 3]; }

private:
    uint32_t m_words[4] = {0, 0, 0, 0};
};

class CVFlag
{
public:
    CVFlag() = default;
    explicit CVFlag(uint32_t bits) : m_bits(bits) {}
    virtual ~CVFlag() = default;
    CVFlag(const CVFlag& other) : m_bits(other.m_bits) {}
    CVFlag& operator=(const CVFlag& other)
    {
        m_bits = other.m_bits;
        return *this;
    }

    CVFlag& SetBit(int n, int on)
    {
        uint32_t mask = 1u << (n & 31);
        m_bits = on ? (m_bits | mask) : (m_bits & ~mask);
        return *this;
    }
    int GetBit(int n) const { return (m_bits >> (n & 31)) & 1u; }
    void Clear() { m_bits = 0; }
    uint32_t GetWord() const { return m_bits; }
    void SetWord(uint32_t bits) { m_bits = bits; }

private:
    uint32_t m_bits = 0;
};

}  // namespace ov::gfx
