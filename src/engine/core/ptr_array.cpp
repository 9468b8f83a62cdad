// PtrArray (see ptr_array.h).
#include "engine/core/ptr_array.h"

#include <cstring>
#include <new>

namespace ov::core {

namespace {

// Growth is computed in 64 bits and tested against this limit. Two counts within it add up to at
// most 0x7FFFFFFE, which still fits int32_t.
constexpr int64_t PTR_ARRAY_LIMIT = 0x3FFFFFFF;

} // namespace

// If this first allocation fails, the array is left with capacity 0 and a later Add tries to grow
// again.
PtrArray::PtrArray(int32_t growBy) : m_growBy(growBy > 0 ? growBy : kDefaultGrowBy)
{
    Grow();
}

PtrArray::~PtrArray()
{
    Free();
}

int PtrArray::Reserve(int32_t n)
{
    // Less room than the capacity would leave the capacity past the storage.
    if (n < m_capacity || n > PTR_ARRAY_LIMIT)
        return 0;
    void** storage = new (std::nothrow) void*[size_t(n > 0 ? n : 1)];
    if (!storage)
        return 0;
    // The whole old capacity is copied, not just the count, so slots beyond the count keep their
    // contents too. Callers raise m_capacity themselves after success.
    const int32_t kept = m_capacity;
    if (kept > 0)
        std::memcpy(storage, m_data, sizeof(void*) * size_t(kept));
    for (int32_t i = kept; i < n; ++i)
        storage[i] = nullptr;
    delete[] m_data;
    m_data = storage;
    return 1;
}

int PtrArray::Grow()
{
    if (int64_t{m_capacity} + m_growBy > PTR_ARRAY_LIMIT || !Reserve(m_capacity + m_growBy))
        return 0;
    m_capacity += m_growBy;
    return 1;
}

int PtrArray::EnsureCapacity(int32_t n)
{
    if (n < m_capacity)
        return 1;
    // The step comes on top of n: with step 8, asking a capacity of 8 for 8 gives 16.
    const int64_t want = int64_t{n} + m_growBy;
    if (want > PTR_ARRAY_LIMIT || !Reserve(static_cast<int32_t>(want)))
        return 0;
    m_capacity = static_cast<int32_t>(want);
    return 1;
}

int PtrArray::SetSize(int32_t n)
{
    if (n < 0)
        return 1;
    if (n > m_capacity && !EnsureCapacity(n))
        return 0;
    // Slots past the count can still hold pointers dropped by RemoveAt or a shorter SetSize, so
    // they are cleared before they come into use.
    for (int32_t i = m_count; i < n; ++i)
        m_data[i] = nullptr;
    m_count = n;
    return 1;
}

void PtrArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= m_count)
        return;
    std::memmove(m_data + index, m_data + index + 1, sizeof(void*) * size_t(m_count - index - 1));
    --m_count;
}

int PtrArray::Add(void* p)
{
    if (m_count >= m_capacity && !Grow())
        return 0;
    m_data[m_count++] = p;
    return 1;
}

void PtrArray::Free()
{
    delete[] m_data;
    m_data = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_growBy = kDefaultGrowBy;
}

int PtrArray::Assign(const PtrArray& other)
{
    if (&other == this)
        return 1;
    // Frees before it copies, so a failed append leaves this array empty. The step is set
    // afterwards because Free resets it.
    Free();
    m_growBy = other.m_growBy > 0 ? other.m_growBy : kDefaultGrowBy;
    return AppendAll(other);
}

int PtrArray::AppendAll(const PtrArray& other)
{
    if (&other == this || other.m_count == 0)
        return 1;
    if (!EnsureCapacity(m_count + other.m_count))
        return 0;
    return InsertRange(m_count, other.m_data, other.m_data + other.m_count);
}

int PtrArray::InsertRange(int32_t position, void* const* first, void* const* last)
{
    const int64_t n = last - first;
    if (m_capacity == 0 || position < 0 || position > m_count || n <= 0 || m_capacity < m_count + n)
        return 0;
    // Opens the gap first: with count 5, position 2 and n 3, slots 2..4 move to 5..7, and the new
    // pointers fill 2..4. The source range must therefore lie outside this storage.
    std::memmove(m_data + position + n, m_data + position, sizeof(void*) * size_t(m_count - position));
    std::memcpy(m_data + position, first, sizeof(void*) * size_t(n));
    m_count += static_cast<int32_t>(n);
    return 1;
}

} // namespace ov::core
