// PtrArray: a growable array of pointers (data, count, growth step, capacity).
// It never owns what it points to.
#pragma once

#include <cstdint>

class PtrArray
{
public:
    explicit PtrArray(int32_t growBy = 16) : m_growBy(growBy > 0 ? growBy : 16) {}
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // Returns 1, or 0 when growing fails. n below 0 changes nothing; n below
    // the count drops the tail (the pointers are not freed); n above it
    // reserves room for n plus the growth step and fills the new slots with null.
    int SetSize(int32_t n);
    // Removes slot `index`; later slots move down.
    void RemoveAt(int32_t index);

    int32_t GetCount() const { return m_count; }
    void* GetAt(int32_t index) const { return m_data[index]; }
    void SetAt(int32_t index, void* p) { m_data[index] = p; }

private:
    void** m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_growBy;
    int32_t m_capacity = 0;
};
