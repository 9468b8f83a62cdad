// Little-endian byte layouts of the records that go into files and save blocks.
//
// Each stored record lists its fields once, as (offset, field) pairs, in a
// function template that takes either a LayoutReader or a LayoutWriter; the
// same listing thus serves reading and writing and cannot drift apart.
// Pointer fields of the old layouts are listed with `pointer`: written as 0,
// ignored on reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ov::model {

inline uint16_t LoadU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t LoadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void StoreU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

template <class T> T LoadLE(const uint8_t* p)
{
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= std::make_unsigned_t<T>(std::make_unsigned_t<T>(p[i]) << (8 * i));
    return T(v);
}
template <class T> void StoreLE(uint8_t* p, T value)
{
    static_assert(std::is_integral_v<T>);
    auto v = std::make_unsigned_t<T>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Reads fields from a record's bytes. The caller guarantees the record size.
struct LayoutReader
{
    const uint8_t* p;
    template <class T> void num(size_t off, T& v) { v = LoadLE<T>(p + off); }
    template <class T, size_t N> void num(size_t off, std::array<T, N>& a)
    {
        for (size_t i = 0; i < N; ++i)
            a[i] = LoadLE<T>(p + off + i * sizeof(T));
    }
    template <size_t N> void bytes(size_t off, std::array<uint8_t, N>& a)
    {
        std::memcpy(a.data(), p + off, N);
    }
    template <size_t N> void bytes(size_t off, std::array<char, N>& a) { std::memcpy(a.data(), p + off, N); }
    template <size_t N> void bytes(size_t off, std::array<int8_t, N>& a)
    {
        std::memcpy(a.data(), p + off, N);
    }
    void pointer(size_t) {}
};

// Writes fields into a record's bytes; pointers are written as 0.
struct LayoutWriter
{
    uint8_t* p;
    template <class T> void num(size_t off, const T& v) { StoreLE<T>(p + off, v); }
    template <class T, size_t N> void num(size_t off, const std::array<T, N>& a)
    {
        for (size_t i = 0; i < N; ++i)
            StoreLE<T>(p + off + i * sizeof(T), a[i]);
    }
    template <class A> void bytes(size_t off, const A& a) { std::memcpy(p + off, a.data(), a.size()); }
    void pointer(size_t off) { StoreU32(p + off, 0); }
};

// A cursor over a bounded byte buffer: reads past the end fail instead of overrunning.
class ByteSpan
{
public:
    ByteSpan(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // The n bytes at offset, or null when they are not all there.
    const uint8_t* at(size_t offset, size_t n) const
    {
        return (offset <= size_ && n <= size_ - offset) ? data_ + offset : nullptr;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace ov::model
