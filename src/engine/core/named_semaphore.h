// NamedSemaphore: the program's ordinary lock, a binary semaphore with a
// label. Not recursive (a second Lock by the holder blocks for ever) and
// without an owner (any thread may Unlock). The label only names the lock:
// two instances with equal labels are two locks.
//
// A static instance works before its constructor has run and after its
// destructor: its valid flag is then false and Lock and Unlock do nothing.
// The same holds when the semaphore could not be created.
#pragma once

#include <atomic>

#include "host/win32_types.h"

namespace ov::core {

class NamedSemaphore
{
public:
    explicit NamedSemaphore(const char* label);
    ~NamedSemaphore();
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    void Lock();
    // Unlocking a free lock has no effect.
    void Unlock();

    bool IsValid() const { return m_valid.load(std::memory_order_acquire); }
    const char* Label() const { return m_label; }

private:
    // Zero storage reads as "not valid": statics are usable before
    // construction.
    std::atomic<bool> m_valid;
    HANDLE m_handle;
    const char* m_label;
};

// Holds a NamedSemaphore for one scope.
class NamedSemaphoreGuard
{
public:
    explicit NamedSemaphoreGuard(NamedSemaphore& s) : m_s(s) { m_s.Lock(); }
    ~NamedSemaphoreGuard() { m_s.Unlock(); }
    NamedSemaphoreGuard(const NamedSemaphoreGuard&) = delete;
    NamedSemaphoreGuard& operator=(const NamedSemaphoreGuard&) = delete;

private:
    NamedSemaphore& m_s;
};

} // namespace ov::core
