// NamedSemaphore over a process-local kernel semaphore (count 1, maximum 1).
#include "engine/core/named_semaphore.h"

#include "host/kernel/kernel.h"

namespace ov::core {

NamedSemaphore::NamedSemaphore(const char* label)
{
    m_label = label;
    m_handle = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    m_valid.store(m_handle != nullptr, std::memory_order_release);
}

NamedSemaphore::~NamedSemaphore()
{
    // Clear the flag first: closing may free memory, and the allocator's own
    // lock must then act as absent rather than wait on a closing handle.
    if (m_valid.exchange(false, std::memory_order_acq_rel))
        CloseHandle(m_handle);
}

void NamedSemaphore::Lock()
{
    if (IsValid())
        WaitForSingleObject(m_handle, INFINITE);
}

void NamedSemaphore::Unlock()
{
    // Beyond the maximum count the release is refused: unlocking a free lock
    // changes nothing.
    if (IsValid())
        ReleaseSemaphore(m_handle, 1, nullptr);
}

} // namespace ov::core
