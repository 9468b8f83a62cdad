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
#include "platform/p_message.h"
#include "platform/static_init.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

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

std::string ShellSaveFolder()
{
    {
        std::lock_guard<std::mutex> hold(g_dirLock);
        if (!g_programDir.empty())
            return g_programDir + "SAVEDATA/";
    }
    const char* created = GetCreatedFolderPath();
    return created && *created ? std::string(created) : std::string(GetProgramFolder()) + "SAVEDATA/";
}

bool ShellCreateSaveFolder()
{
    bool own;
    {
        std::lock_guard<std::mutex> hold(g_dirLock);
        own = !g_programDir.empty();
    }
    if (!own)
        return CreateProgramFolder("SAVEDATA") || errno == EEXIST;
    std::string dir = ShellSaveFolder();
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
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
