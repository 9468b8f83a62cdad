// PtrArray (see ptr_array.h).
#include "engine/core/ptr_array.h"

#include <cstring>
#include <new>

namespace {

constexpr int64_t PTR_ARRAY_LIMIT = 0x3FFFFFFF;

} // namespace

PtrArray::PtrArray()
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

int PtrArray::Add(void* p)
{
    if (m_count == m_capacity && !Grow())
        return 0;
    m_data[m_count++] = p;
    return 1;
}

void PtrArray::Free()
{
    m_count = 0;
    delete[] m_data;
    m_data = nullptr;
    m_capacity = 0;
    m_growBy = GROW_STEP;
}

void PtrArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= m_count)
        return;
    std::memmove(m_data + index, m_data + index + 1, sizeof(void*) * size_t(m_count - index - 1));
    --m_count;
}
