// The process-wide locks built before the program entry, and PMutex.
//
// Every lock here works from the first instruction on: before its
// constructor has run, and after its destructor, it lets every caller
// through (static initialisation runs on one thread). The allocator's
// "memsema" and the thread registry's "CThreadWin" are private to their
// services (p_mem_lock / p_mem_unlock), and "CFileSema" to the file cache.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/named_semaphore.h"

namespace ov::system {

// PMutex: a label-only lock object. Every PMutex locks the one shared plain
// mutex, so PMutexes of different labels exclude one another. It is not
// recursive: a thread that holds the shared mutex and locks any PMutex
// again gets std::system_error (resource_deadlock_would_occur) instead of a
// deadlock. Unlock by a thread that does not hold the mutex does nothing.
class PMutex
{
public:
    explicit PMutex(const char* label);
    ~PMutex();
    PMutex(const PMutex&) = delete;
    PMutex& operator=(const PMutex&) = delete;

    void Lock();
    void Unlock();
    bool IsActive() const { return m_active.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_active;
};

class PMutexGuard
{
public:
    explicit PMutexGuard(PMutex& m) : m_m(m) { m_m.Lock(); }
    ~PMutexGuard() { m_m.Unlock(); }
    PMutexGuard(const PMutexGuard&) = delete;
    PMutexGuard& operator=(const PMutexGuard&) = delete;

private:
    PMutex& m_m;
};

// NamedSemaphore locks, by label.
extern ov::core::NamedSemaphore g_semUpdate;          // "UPDATE": the frame loop, callbacks to drawing
extern ov::core::NamedSemaphore g_semWinMsg;          // "winmsg": message emulation queues
extern ov::core::NamedSemaphore g_semSaveLoad;        // "SAVELOAD": save and load workers on files
extern ov::core::NamedSemaphore g_semDrawDevice;      // "CDrawDevice_WIN": texture loading
extern ov::core::NamedSemaphore g_semReleaseSurface;  // "Release Surface": texture release
extern ov::core::NamedSemaphore g_semCriticalSection; // "cs_mutex": every emulated critical section
extern ov::core::NamedSemaphore g_semWinEvent;        // "winevent": event creation
extern ov::core::NamedSemaphore g_semThreadSeed;      // "": seeding in the rules engine's threads
extern ov::core::NamedSemaphore g_semMapWin;          // "mapwin": the map command thread object
extern ov::core::NamedSemaphore g_semUiUpdate;        // "UIUPDATE": UI layer lists
extern ov::core::NamedSemaphore g_semImageMgr;        // "GImageMgrEx": one image manager at a time

// PMutex locks, by label.
extern PMutex g_mutexTrophy;     // "Trophy Mutex": achievement bookkeeping
extern PMutex g_mutexTextChange; // "text_change": text objects' texts
extern PMutex g_mutexSkinMesh;   // "skinmesh": deferred 3D primitive queue
extern PMutex g_mutexSound;      // "sounddeive_win": sound slots and channels

// Name keys computed before the entry: a text UI object named "TXT_HELP" or
// "WRMP_TXT_HELP" is a help text; a picture named "INC_EXCLAMATION" shows
// the exclamation mark. Read them at run time, not from other static
// initialisers.
extern const uint32_t g_helpTextKeys[2];
extern const uint32_t g_exclamationKey;

}  // namespace ov::system
