// Threads, events, locks and sleeping as the console port calls them: events
// and the critical section forward to real kernel objects; the console's own
// mutex calls and the thread calls do nothing.
#pragma once

#include "host/win32_types.h"

namespace ov::system {

void p_sleep(UINT milliseconds);
// An unnamed auto-reset event, initially unsignalled, whatever is asked.
HANDLE p_create_event(void* attributes, int manualReset, int initialState, const char* name);
int p_set_event(HANDLE event);
int p_reset_event(HANDLE event);
// 0 when signalled (or waited without limit, -1), 258 on time-out.
int p_wait_event(HANDLE event, int milliseconds);
int p_close_event(HANDLE event);
// Does nothing; 0.
int p_close_handle(HANDLE handle);
// Every emulated critical section is the one "cs_mutex" lock (not
// recursive); the object passed is not used.
void p_enter_critical_section(void* criticalSection);
void p_leave_critical_section(void* criticalSection);
void p_init_critical_section(void* criticalSection);
// No mutex: returns null.
HANDLE p_create_mutex(void* attributes, int initialOwner, const char* name);
void p_exit_thread(DWORD exitCode);
// The console's mutex calls: nothing, 0 (the game locks through its named
// semaphores and PMutex).
int p_mutex_create(void* storage);
int p_mutex_delete(void* storage);
int p_mutex_lock(void* storage);
int p_mutex_unlock(void* storage);

}  // namespace ov::system
