// Named threads: worker threads started and released by name. The registry
// keeps one CThreadWIN per name (keyed by CalcNameHash of the name's bytes,
// so names are case-sensitive) under the "CThreadWin" lock.
#pragma once

#include <thread>

namespace ov::core {

using NamedThreadProc = void (*)(void* argument);

// One standard thread object.
class CThreadWIN
{
public:
    CThreadWIN() = default;
    // Waits for a still attached thread to end.
    virtual ~CThreadWIN();
    CThreadWIN(const CThreadWIN&) = delete;
    CThreadWIN& operator=(const CThreadWIN&) = delete;

    // Waits for a still attached thread to end, then starts proc(argument)
    // (a thread the system cannot make ends the process, as StartNamedThread).
    void Start(NamedThreadProc proc, void* argument);
    // Lets the attached thread run on by itself; returns 0.
    virtual int Detach();
    bool Joinable() const { return m_thread.joinable(); }

private:
    friend void StartNamedThread(NamedThreadProc, const char*, void*);
    std::thread m_thread;
};

// Exit code of a process that could not start a thread (see StartNamedThread).
constexpr int EXIT_CODE_NO_THREAD = 1;

// Starts proc(argument) under `name`. When the name's previous thread is
// still attached, the call first waits for it to end (outside the registry
// lock, so that thread may itself start or release names meanwhile). A
// thread restarting its own name does not wait for itself: its old thread
// object is detached. When the system cannot make the thread (no memory for
// its stack, too many threads) the process ends with one error line naming
// it and exit code EXIT_CODE_NO_THREAD: its callers would wait for it forever.
void StartNamedThread(NamedThreadProc proc, const char* name, void* argument);

// Detaches the name's thread (it runs on, never waited for) and forgets the
// name. Unknown names are ignored.
void ReleaseNamedThread(const char* name);

} // namespace ov::core
