// PtrArray: a growable array of pointers (storage, count, growth step,
// capacity). A new array holds room for one growth step (8 unless told) and
// grows by it; growth zero-fills the added room. It never owns what it
// points to.
#pragma once

#include <cstdint>

namespace ov::core {

class PtrArray
{
public:
    static constexpr int32_t kDefaultGrowBy = 8;

    // Room for one growth step, none in use; a step of 0 or less means 8.
    explicit PtrArray(int32_t growBy = kDefaultGrowBy);
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // New storage for n elements holding the old ones, the room from the old
    // capacity up to n zero-filled; neither the count nor the capacity
    // changes. 0 (nothing changed) when it cannot be had or n is below the
    // capacity.
    int Reserve(int32_t n);
    // Room for one more growth step: 1, or 0 when the storage cannot grow.
    int Grow();
    // Returns 1, or 0 when growing fails. n below 0 changes nothing; n below
    // the count drops the tail (the pointers are not freed); n above it
    // reserves room for n plus the growth step and fills the new slots with null.
    int SetSize(int32_t n);
    // Removes slot `index`; later slots move down.
    void RemoveAt(int32_t index);

    // Appends one pointer, growing by the growth step; 0 (nothing added)
    // when growing fails.
    int Add(void* p);
    // Room for n: when n is at least the capacity, the capacity becomes n
    // plus the growth step. 0 when growing fails.
    int EnsureCapacity(int32_t n);
    // Empties the array; the storage stays.
    void Clear() { m_count = 0; }
    // Releases the storage: no elements, no room, the growth step back to 8.
    void Free();
    // Frees this array, takes the other's growth step and appends all of its
    // pointers. Nothing for the array itself.
    int Assign(const PtrArray& other);
    // Appends all of the other's pointers; nothing for the array itself.
    int AppendAll(const PtrArray& other);
    // Inserts the pointers [first, last) before slot `position` (0..count).
    // 0, nothing changed, when there is no storage, the position is outside,
    // the range is empty or the capacity is below count + n.
    int InsertRange(int32_t position, void* const* first, void* const* last);

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetGrowBy() const { return m_growBy; }
    void* GetAt(int32_t index) const { return m_data[index]; }
    void SetAt(int32_t index, void* p) { m_data[index] = p; }
    // The storage beyond the count (tests of the zero fill).
    void* const* Data() const { return m_data; }

private:
    void** m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_growBy;
    int32_t m_capacity = 0;
};

} // namespace ov::core
