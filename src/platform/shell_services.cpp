// The shell's seam to the kernel and core services: POSIX and the standard library.
#include "platform/shell_services.h"

#include "host/window/dialogs.h"
#include "host/window/win32_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

ShellMessageBoxHook g_boxHook = nullptr;
int g_instanceFd = -1;
std::string g_programDir;
std::mutex g_dirLock;
std::mutex g_locks[4];

} // namespace

void ShellDebugOut(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);
}

void ShellSetMessageBoxHook(ShellMessageBoxHook hook)
{
    g_boxHook = hook;
}

int ShellMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    if (g_boxHook)
        return g_boxHook(owner, text, caption, type);
    if (HostHasDisplay())
        return HostSdlMessageBox(owner, text, caption, type);
    std::fprintf(stderr, "MessageBox [%s] %s -> OK\n", caption ? caption : "", text ? text : "");
    return HOST_IDOK;
}

bool ShellAcquireInstanceLock(const char* name)
{
    if (g_instanceFd >= 0)
        return true;
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::string path = std::string(base && *base ? base : "/tmp") + "/" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no place for a lock: run rather than refuse
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_instanceFd = fd;
    return true;
}

void ShellReleaseInstanceLock()
{
    if (g_instanceFd >= 0) {
        ::flock(g_instanceFd, LOCK_UN);
        ::close(g_instanceFd);
        g_instanceFd = -1;
    }
}

std::string ShellProgramDir()
{
    std::lock_guard<std::mutex> hold(g_dirLock);
    if (g_programDir.empty()) {
        char buf[4096];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("./ostrevan");
        g_programDir = exe.substr(0, exe.find_last_of('/') + 1);
    }
    return g_programDir;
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
    return ShellProgramDir() + "SAVEDATA/";
}

bool ShellCreateSaveFolder()
{
    std::string dir = ShellSaveFolder();
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

void ShellLock(ShellLockId id)
{
    g_locks[static_cast<int>(id)].lock();
}
void ShellUnlock(ShellLockId id)
{
    g_locks[static_cast<int>(id)].unlock();
}

void* ShellAlloc(size_t size, size_t align)
{
    if (align < alignof(void*))
        align = alignof(void*);
    void* p = nullptr;
    if (::posix_memalign(&p, align, size ? size : 1) != 0)
        return nullptr;
    return p;
}

void ShellFree(void* block)
{
    std::free(block);
}

long ShellLoadDataFile(const char* path, void** out)
{
    if (!path || !out)
        return 0;
    std::string rel = path;
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    while (!rel.empty() && rel[0] == '/')
        rel.erase(0, 1);
    if (rel.find("..") != std::string::npos)
        return 0;
    std::string full = ShellProgramDir() + "windowsroot/" + rel;
    FILE* f = std::fopen(full.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size <= 0) {
        std::fclose(f);
        return 0;
    }
    void* data = ShellAlloc(static_cast<size_t>(size), 16);
    if (!data || std::fread(data, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
        ShellFree(data);
        std::fclose(f);
        return 0;
    }
    std::fclose(f);
    *out = data;
    return size;
}

void ShellRegisterPack(const char*) {}
void ShellMessageInit() {}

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
