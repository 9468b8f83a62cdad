// Reading and writing fixed little-endian byte layouts.
//
// The plain loads and stores (LoadU32, StoreLE, ...) come from the host layer's
// le_bytes.h. On top of them:
// - ByteSpan: a bounded view of outside data; every read names its offset and
//   fails, instead of overrunning, when the bytes are not all there.
// - ByteReader: a cursor over a ByteSpan for formats read front to back.
// - LayoutReader / LayoutWriter: each stored record lists its fields once, as
//   (offset, field) pairs, in a function template that takes either of them,
//   so reading and writing cannot drift apart. Pointer fields of the old
//   layouts are listed with `pointer`: written as 0, ignored on reading.
// - AppendLE: builds byte images in a vector (writers, test builders).
#pragma once

#include "host/base/le_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ov::core {

class ByteSpan
{
public:
    ByteSpan() = default;
    ByteSpan(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteSpan(const std::vector<uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // True when the n bytes at offset are all there.
    bool has(size_t offset, size_t n) const { return offset <= size_ && n <= size_ - offset; }
    // The n bytes at offset, or null when they are not all there.
    const uint8_t* at(size_t offset, size_t n) const { return has(offset, n) ? data_ + offset : nullptr; }
    // The number at offset; false (out untouched) when it is not all there.
    template <class T> bool get(size_t offset, T& out) const
    {
        const uint8_t* p = at(offset, sizeof(T));
        if (!p)
            return false;
        out = LoadLE<T>(p);
        return true;
    }
    // The n bytes at offset as a span of their own; empty when not all there.
    ByteSpan sub(size_t offset, size_t n) const
    {
        return has(offset, n) ? ByteSpan(data_ + offset, n) : ByteSpan();
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Reads front to back. A read that would pass the end fails, leaves the
// position where it was and marks the reader failed, so a chain of reads can
// be checked once at the end.
class ByteReader
{
public:
    explicit ByteReader(ByteSpan span) : span_(span) {}
    ByteReader(const uint8_t* data, size_t size) : span_(data, size) {}
    template <class T> bool read(T& out)
    {
        if (!span_.get(pos_, out))
            return fail();
        pos_ += sizeof(T);
        return true;
    }
    // The next n bytes (null when they are not all there).
    const uint8_t* take(size_t n)
    {
        const uint8_t* p = span_.at(pos_, n);
        if (!p)
            return fail(), nullptr;
        pos_ += n;
        return p;
    }
    bool skip(size_t n) { return take(n) != nullptr || n == 0; }
    bool seek(size_t pos)
    {
        if (pos > span_.size())
            return fail();
        pos_ = pos;
        return true;
    }
    size_t pos() const { return pos_; }
    size_t left() const { return span_.size() - pos_; }
    bool ok() const { return ok_; }

private:
    bool fail()
    {
        ok_ = false;
        return false;
    }
    ByteSpan span_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Appends the number to a byte image, least significant byte first.
template <class T> void AppendLE(std::vector<uint8_t>& out, T value)
{
    uint8_t b[sizeof(T)];
    StoreLE(b, value);
    out.insert(out.end(), b, b + sizeof(T));
}

// Reads fields from a record's bytes. The caller has checked the record size.
struct LayoutReader
{
    const uint8_t* p;
    template <class T> void num(size_t off, T& v) { v = LoadLE<T>(p + off); }
    template <class T, size_t N> void num(size_t off, std::array<T, N>& a)
    {
        for (size_t i = 0; i < N; ++i)
            a[i] = LoadLE<T>(p + off + i * sizeof(T));
    }
    template <class T, size_t N> void bytes(size_t off, std::array<T, N>& a)
    {
        static_assert(sizeof(T) == 1);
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

} // namespace ov::core
