// PtrArray: a growable array of pointers (storage, count, growth step,
// capacity). A new array holds room for 8 and grows by 8; growth zero-fills
// the added room. It never owns what it points to.
#pragma once

#include <cstdint>

class PtrArray
{
public:
    static constexpr int32_t GROW_STEP = 8;

    // Room for GROW_STEP elements, none in use.
    PtrArray();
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
    // Appends the pointer, growing when full: 1, or 0 (nothing added) when
    // the storage cannot grow.
    int Add(void* p);
    // Releases the storage: no elements, no room, the growth step back to 8.
    void Free();
    // Removes slot `index`; later slots move down.
    void RemoveAt(int32_t index);

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    void* GetAt(int32_t index) const { return m_data[index]; }
    void SetAt(int32_t index, void* p) { m_data[index] = p; }
    // The storage beyond the count (tests of the zero fill).
    void* const* Data() const { return m_data; }

private:
    void** m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_growBy = GROW_STEP;
    int32_t m_capacity = 0;
};
