// Message emulation between threads: a table of eight window procedures and
// a pool of 256 message records on three queues (sends, callback posts,
// posts) under the "winmsg" lock.
//
// Waiting senders are kept in a table of reply slots, reached from a record
// through a token of slot and generation. A reply is answered at most once
// and only while its sender waits, so a stale copy of a record (peeked
// without removal, dispatched twice, or dispatched after its window went)
// can never touch a sender that has already returned.
#include "system/p_message.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "host/base/log.h"
#include "host/kernel/kernel.h"
#include "system/p_sync.h"
#include "system/static_init.h"

using namespace ov::core;

namespace ov::system {

namespace {

struct WindowSlot
{
    int window;
    PWndProc proc;
    DWORD thread;
};

struct Reply
{
    HANDLE event;
    LRESULT result;
    uint32_t generation;
    bool waiting;
};

struct Queue
{
    PMessage* head;
    PMessage* tail;
};

// Window table: guarded by its own plain mutex, never held across a call
// of a procedure. Lock order: "winmsg" before this one.
std::mutex g_slotLock;
WindowSlot g_slots[P_WINDOW_SLOTS];

// Pool, queues and replies: under "winmsg". A record's use is kept apart
// from its message number, so message 0 can be queued like any other.
PMessage g_pool[P_MESSAGE_POOL];
bool g_inUse[P_MESSAGE_POOL];
Queue g_send, g_callback, g_post;
Reply g_replies[P_MESSAGE_POOL];

std::atomic<DWORD> g_mainThread{0};
std::atomic<int> g_windowCounter{0};

bool IsMainThread()
{
    return GetCurrentThreadId() == g_mainThread.load();
}

PMessage* TakeRecord()
{
    for (int i = 0; i < P_MESSAGE_POOL; ++i) {
        if (!g_inUse[i]) {
            g_inUse[i] = true;
            return &g_pool[i];
        }
    }
    return nullptr;
}

void FreeRecord(PMessage* m)
{
    *m = PMessage{};
    g_inUse[m - g_pool] = false;
}

void Append(Queue& q, PMessage* m)
{
    m->next = nullptr;
    if (q.tail)
        q.tail->next = m;
    else
        q.head = m;
    q.tail = m;
}

void Unlink(Queue& q, PMessage* prev, PMessage* m)
{
    if (prev)
        prev->next = m->next;
    else
        q.head = m->next;
    if (q.tail == m)
        q.tail = prev;
    m->next = nullptr;
}

uint64_t ReplyToken(int index)
{
    return (uint64_t(g_replies[index].generation) << 16) | uint64_t(index + 1);
}

// Releases the sender of `token` with `result`; stale tokens do nothing.
// Called under "winmsg".
void Answer(uint64_t token, LRESULT result, bool delivered)
{
    const uint64_t index = (token & 0xFFFF) - 1;
    if (token == 0 || index >= uint64_t(P_MESSAGE_POOL))
        return;
    Reply& r = g_replies[index];
    if (!r.waiting || r.generation != uint32_t(token >> 16))
        return;
    if (delivered)
        r.result = result;
    r.waiting = false;
    p_set_event(r.event);
}

bool InRange(UINT message, UINT lowest, UINT highest)
{
    return (lowest == 0 && highest == 0) || (message >= lowest && message <= highest);
}

PWndProc FindProc(int window)
{
    std::lock_guard<std::mutex> hold(g_slotLock);
    for (const WindowSlot& s : g_slots)
        if (s.window == window && s.proc)
            return s.proc;
    return nullptr;
}

bool WindowHeld(int window)
{
    for (const WindowSlot& s : g_slots)
        if (s.window == window)
            return true;
    return false;
}

// Drops the records of `q` that `gone` selects, releasing their senders.
template <typename Pred> void Purge(Queue& q, Pred gone)
{
    PMessage* prev = nullptr;
    for (PMessage* m = q.head; m;) {
        PMessage* next = m->next;
        if (gone(*m)) {
            Unlink(q, prev, m);
            Answer(m->reply, 0, false);
            FreeRecord(m);
        } else {
            prev = m;
        }
        m = next;
    }
}

// Queues a copy of `m`; false when the pool is full.
bool Enqueue(Queue& q, const PMessage& m, bool atHead)
{
    PMessage* r = TakeRecord();
    if (!r)
        return false;
    *r = m;
    if (atHead) {
        r->next = q.head;
        q.head = r;
        if (!q.tail)
            q.tail = r;
    } else {
        Append(q, r);
    }
    return true;
}

} // namespace

int p_message_init()
{
    g_mainThread.store(GetCurrentThreadId());
    return 1;
}

void p_message_reset()
{
    {
        std::lock_guard<std::mutex> hold(g_slotLock);
        for (WindowSlot& s : g_slots)
            s = WindowSlot{};
    }
    NamedSemaphoreGuard hold(g_semWinMsg);
    auto all = [](const PMessage&) { return true; };
    Purge(g_send, all);
    Purge(g_callback, all);
    Purge(g_post, all);
}

int p_create_window(PWndProc proc)
{
    const int window = g_windowCounter.fetch_add(1) + 1;
    p_register_window_proc(window, proc);
    return window;
}

int p_register_window_proc(int window, PWndProc proc)
{
    if (!proc)
        return 0;
    std::lock_guard<std::mutex> hold(g_slotLock);
    for (WindowSlot& s : g_slots) {
        if (s.window == window && window != 0) {
            s.proc = proc;
            return 1;
        }
    }
    for (WindowSlot& s : g_slots) {
        if (s.window == 0) {
            s = WindowSlot{window, proc, GetCurrentThreadId()};
            return 1;
        }
    }
    return 0;
}

int p_set_window_proc(int window, int index, PWndProc proc)
{
    if (index == GWL_WNDPROC)
        p_register_window_proc(window, proc);
    return 0;
}

LRESULT p_def_window_proc(int, UINT, WPARAM, LPARAM)
{
    return 0;
}

int p_send_message(int window, UINT message, WPARAM first, LPARAM second)
{
    PMessage m{window, message, first, second, nullptr, 0, 0, nullptr};
    if (IsMainThread()) {
        p_dispatch_message(&m);
        return 0;
    }
    // A window of the sending thread is served by that thread.
    PWndProc own = nullptr;
    {
        const DWORD self = GetCurrentThreadId();
        std::lock_guard<std::mutex> hold(g_slotLock);
        for (const WindowSlot& s : g_slots) {
            if (s.thread == self && (window == 0 || s.window == window) && s.proc) {
                own = s.proc;
                break;
            }
        }
    }
    if (own) {
        own(window, message, first, second);
        return 0;
    }

    HANDLE event = p_create_event(nullptr, 0, 0, "SendMessage");
    if (!event)
        return 0; // nothing to wait on: the message is not sent
    bool queued = false;
    int slot = -1;
    {
        NamedSemaphoreGuard hold(g_semWinMsg);
        for (int i = 0; i < P_MESSAGE_POOL; ++i) {
            if (!g_replies[i].waiting) {
                slot = i;
                break;
            }
        }
        if (slot >= 0) {
            Reply& r = g_replies[slot];
            r.event = event;
            r.result = P_SEND_NOT_DELIVERED;
            ++r.generation;
            r.waiting = true;
            m.reply = ReplyToken(slot);
            queued = Enqueue(g_send, m, true);
            if (!queued)
                r.waiting = false;
        }
    }
    if (queued) {
        p_wait_event(event, -1);
    } else {
        ov::Log(ov::LogLevel::Warning, "message",
                "p_send_message: message pool full, message %u to window %d not sent",
                static_cast<unsigned>(message), window);
    }
    p_close_event(event);
    return 0;
}

int p_send_message2(int window, UINT message, WPARAM first, LPARAM second)
{
    return p_send_message(window, message, first, second);
}

int p_post_message_callback(int window, UINT message, WPARAM first, LPARAM second, PMsgCallback callback,
                            uintptr_t callbackData)
{
    PMessage m{window, message, first, second, callback, callbackData, 0, nullptr};
    NamedSemaphoreGuard hold(g_semWinMsg);
    Enqueue(g_callback, m, false); // dropped when the pool is full
    return 0;
}

int p_post_message(int window, UINT message, WPARAM first, LPARAM second)
{
    PMessage m{window, message, first, second, nullptr, 0, 0, nullptr};
    NamedSemaphoreGuard hold(g_semWinMsg);
    Enqueue(g_post, m, false); // dropped when the pool is full
    return 0;
}

int p_peek_message(PMessage* out, int window, UINT lowest, UINT highest, UINT flags)
{
    NamedSemaphoreGuard hold(g_semWinMsg);
    Queue* found = nullptr;
    PMessage* prev = nullptr;
    PMessage* hit = nullptr;
    auto search = [&](Queue& q, bool anyWindow) {
        PMessage* p = nullptr;
        for (PMessage* m = q.head; m; p = m, m = m->next) {
            if ((anyWindow || m->window == window) && InRange(m->message, lowest, highest)) {
                found = &q;
                prev = p;
                hit = m;
                return true;
            }
        }
        return false;
    };
    // Every send is for the main thread: its window is not compared.
    if (!(IsMainThread() && search(g_send, true)) && !search(g_callback, false) && !search(g_post, false))
        return 0;
    if (out) {
        *out = *hit;
        out->next = nullptr;
    }
    if (flags & PM_REMOVE) {
        Unlink(*found, prev, hit);
        FreeRecord(hit);
    }
    return 1;
}

int p_translate_message(const PMessage*)
{
    return 0;
}

LRESULT p_dispatch_message(const PMessage* message)
{
    if (!message)
        return 0;
    const PWndProc proc = FindProc(message->window);
    if (!proc) {
        // Nothing will ever run it: release its sender.
        if (message->reply) {
            NamedSemaphoreGuard hold(g_semWinMsg);
            Answer(message->reply, 0, false);
        }
        return 0;
    }
    const LRESULT result = proc(message->window, message->message, message->first, message->second);
    if (message->callback)
        message->callback(message->window, message->message, message->callbackData, result);
    if (message->reply) {
        NamedSemaphoreGuard hold(g_semWinMsg);
        Answer(message->reply, result, true);
    }
    return result;
}

void p_destroy_window(int window)
{
    {
        std::lock_guard<std::mutex> hold(g_slotLock);
        for (WindowSlot& s : g_slots)
            if (s.window == window)
                s = WindowSlot{};
    }
    NamedSemaphoreGuard hold(g_semWinMsg);
    std::lock_guard<std::mutex> slots(g_slotLock);
    auto gone = [window](const PMessage& m) {
        return m.window == window || (m.window != 0 && !WindowHeld(m.window));
    };
    Purge(g_send, gone);
    Purge(g_callback, gone);
    Purge(g_post, gone);
}

}  // namespace ov::system
