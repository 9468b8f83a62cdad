/*
 * Wraps kernel events, one shared lock and sleeping behind the port's own call names. Events are
 * real handles that the caller creates, sets, waits on and closes, while both critical section
 * calls work on the single g_semCriticalSection whatever object is passed. The mutex and
 * thread-exit calls are empty, so they give no exclusion and p_exit_thread returns to its caller.
 */
#include "system/p_sync.h"

#include "host/kernel/kernel.h"
#include "system/static_init.h"

#include <cstdint>
#include <cstdio>

using namespace ov::core;

namespace ov::system {

namespace {

// The system's error text, shown as the kernel cannot format one.
void ShowLastError()
{
    char text[64];
    std::snprintf(text, sizeof text, "System error %u", static_cast<unsigned>(GetLastError()));
    MessageBoxA(nullptr, text, nullptr, MB_OK);
}

} // namespace

void p_sleep(UINT milliseconds)
{
    // The console call took microseconds: the same 32-bit arithmetic.
    const uint32_t ms = static_cast<uint32_t>(milliseconds * 1000u) / 1000u;
    // The product wraps at 32 bits, so 4294968 ms becomes 704 / 1000 and sleeps 0 ms.
    Sleep(ms);
}

HANDLE p_create_event(void*, int, int, const char*)
{
    NamedSemaphoreGuard hold(g_semWinEvent);
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

int p_set_event(HANDLE event)
{
    if (!SetEvent(event))
        ShowLastError();
    return 0;
}

int p_reset_event(HANDLE event)
{
    ResetEvent(event);
    return 0;
}

int p_wait_event(HANDLE event, int milliseconds)
{
    // Any negative limit, not just -1, waits without end.
    const DWORD limit = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    const DWORD r = WaitForSingleObject(event, limit);
    if (r == WAIT_TIMEOUT)
        return static_cast<int>(WAIT_TIMEOUT);
    // A failed wait shows the error and then returns 0, as a signalled one does; only a time-out
    // gives another value.
    if (r == WAIT_FAILED)
        ShowLastError();
    return 0;
}

int p_close_event(HANDLE event)
{
    CloseHandle(event);
    return 0;
}

int p_close_handle(HANDLE)
{
    return 0;
}

void p_enter_critical_section(void*)
{
    g_semCriticalSection.Lock();
}

void p_leave_critical_section(void*)
{
    g_semCriticalSection.Unlock();
}

void p_init_critical_section(void*) {}
HANDLE p_create_mutex(void*, int, const char*)
{
    return nullptr;
}
void p_exit_thread(DWORD) {}

int p_mutex_create(void*)
{
    return 0;
}
int p_mutex_delete(void*)
{
    return 0;
}
int p_mutex_lock(void*)
{
    return 0;
}
int p_mutex_unlock(void*)
{
    return 0;
}

}  // namespace ov::system
