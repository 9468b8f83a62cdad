// Kernel objects over std::mutex and std::condition_variable, kept in a fixed
// table of handle slots. The table never allocates while its lock is held:
// objects are made before a slot is taken and dropped after it is given up,
// because allocation itself waits on a semaphore of this table.
#include "host/kernel/kernel.h"
#include "host/base/log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace ov::host {

namespace {

// Gives the game Windows-style handles, waits, clocks and small system services on Linux. A create
// call builds a shared object, and Insert puts it into a table slot and packs slot and generation
// into the handle. Later calls bring that handle back through Decode and Lookup, which yield a
// shared reference, and then work under the object's own mutex with the table lock already
// released. The reason for a refused handle or a failed create stays in this per-thread value, so
// one thread's failure does not overwrite another's.
thread_local DWORD t_lastError = 0;

enum class Kind
{
    Semaphore,
    Event,
    Mutex
};

// One struct serves all three kinds, so a wait can take any handle and branch on `kind`. It dies
// with its last reference, which may belong to a thread still inside a call rather than to the
// table.
struct KernelObject
{
    explicit KernelObject(Kind k) : kind(k) {}
    ~KernelObject()
    {
        if (lockFd >= 0) {
            // The holder removes its lock file while it still holds the lock;
            // whoever opened the old file meanwhile sees it gone (CreateMutexA).
            if (!lockPath.empty())
                unlink(lockPath.c_str());
            close(lockFd); // also drops the file lock of a named mutex
        }
    }
    // Fixed at construction, which is why LookupKind may read it without holding `m`.
    const Kind kind;
    // Guards count, owner and depth. The table lock covers only the slots, so a long wait on one
    // object does not hold up calls on other handles.
    std::mutex m;
    std::condition_variable cv;
    // Semaphore: count and maximum. Event: count 0/1 is the signal.
    LONG count = 0;
    LONG maximum = 1;
    bool manualReset = false;
    // Mutex: owning thread (0 = free) and its recursion depth.
    DWORD owner = 0;
    uint32_t depth = 0;
    // Stays -1 for unnamed mutexes and for handles that found the name already taken, so closing
    // one of those leaves the holder's lock file in place.
    int lockFd = -1;
    std::string lockPath;
};

using ObjectRef = std::shared_ptr<KernelObject>;

constexpr uint32_t SLOT_COUNT = 16384;
// The low 16 bits of a handle hold the slot index plus one, so SLOT_COUNT must stay below 65536.
constexpr uint32_t INDEX_BITS = 16;

// Free slots form a stack: the entries of `freeList` below `freeCount` are the unused indexes.
// Everything here is read and changed under `lock`.
struct HandleTable
{
    std::mutex lock;
    ObjectRef slots[SLOT_COUNT];
    // Goes up each time a slot is filled, so a handle kept from an earlier occupant no longer
    // matches.
    uint32_t generation[SLOT_COUNT] = {};
    uint32_t freeList[SLOT_COUNT];
    uint32_t freeCount = SLOT_COUNT;
    HandleTable()
    {
        // Filled backwards so that index 0 is on top of the stack and is handed out first.
        for (uint32_t i = 0; i < SLOT_COUNT; ++i)
            freeList[i] = SLOT_COUNT - 1 - i;
    }
};

// Built on first use and never destroyed: static locks are closed during
// exit in an order this file cannot know.
HandleTable& Table()
{
    alignas(HandleTable) static unsigned char storage[sizeof(HandleTable)];
    // Placement new takes no heap memory for the table itself, and the static initializer runs
    // once even when several threads arrive together.
    static HandleTable* table = new (storage) HandleTable;
    return *table;
}

std::atomic<bool> g_failCreation{false};
std::atomic<MessageBoxHook> g_messageBoxHook{nullptr};

// Takes over the reference and returns the handle, or null with the last error set. The failure
// switch is tested here because semaphores, events and mutexes are all created through this one
// point.
HANDLE Insert(ObjectRef obj)
{
    if (!obj || g_failCreation.load()) {
        t_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    HandleTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.freeCount == 0) {
        t_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr; // `obj` is dropped after the lock: see the file comment
    }
    uint32_t index = t.freeList[--t.freeCount];
    uint32_t gen = ++t.generation[index];
    t.slots[index] = std::move(obj);
    // The first handle uses index 0 and generation 1, giving 0x10001. If it is closed and its slot
    // is taken again, the new handle is 0x20001, and 0x10001 is refused from then on. Adding one
    // to the index keeps the low part nonzero.
    uintptr_t value = (static_cast<uintptr_t>(gen) << INDEX_BITS) | (index + 1);
    return reinterpret_cast<HANDLE>(value);
}

// Checks only the shape of a handle; the caller must still compare the generation under the table
// lock. 0x10001 gives index 0 and generation 1.
bool Decode(HANDLE h, uint32_t* index, uint32_t* gen)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(h);
    uint32_t slot = static_cast<uint32_t>(value & ((1u << INDEX_BITS) - 1));
    // Slot 0 covers the null handle. The last test refuses values whose upper part would lose bits
    // in the cast to 32 bits and could then pass for a live generation.
    if (slot == 0 || slot > SLOT_COUNT || (value >> INDEX_BITS) > 0xFFFFFFFFu)
        return false;
    *index = slot - 1;
    *gen = static_cast<uint32_t>(value >> INDEX_BITS);
    return true;
}

