// PtrArray (see ptr_array.h).
#include "engine/core/ptr_array.h"

#include <cstring>
#include <new>

PtrArray::~PtrArray()
{
    delete[] m_data;
}

int PtrArray::SetSize(int32_t n)
{
    if (n < 0)
        return 1;
    if (n > m_capacity) {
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
    }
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
