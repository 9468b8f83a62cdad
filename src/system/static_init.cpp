// The process-wide locks. Their constructors run during static
// initialisation; until then (and after their destructors) they let every
// caller through, which is safe while only the main thread runs.
#include "system/static_init.h"

#include <mutex>
#include <system_error>

#include "engine/core/name_hash.h"
#include "host/kernel/kernel.h"

using namespace ov::core;

namespace ov::system {

namespace {

// The one mutex behind every PMutex: constant-initialised, so it works even
// for a PMutex locked by an earlier static initialiser.
std::mutex g_pmutexShared;
std::atomic<DWORD> g_pmutexOwner{0};

} // namespace

PMutex::PMutex(const char*)
{
    m_active.store(true, std::memory_order_release);
}

PMutex::~PMutex()
{
    m_active.store(false, std::memory_order_release);
}

void PMutex::Lock()
{
    if (!IsActive())
        return;
    const DWORD self = GetCurrentThreadId();
    if (g_pmutexOwner.load(std::memory_order_acquire) == self)
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "PMutex locked twice by one thread");
    g_pmutexShared.lock();
    g_pmutexOwner.store(self, std::memory_order_release);
}

void PMutex::Unlock()
{
    if (!IsActive())
        return;
    // Only the holder may unlock: a stray unlock would free another
    // thread's hold.
    if (g_pmutexOwner.load(std::memory_order_acquire) != GetCurrentThreadId())
        return;
    g_pmutexOwner.store(0, std::memory_order_release);
    g_pmutexShared.unlock();
}

NamedSemaphore g_semUpdate("UPDATE");
NamedSemaphore g_semWinMsg("winmsg");
NamedSemaphore g_semSaveLoad("SAVELOAD");
NamedSemaphore g_semDrawDevice("CDrawDevice_WIN");
NamedSemaphore g_semReleaseSurface("Release Surface");
NamedSemaphore g_semCriticalSection("cs_mutex");
NamedSemaphore g_semWinEvent("winevent");
NamedSemaphore g_semThreadSeed("");
NamedSemaphore g_semMapWin("mapwin");
NamedSemaphore g_semUiUpdate("UIUPDATE");
NamedSemaphore g_semImageMgr("GImageMgrEx");

PMutex g_mutexTrophy("Trophy Mutex");
PMutex g_mutexTextChange("text_change");
PMutex g_mutexSkinMesh("skinmesh");
PMutex g_mutexSound("sounddeive_win");

const uint32_t g_helpTextKeys[2] = {CalcNameHash("TXT_HELP"), CalcNameHash("WRMP_TXT_HELP")};
const uint32_t g_exclamationKey = CalcNameHash("INC_EXCLAMATION");

}  // namespace ov::system
