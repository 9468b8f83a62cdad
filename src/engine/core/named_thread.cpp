// Named threads: a registry of {name key, CThreadWIN} pairs in order of first
// start, under the "CThreadWin" lock.
//
// A restart of a name waits for the name's previous thread outside the lock:
// that thread may itself start or release names, which would deadlock if the
// registry were held across the wait.
#include "engine/core/named_thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/name_hash.h"
#include "engine/core/named_semaphore.h"
#include "host/base/log.h"

namespace ov::core {

namespace {

struct Entry
{
    uint32_t key;
    CThreadWIN* thread;
};

NamedSemaphore g_registryLock("CThreadWin");

// Never destroyed: names never released keep their threads until exit, and
// destroying them there would wait for threads that may never end.
std::vector<Entry>& Registry()
{
    static auto* registry = new std::vector<Entry>();
    return *registry;
}

std::vector<Entry>::iterator Find(uint32_t key)
{
    auto& r = Registry();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->key == key)
            return it;
    return r.end();
}

// A thread the system cannot make (no memory for its stack, or too many
// threads) leaves the program without a worker its callers wait for: it ends
// here with one line naming the thread, rather than with an uncaught
// std::system_error.
std::thread StartOrEnd(NamedThreadProc proc, void* argument, const char* name)
{
    try {
        return std::thread(proc, argument);
    } catch (const std::system_error& e) {
        ov::Log(ov::LogLevel::Error, "thread", "cannot start the thread \"%s\": %s", name, e.what());
        std::_Exit(EXIT_CODE_NO_THREAD);
    }
}

} // namespace

CThreadWIN::~CThreadWIN()
{
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void CThreadWIN::Start(NamedThreadProc proc, void* argument)
{
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach(); // a thread cannot wait for itself
        else
            m_thread.join();
    }
    m_thread = StartOrEnd(proc, argument, "(unnamed)");
}

int CThreadWIN::Detach()
{
    if (m_thread.joinable())
        m_thread.detach();
    return 0;
}

void StartNamedThread(NamedThreadProc proc, const char* name, void* argument)
{
    if (!proc || !name)
        return;
    const uint32_t key = CalcNameHash(name, std::strlen(name));
    bool reported = false;
    for (;;) {
        std::thread previous;
        {
            NamedSemaphoreGuard hold(g_registryLock);
            auto it = Find(key);
            CThreadWIN* t;
            if (it != Registry().end()) {
                if (!reported) {
                    ov::Log(ov::LogLevel::Debug, "thread", "**");
                    reported = true;
                }
                t = it->thread;
            } else {
                t = new CThreadWIN();
                Registry().push_back({key, t});
            }
            if (!t->m_thread.joinable()) {
                t->m_thread = StartOrEnd(proc, argument, name);
                return;
            }
            previous = std::move(t->m_thread);
        }
        // Wait for the name's previous thread without the registry, then
        // look again: another start may have taken the name meanwhile.
        if (previous.get_id() == std::this_thread::get_id())
            previous.detach();
        else
            previous.join();
    }
}

void ReleaseNamedThread(const char* name)
{
    if (!name)
        return;
    const uint32_t key = CalcNameHash(name, std::strlen(name));
    CThreadWIN* t = nullptr;
    {
        NamedSemaphoreGuard hold(g_registryLock);
        auto it = Find(key);
        if (it == Registry().end())
            return;
        t = it->thread;
        t->Detach();
        Registry().erase(it);
    }
    delete t; // nothing attached any more: does not wait
}

} // namespace ov::core
