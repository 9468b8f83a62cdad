// The shell's seam to the kernel and core services.
#include "platform/shell_services.h"

#include "engine/core/data_file.h"
#include "engine/core/file_cache.h"
#include "engine/core/p_mem.h"
#include "engine/core/pack.h"
#include "host/base/log.h"
#include "host/kernel/kernel.h"
#include "host/window/dialogs.h"
#include "host/window/host_window.h"
#include "system/p_message.h"
#include "system/static_init.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace ov::system;
using namespace ov::core;
using namespace ov::host;

namespace ov::platform {

namespace {

ShellMessageBoxHook g_boxHook = nullptr;
HANDLE g_instanceMutex = nullptr;
std::string g_programDir; // set by tests; empty: the program's own folder
std::mutex g_dirLock;

} // namespace

void ShellDebugOut(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ov::LogV(ov::LogLevel::Debug, "platform", format, args);
    va_end(args);
}

void ShellSetMessageBoxHook(ShellMessageBoxHook hook)
{
    g_boxHook = hook;
    SetMessageBoxHook(hook);
}

void ShellInstallDisplayMessageBox()
{
    // With a display the kernel's message box becomes an SDL box, unless a test
    // stands in for the player.
    if (!g_boxHook && HostHasDisplay())
        SetMessageBoxHook(HostSdlMessageBox);
}

int ShellMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return MessageBoxA(owner, text, caption, type);
}

bool ShellAcquireInstanceLock(const char* name)
{
    if (g_instanceMutex)
        return true;
    HANDLE h = CreateMutexA(nullptr, FALSE, name);
    if (!h || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (h)
            CloseHandle(h);
        return false;
    }
    g_instanceMutex = h;
    return true;
}

void ShellReleaseInstanceLock()
{
    if (g_instanceMutex) {
        ReleaseMutex(g_instanceMutex);
        CloseHandle(g_instanceMutex);
        g_instanceMutex = nullptr;
    }
}

std::string ShellProgramDir()
{
    std::lock_guard<std::mutex> hold(g_dirLock);
    return g_programDir.empty() ? std::string(GetProgramFolder()) : g_programDir;
}

void ShellSetProgramDir(const std::string& dir)
{
    std::lock_guard<std::mutex> hold(g_dirLock);
    g_programDir = dir;
    if (!g_programDir.empty() && g_programDir.back() != '/')
        g_programDir += '/';
}

namespace {

std::string WithSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

std::string ShellSaveFolder()
{
    {
        std::lock_guard<std::mutex> hold(g_dirLock);
        if (!g_programDir.empty())
            return g_programDir + "SAVEDATA/";
    }
    // Saves and settings live with the user's data, never beside the program
    // (its folder may be a build tree or read-only): an explicit folder
    // first, then the XDG data folder, then its default under the home folder.
    const char* own = std::getenv("OSTREVAN_SAVE_DIR");
    if (own && *own)
        return WithSlash(own);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') // the XDG rules ignore a relative path
        return WithSlash(xdg) + "ostrevan/";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (home && *home)
        return WithSlash(home) + ".local/share/ostrevan/";
    return std::string(); // nowhere to save: the caller reports it
}

bool ShellCreateSaveFolder()
{
    const std::string dir = ShellSaveFolder();
    if (dir.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Made now or already there: either way it must be a folder we can use.
    struct stat st
    {
    };
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

void ShellLock(ShellLockId id)
{
    switch (id) {
    case ShellLockId::Update:
        g_semUpdate.Lock();
        break;
    case ShellLockId::SaveLoad:
        g_semSaveLoad.Lock();
        break;
    case ShellLockId::MemSema:
        p_mem_lock();
        break;
    case ShellLockId::Trophy:
        g_mutexTrophy.Lock();
        break;
    }
}

void ShellUnlock(ShellLockId id)
{
    switch (id) {
    case ShellLockId::Update:
        g_semUpdate.Unlock();
        break;
    case ShellLockId::SaveLoad:
        g_semSaveLoad.Unlock();
        break;
    case ShellLockId::MemSema:
        p_mem_unlock();
        break;
    case ShellLockId::Trophy:
        g_mutexTrophy.Unlock();
        break;
    }
}

void* ShellAlloc(size_t size, size_t align)
{
    return p_mem_alloc(align, size ? size : 1);
}
void ShellFree(void* block)
{
    p_mem_free(block);
}

long ShellLoadDataFile(const char* path, void** out)
{
    if (!path || !out)
        return 0;
    FileData* record = nullptr;
    uint8_t* data = LoadFileCached(path, &record, 0);
    if (!data || !record)
        return 0;
    long size = record->size;
    record->ownsData = 0; // the bytes stay with the caller
    delete record;
    if (size <= 0) {
        p_mem_free(data);
        return 0;
    }
    *out = data;
    return size;
}

void ShellRegisterPack(const char* name)
{
    GetPackRegistry().AddPack(name);
}
void ShellMessageInit()
{
    p_message_init();
}

struct ShellThread::Impl
{
    std::thread thread;
    std::atomic<bool> running{false};
};

ShellThread::~ShellThread()
{
    Join();
    delete impl_;
}

void ShellThread::Start(const char*, std::function<void()> body)
{
    Join();
    if (!impl_)
        impl_ = new Impl;
    impl_->running = true;
    Impl* impl = impl_;
    impl_->thread = std::thread([impl, body = std::move(body)] {
        body();
        impl->running = false;
    });
}

void ShellThread::Join()
{
    if (impl_ && impl_->thread.joinable())
        impl_->thread.join();
}

bool ShellThread::Running() const
{
    return impl_ && impl_->running;
}

}  // namespace ov::platform
