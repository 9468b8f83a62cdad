// PtrArray (see ptr_array.h).
#include "engine/core/ptr_array.h"

#include <cstring>
#include <new>

PtrArray::~PtrArray()
{
    delete[] m_data;
}

int PtrArray::EnsureCapacity(int32_t n)
{
    if (n < m_capacity)
        return 1;
    const int64_t want = int64_t{n} + m_growBy;
    if (want > 0x3FFFFFFF)
        return 0;
    void** grown = new (std::nothrow) void*[want];
    if (!grown)
        return 0;
    if (m_count > 0)
        std::memcpy(grown, m_data, sizeof(void*) * m_count);
    delete[] m_data;
    m_data = grown;
    m_capacity = static_cast<int32_t>(want);
    return 1;
}

int PtrArray::SetSize(int32_t n)
{
    if (n < 0)
        return 1;
    if (n > m_capacity && !EnsureCapacity(n))
        return 0;
    for (int32_t i = m_count; i < n; ++i)
        m_data[i] = nullptr;
    m_count = n;
    return 1;
}

void PtrArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= m_count)
        return;
    std::memmove(m_data + index, m_data + index + 1, sizeof(void*) * (m_count - index - 1));
    --m_count;
}

int PtrArray::Add(void* p)
{
    if (m_count >= m_capacity && !EnsureCapacity(m_count))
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
}

int PtrArray::Assign(const PtrArray& other)
{
    if (&other == this)
        return 1;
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
    std::memmove(m_data + position + n, m_data + position, sizeof(void*) * size_t(m_count - position));
    std::memcpy(m_data + position, first, sizeof(void*) * size_t(n));
    m_count += static_cast<int32_t>(n);
    return 1;
}