// Returns a copy of the reference made under the lock, so a CloseHandle on another thread cannot
// destroy the object while the caller uses it.
ObjectRef Lookup(HANDLE h)
{
    uint32_t index, gen;
    if (Decode(h, &index, &gen)) {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        if (t.generation[index] == gen && t.slots[index])
            return t.slots[index];
    }
    t_lastError = ERROR_INVALID_HANDLE;
    return nullptr;
}

ObjectRef LookupKind(HANDLE h, Kind kind)
{
    ObjectRef obj = Lookup(h);
    if (obj && obj->kind != kind) {
        t_lastError = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    return obj;
}

// Runtime folder for lock files: $XDG_RUNTIME_DIR when it names a folder,
// else /tmp.
std::string LockFilePath(LPCSTR name)
{
    std::string dir = "/tmp";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        dir = runtime;
    // The name must not steer the path: keep letters, digits, '-' and '_'.
    std::string safe;
    // Other bytes become a percent sign and two hex digits, so "My App" gives "My%20App". The
    // percent sign is itself escaped, which keeps different short names apart. The length is
    // tested before each step, so names that differ only beyond the limit share one file.
    for (const char* p = name; *p && safe.size() < 128; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                    c == '_';
        if (keep) {
            safe += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            safe += hex;
        }
    }
    // The user id keeps users apart when they share /tmp.
    return dir + "/ostrevan-" + std::to_string(getuid()) + "-" + safe + ".lock";
}

} // namespace

}  // namespace ov::host

using namespace ov::host;

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        t_lastError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    auto obj = std::make_shared<KernelObject>(Kind::Semaphore);
    obj->count = initialCount;
    obj->maximum = maximumCount;
    return Insert(std::move(obj));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount)
{
    ObjectRef obj = LookupKind(semaphore, Kind::Semaphore);
    if (!obj)
        return FALSE;
    if (releaseCount <= 0) {
        t_lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> hold(obj->m);
        // Written as a subtraction so that the sum cannot overflow. With maximum 10 and count 8, a
        // release of 3 fails because 3 > 2, and the count stays 8.
        if (releaseCount > obj->maximum - obj->count) {
            t_lastError = ERROR_TOO_MANY_POSTS;
            return FALSE;
        }
        if (previousCount)
            *previousCount = obj->count;
        obj->count += releaseCount;
    }
    // One release may add several counts, so all waiters wake and each tests the count again under
    // the mutex.
    obj->cv.notify_all();
    return TRUE;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR)
{
    auto obj = std::make_shared<KernelObject>(Kind::Event);
    obj->manualReset = manualReset != FALSE;
    obj->count = initialState ? 1 : 0;
    return Insert(std::move(obj));
}

