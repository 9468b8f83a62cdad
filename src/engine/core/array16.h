// A growable array of 16-byte entries (the lists of table records the home
// pages build): it makes room for one growth step when constructed and grows
// by that step whenever it is full; Add reports 0 when growing fails and the
// array is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::core {

struct Array16Entry
{
    const void* record = nullptr;
    uint8_t spare[16 - sizeof(void*)] = {};
};
static_assert(sizeof(Array16Entry) == 16, "entries are 16 bytes");

class Array16
{
public:
    static constexpr int kGrowthStep = 8;

    Array16();
    ~Array16();
    Array16(const Array16&) = delete;
    Array16& operator=(const Array16&) = delete;

    // Appends an entry; 0 when there was no room and growing failed.
    int Add(const Array16Entry& entry);
    int Add(const void* record)
    {
        Array16Entry e;
        e.record = record;
        return Add(e);
    }
    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    // Entry i; null outside 0..count-1.
    const Array16Entry* At(int i) const { return i >= 0 && i < count_ ? &data_[i] : nullptr; }
    // Count 0 and the storage released.
    void Free();

private:
    bool Grow();

    Array16Entry* data_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

} // namespace ov::core
