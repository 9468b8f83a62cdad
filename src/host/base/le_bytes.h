// Little-endian (and the odd big-endian) loads and stores of fixed-width
// numbers. Every file, save block and exchange record with a fixed byte layout
// goes through these, so its byte order never depends on the machine.
//
// These are the plain forms: the caller has already checked that the bytes
// are there. Readers of outside data check first with ov::core::ByteSpan
// (engine/core/byte_io.h). They live in the host layer because the host's own
// image codecs need them and the host depends on nothing above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ov {

namespace detail {
// The unsigned integer of an integer's or an enum's width.
template <class T, bool = std::is_enum_v<T>> struct LeBits
{
    using type = std::make_unsigned_t<T>;
};
template <class T> struct LeBits<T, true>
{
    using type = std::make_unsigned_t<std::underlying_type_t<T>>;
};
} // namespace detail

// Any integer or enum of 1, 2, 4 or 8 bytes, least significant byte first.
template <class T> T LoadLE(const uint8_t* p)
{
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
    using U = typename detail::LeBits<T>::type;
    U v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = U(v | U(U(p[i]) << (8 * i)));
    return T(v);
}
template <class T> void StoreLE(uint8_t* p, T value)
{
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
    using U = typename detail::LeBits<T>::type;
    const U v = U(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        p[i] = uint8_t(v >> (8 * i));
}

inline uint16_t LoadU16(const uint8_t* p)
{
    return LoadLE<uint16_t>(p);
}
inline uint32_t LoadU32(const uint8_t* p)
{
    return LoadLE<uint32_t>(p);
}
inline int16_t LoadI16(const uint8_t* p)
{
    return LoadLE<int16_t>(p);
}
inline int32_t LoadI32(const uint8_t* p)
{
    return LoadLE<int32_t>(p);
}
inline void StoreU16(uint8_t* p, uint16_t v)
{
    StoreLE(p, v);
}
inline void StoreU32(uint8_t* p, uint32_t v)
{
    StoreLE(p, v);
}
inline void StoreI32(uint8_t* p, int32_t v)
{
    StoreLE(p, v);
}

// IEEE single precision stored as its 32-bit pattern.
inline float LoadF32(const uint8_t* p)
{
    const uint32_t bits = LoadU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline void StoreF32(uint8_t* p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    StoreU32(p, bits);
}

// Big-endian: only the PNG chunk headers use it.
inline uint32_t LoadU32BE(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace ov
