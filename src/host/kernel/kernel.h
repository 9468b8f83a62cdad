// Kernel services in the Windows shape the game calls: semaphores, events,
// mutexes, waits, sleeping, clocks, thread ids, the module path, folders,
// debugger output and the message box.
//
// Handles are slots of a process-wide table, so a stale or foreign handle is
// refused (FALSE / WAIT_FAILED with GetLastError set) instead of followed.
// None of these calls allocates while it holds the table's lock, so they may
// be used by the block allocator's own lock.
#pragma once

#include "host/win32_types.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using MMRESULT = UINT;

struct TIMECAPS
{
    UINT wPeriodMin;
    UINT wPeriodMax;
};

// Error codes reported through GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
constexpr DWORD ERROR_NOT_OWNER = 288;

constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Message box styles and answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Semaphores. A wait takes one count; a release beyond the maximum fails
// with ERROR_TOO_MANY_POSTS and changes nothing. Names are ignored: every
// semaphore is private to the process.
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Events: auto-reset (a wait consumes the signal and releases one waiter) or
// manual-reset (stays signalled until ResetEvent). Names are ignored.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Mutexes: recursive, owned by the thread that waited on them. A named mutex
// also exists across processes (a locked file in the runtime folder): when
// another handle of that name is open, in this process or another, the
// call still returns a handle and GetLastError answers ERROR_ALREADY_EXISTS.
// That is the single-instance check of the program.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Waits on a semaphore, event or mutex: WAIT_OBJECT_0 (0) when signalled,
// WAIT_TIMEOUT (258) when the time ran out, WAIT_FAILED for a bad handle.
// INFINITE waits without limit.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Closes any handle of this layer. Waiters already inside a wait keep the
// object alive until they return.
BOOL CloseHandle(HANDLE handle);

// Last error of the calling thread.
DWORD GetLastError();
void SetLastError(DWORD error);

// Sleeping. Sleep(0) and SleepEx(0, ...) yield the processor.
void Sleep(DWORD milliseconds);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Clocks: milliseconds since an arbitrary start, wrapping at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

// The system's id of the calling thread (never 0).
DWORD GetCurrentThreadId();

// The running program's path (from /proc/self/exe). Returns the characters
// written without the terminator; when the buffer is too small the path is
// cut, terminated, `size` is returned and the error is
// ERROR_INSUFFICIENT_BUFFER. The module argument is ignored.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// Creates one folder ('\' is taken as '/'). FALSE with ERROR_ALREADY_EXISTS
// when it exists, ERROR_PATH_NOT_FOUND when its parent is missing.
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);

// Debugger output: written to stderr as it stands.
void OutputDebugStringA(LPCSTR text);

// Message box. Without a hook it prints caption and text to stderr and
// answers with the style's default button (the first, IDOK, IDYES, IDABORT
// or IDRETRY, unless MB_DEFBUTTON2/3 picks another), which is what a headless
// run needs. The program shell installs a hook that shows
// a real dialog; passing null removes it.
using MessageBoxHook = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);

namespace ov::host {
// For tests: while set, creating a semaphore, event or mutex fails (null
// handle, ERROR_NOT_ENOUGH_MEMORY), as when the system runs out of handles.
void HostKernelFailCreation(bool fail);
}  // namespace ov::host