BOOL SetEvent(HANDLE event)
{
    ObjectRef obj = LookupKind(event, Kind::Event);
    if (!obj)
        return FALSE;
    {
        std::lock_guard<std::mutex> hold(obj->m);
        // Set, not added: two calls before any wait still leave a single signal.
        obj->count = 1;
    }
    if (obj->manualReset)
        obj->cv.notify_all();
    else
        obj->cv.notify_one();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    ObjectRef obj = LookupKind(event, Kind::Event);
    if (!obj)
        return FALSE;
    std::lock_guard<std::mutex> hold(obj->m);
    obj->count = 0;
    return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    auto obj = std::make_shared<KernelObject>(Kind::Mutex);
    bool exists = false;
    if (name && name[0]) {
        std::string path = LockFilePath(name);
        // A lock taken on a file that its last holder removed in between is
        // no lock: then the new file is tried.
        for (int attempt = 0; attempt < 8; ++attempt) {
            // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and with it
            // the lock. O_NOFOLLOW refuses a symbolic link in the place of the file.
            int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                // Without the file no other instance can be seen; the program
                // still runs rather than refusing to start.
                ov::Log(ov::LogLevel::Error, "kernel", "cannot open lock file %s: %s", path.c_str(),
                        std::strerror(errno));
                break;
            }
            // The lock belongs to this open of the file, so a second handle of the same name
            // conflicts even within one process. LOCK_NB makes that an immediate answer instead of
            // a wait.
            if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                // Read before close, which may change errno. Any other error does not count as an
                // existing mutex.
                exists = errno == EWOULDBLOCK;
                close(fd);
                break;
            }
            struct stat held, named;
            // Compares the locked file with the one the path names now. If the holder unlinked it
            // after our open, another process may already have made and locked a new file there;
            // the numbers then differ and the next attempt meets that new file.
            if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                obj->lockFd = fd;
                obj->lockPath = path;
                break;
            }
            close(fd);
        }
    }
    // A handle that finds the name taken starts unowned, even when the caller asked for ownership.
    if (initialOwner && !exists) {
        obj->owner = GetCurrentThreadId();
        obj->depth = 1;
    }
    HANDLE h = Insert(std::move(obj));
    // Set after Insert and only on success, so an out-of-memory error from Insert survives.
    // ERROR_SUCCESS clears an older error, which lets the caller test GetLastError right after
    // creation.
    if (h)
        t_lastError = exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return h;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    ObjectRef obj = LookupKind(mutex, Kind::Mutex);
    if (!obj)
        return FALSE;
    {
        std::lock_guard<std::mutex> hold(obj->m);
        if (obj->owner != GetCurrentThreadId() || obj->depth == 0) {
            t_lastError = ERROR_NOT_OWNER;
            return FALSE;
        }
        // Each successful wait by the owner adds a level, so three waits need three releases
        // before another thread can enter.
        if (--obj->depth > 0)
            return TRUE;
        obj->owner = 0;
    }
    obj->cv.notify_one();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    ObjectRef obj = Lookup(handle);
    if (!obj)
        return WAIT_FAILED;
    const DWORD self = GetCurrentThreadId();
    std::unique_lock<std::mutex> hold(obj->m);
    // Tested before sleeping and after every wakeup, so a timeout of 0 is a plain poll and a
    // spurious wakeup does no harm. The owner of a mutex passes at once, which makes it recursive.
    auto ready = [&] {
        if (obj->kind == Kind::Mutex)
            return obj->owner == 0 || obj->owner == self;
        return obj->count > 0;
    };
    // Kept apart because as a number INFINITE would run out after about 49.7 days.
    if (milliseconds == INFINITE) {
        obj->cv.wait(hold, ready);
    } else if (!obj->cv.wait_for(hold, std::chrono::milliseconds(milliseconds), ready)) {
        return WAIT_TIMEOUT;
    }
    // Takes the signal under the same lock as the test, so two waiters cannot both use one count.
    // A timeout has returned before this and changes nothing.
    switch (obj->kind) {
    case Kind::Mutex:
        obj->owner = self;
        ++obj->depth;
        break;
    case Kind::Event:
        if (!obj->manualReset)
            obj->count = 0;
        break;
    case Kind::Semaphore:
        --obj->count;
        break;
    }
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle)
{
    uint32_t index, gen;
    ObjectRef dropped;
    if (Decode(handle, &index, &gen)) {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        if (t.generation[index] == gen && t.slots[index]) {
            // Moved out rather than reset in place, so that the destructor, which may unlink and
            // close a lock file, does not run under the table lock.
            dropped = std::move(t.slots[index]);
            t.slots[index].reset();
            t.freeList[t.freeCount++] = index;
        }
    }
    if (!dropped) {
        t_lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return TRUE; // `dropped` is released here, outside the table lock
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD SleepEx(DWORD milliseconds, BOOL)
{
    Sleep(milliseconds);
    return 0;
}

DWORD timeGetTime()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock does not jump when the time of day is set. The sum is made in 64 bits
    // and then cut to 32; unsigned differences stay right across the wrap: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

DWORD GetTickCount()
{
    return timeGetTime();
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size)
{
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

// The clocks here always have millisecond resolution: periods change nothing.
MMRESULT timeBeginPeriod(UINT period)
{
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period)
{
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

DWORD GetCurrentThreadId()
{
    // Asked of the system once per thread and then cached, since mutex waits and releases call
    // this every time.
    thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size)
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n < 0) {
        t_lastError = ERROR_FILE_NOT_FOUND;
        return 0;
    }
    if (!buffer || size == 0) {
        t_lastError = ERROR_INSUFFICIENT_BUFFER;
        return 0;
    }
    DWORD length = static_cast<DWORD>(n);
    // Equality counts as too small because the terminator needs a byte. A 10-character path with
    // size 10 is cut to 9 characters and returns 10; with size 11 it fits and also returns 10, so
    // compare the result with `size`.
    if (length >= size) {
        std::memcpy(buffer, path, size - 1);
        buffer[size - 1] = '\0';
        t_lastError = ERROR_INSUFFICIENT_BUFFER;
        return size;
    }
    std::memcpy(buffer, path, length);
    buffer[length] = '\0';
    t_lastError = ERROR_SUCCESS;
    return length;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    if (!path || !path[0]) {
        t_lastError = ERROR_PATH_NOT_FOUND;
        return FALSE;
    }
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // Turns "save\slot1\" into "save/slot1", while the size test keeps a lone "/" intact.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (mkdir(p.c_str(), 0755) == 0)
        return TRUE;
    switch (errno) {
    case EEXIST:
        t_lastError = ERROR_ALREADY_EXISTS;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        t_lastError = ERROR_ACCESS_DENIED;
        break;
    default:
        t_lastError = ERROR_PATH_NOT_FOUND;
        break;
    }
    return FALSE;
}

// The debugger's output window becomes the log: one line per line of text.
void OutputDebugStringA(LPCSTR text)
{
    ov::LogText(ov::LogLevel::Debug, "trace", text);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // Loaded once into a local, so a hook removed by another thread cannot turn null between the
    // test and the call.
    if (MessageBoxHook hook = g_messageBoxHook.load())
        return hook(owner, text, caption, type);
    ov::Log(ov::LogLevel::Warning, "dialog", "[message box] %s: %s", caption ? caption : "", text ? text : "");
    // Headless answer: the default button of the style.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    // The row is the style and the column the default button: MB_YESNO with MB_DEFBUTTON2 is
    // 0x104, so row 4, column 1, IDNO. Shorter styles repeat their last button, and an unknown
    // style is answered like MB_OK.
    UINT kind = type & MB_TYPEMASK;
    if (kind > 5)
        kind = 0;
    UINT def = (type >> 8) & 0xF;
    if (def > 2)
        def = 0;
    return buttons[kind][def];
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_messageBoxHook.store(hook);
}

namespace ov::host {

void HostKernelFailCreation(bool fail)
{
    g_failCreation.store(fail);
}

}  // namespace ov::host
