// Message emulation: sends run on the main thread, newest send first, posts
// by window, window destruction, the full pool, and senders that must be
// released although their message can never run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "system/p_message.h"

using namespace ov::system;

namespace {

using namespace std::chrono_literals;

std::atomic<int> g_calls{0};
std::atomic<UINT> g_lastMessage{0};
std::vector<UINT> g_order;

LRESULT Record(int, UINT message, WPARAM first, LPARAM)
{
    ++g_calls;
    g_lastMessage = message;
    g_order.push_back(message);
    return LRESULT(first) * 2;
}

class Messages : public testing::Test
{
protected:
    void SetUp() override
    {
        p_message_reset();
        p_message_init();
        g_calls = 0;
        g_lastMessage = 0;
        g_order.clear();
    }
    void TearDown() override { p_message_reset(); }

    // Number of messages for `window` (and pending sends) not yet taken.
    static int Pending(int window)
    {
        PMessage m;
        int n = 0;
        while (p_peek_message(&m, window, 0, 0, PM_REMOVE))
            ++n;
        return n;
    }

    // Waits until `n` sends with messages from 1000 on are queued (peeked
    // by message number without removal).
    static void WaitForSends(size_t n)
    {
        for (int i = 0; i < 10000; ++i) {
            PMessage m;
            size_t seen = 0;
            for (UINT msg = 1000; msg < 1000 + n + 8; ++msg)
                seen += p_peek_message(&m, 0, msg, msg, PM_NOREMOVE);
            if (seen >= n)
                return;
            std::this_thread::sleep_for(1ms);
        }
        FAIL() << "sends never arrived";
    }
};

TEST_F(Messages, SendOnTheMainThreadRunsAtOnce)
{
    int w = p_create_window(&Record);
    EXPECT_EQ(p_send_message(w, 42, 1, 2), 0);
    EXPECT_EQ(g_calls.load(), 1);
    PMessage m;
    EXPECT_EQ(p_peek_message(&m, w, 0, 0, PM_REMOVE), 0);
    p_destroy_window(w);
}

TEST_F(Messages, LaterSendIsTakenFirst)
{
    int w = p_create_window(&Record);
    std::thread a([&] { p_send_message(w, 1000, 1, 0); });
    WaitForSends(1);
    std::thread b([&] { p_send_message(w, 1001, 2, 0); });
    WaitForSends(2);
    PMessage m;
    // Another thread's peek does not see sends.
    std::thread([&] { EXPECT_EQ(p_peek_message(&m, w, 0, 0, PM_NOREMOVE), 0); }).join();
    ASSERT_EQ(p_peek_message(&m, 12345, 0, 0, PM_REMOVE), 1); // window not compared
    EXPECT_EQ(m.message, 1001u);
    EXPECT_EQ(p_dispatch_message(&m), 4);
    b.join(); // released by the dispatch
    ASSERT_EQ(p_peek_message(&m, w, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(m.message, 1000u);
    p_dispatch_message(&m);
    a.join();
    EXPECT_EQ(g_order, (std::vector<UINT>{1001, 1000}));
    p_destroy_window(w);
}

TEST_F(Messages, PostsAreFoundByTheirExactWindow)
{
    p_post_message(5, 10, 0, 0);
    p_post_message(0, 11, 0, 0);
    p_post_message(5, 12, 0, 0);
    PMessage m;
    std::thread([&] {
        // Bounds 0, 0 on another thread: the first record for exactly window 0.
        ASSERT_EQ(p_peek_message(&m, 0, 0, 0, PM_NOREMOVE), 1);
        EXPECT_EQ(m.message, 11u);
    }).join();
    ASSERT_EQ(p_peek_message(&m, 5, 12, 20, PM_REMOVE), 1);
    EXPECT_EQ(m.message, 12u);
    ASSERT_EQ(p_peek_message(&m, 5, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(m.message, 10u);
    EXPECT_EQ(p_peek_message(&m, 5, 0, 0, PM_REMOVE), 0);
    EXPECT_EQ(Pending(0), 1);
}

TEST_F(Messages, CallbackPostsRunTheirCallbackWithTheResult)
{
    static LRESULT seen = 0;
    static uintptr_t seenData = 0;
    int w = p_create_window(&Record);
    p_post_message(w, 7, 0, 0);
    p_post_message_callback(
        w, 8, 21, 0,
        [](int, UINT, uintptr_t data, LRESULT result) {
            seen = result;
            seenData = data;
        },
        99);
    PMessage m;
    ASSERT_EQ(p_peek_message(&m, w, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(m.message, 8u); // callback posts come before posts
    EXPECT_EQ(p_dispatch_message(&m), 42);
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(seenData, 99u);
    p_destroy_window(w);
}

TEST_F(Messages, DestroyingAWindowRemovesItsMessages)
{
    int w = p_create_window(&Record);
    int gone = p_create_window(&Record);
    p_post_message(w, 1, 0, 0);
    p_post_message(0, 2, 0, 0);
    p_post_message(77, 3, 0, 0); // a window that never had a slot
    p_post_message(gone, 4, 0, 0);
    p_destroy_window(gone);
    PMessage m;
    EXPECT_EQ(p_peek_message(&m, gone, 0, 0, PM_REMOVE), 0);
    EXPECT_EQ(p_peek_message(&m, 77, 0, 0, PM_REMOVE), 0);
    EXPECT_EQ(Pending(w), 1);
    EXPECT_EQ(Pending(0), 1);
    EXPECT_EQ(p_dispatch_message(&m), 0); // the last copy's window has no slot
    p_destroy_window(w);
}

TEST_F(Messages, TheFullPoolDropsPostsAndReleasesSenders)
{
    int w = p_create_window(&Record);
    for (int i = 0; i < P_MESSAGE_POOL + 1; ++i)
        p_post_message(w, UINT(i + 1), 0, 0);
    // A send finds no record: it returns instead of waiting for ever.
    std::thread sender([&] { p_send_message(w, 5000, 0, 0); });
    sender.join();
    EXPECT_EQ(Pending(w), P_MESSAGE_POOL);
    EXPECT_EQ(g_calls.load(), 0);
    p_destroy_window(w);
}

TEST_F(Messages, SendersOfUndeliverableMessagesAreReleased)
{
    PMessage m;
    // No procedure when the main thread dispatches it.
    std::thread noProc([&] { p_send_message(55, 1000, 0, 0); });
    WaitForSends(1);
    ASSERT_EQ(p_peek_message(&m, 0, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(p_dispatch_message(&m), 0);
    noProc.join();
    // A stale copy dispatched again touches no sender.
    EXPECT_EQ(p_dispatch_message(&m), 0);

    // Its window is destroyed while the send is queued.
    int w = p_create_window(&Record);
    std::thread destroyed([&] { p_send_message(w, 1000, 0, 0); });
    WaitForSends(1);
    ASSERT_EQ(p_peek_message(&m, 0, 0, 0, PM_NOREMOVE), 1); // a copy stays with the caller
    p_destroy_window(w);
    destroyed.join();
    EXPECT_EQ(p_peek_message(&m, 0, 0, 0, PM_NOREMOVE), 0);
    EXPECT_EQ(p_dispatch_message(&m), 0);
    EXPECT_EQ(g_calls.load(), 0);
}

TEST_F(Messages, AWindowOfTheSendingThreadIsServedThere)
{
    std::thread owner([] {
        int own = p_create_window(&Record);
        p_send_message(own, 9, 0, 0); // no main thread involved
        p_destroy_window(own);
    });
    owner.join();
    EXPECT_EQ(g_calls.load(), 1);
    EXPECT_EQ(g_lastMessage.load(), 9u);
}

TEST_F(Messages, TheProcedureTableHoldsEightWindows)
{
    std::vector<int> windows;
    for (int i = 0; i < P_WINDOW_SLOTS; ++i)
        windows.push_back(p_create_window(&Record));
    EXPECT_EQ(p_register_window_proc(1000, &Record), 0);
    EXPECT_EQ(p_register_window_proc(windows[0], &Record), 1); // replaces
    EXPECT_EQ(p_register_window_proc(2000, nullptr), 0);
    int extra = p_create_window(&Record); // a number without a slot
    p_send_message(extra, 3, 0, 0);
    EXPECT_EQ(g_calls.load(), 0);
    for (int w : windows)
        p_destroy_window(w);
    EXPECT_EQ(p_set_window_proc(extra, GWL_WNDPROC, &Record), 0);
    p_send_message(extra, 3, 0, 0);
    EXPECT_EQ(g_calls.load(), 1);
    p_destroy_window(extra);
}

// Several workers send and post to two windows of the main thread while it
// pumps; half-way one window is destroyed. Every send must return, and
// every send and post to the surviving window must run exactly once. Posts
// are kept below the pool's size: pending sends always go first, so under
// load posts wait and a flood of them would (rightly) fill the pool.
constexpr int WORKERS = 6, ROUNDS = 300;
std::atomic<int> g_keptRuns[WORKERS][ROUNDS];
std::atomic<int> g_keptPosts{0}, g_goneCalls{0};
LRESULT Kept(int, UINT message, WPARAM first, LPARAM second)
{
    if (message == 1)
        ++g_keptRuns[first][second];
    else
        ++g_keptPosts;
    return 0;
}
LRESULT Gone(int, UINT, WPARAM, LPARAM)
{
    ++g_goneCalls;
    return 0;
}

TEST_F(Messages, StressOfSendsPostsPeeksAndDestruction)
{
    const int kept = p_create_window(&Kept);
    const int gone = p_create_window(&Gone);
    std::atomic<int> done{0}, keptPosted{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < WORKERS; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                if ((i + t) % 20 == 0) {
                    p_post_message(kept, 2, 0, 0);
                    ++keptPosted;
                }
                p_send_message(kept, 1, WPARAM(t), i);
                p_send_message(gone, 1, 0, 0);
                if (i % 30 == 0)
                    p_post_message(gone, 2, 0, 0);
            }
            ++done;
        });
    }
    PMessage m;
    int pumped = 0;
    bool destroyed = false;
    while (done.load() < WORKERS) {
        while (p_peek_message(&m, kept, 0, 0, PM_REMOVE) || p_peek_message(&m, gone, 0, 0, PM_REMOVE)) {
            p_dispatch_message(&m);
            if (++pumped == WORKERS * ROUNDS / 2 && !destroyed) {
                p_destroy_window(gone);
                destroyed = true;
            }
        }
        std::this_thread::yield();
    }
    for (auto& w : workers)
        w.join();
    while (p_peek_message(&m, kept, 0, 0, PM_REMOVE) || p_peek_message(&m, gone, 0, 0, PM_REMOVE))
        p_dispatch_message(&m);
    EXPECT_TRUE(destroyed);
    for (int t = 0; t < WORKERS; ++t)
        for (int i = 0; i < ROUNDS; ++i)
            ASSERT_EQ(g_keptRuns[t][i].load(), 1) << t << " " << i;
    EXPECT_EQ(g_keptPosts.load(), keptPosted.load());
    EXPECT_GT(g_goneCalls.load(), 0);
    EXPECT_LT(g_goneCalls.load(), WORKERS * ROUNDS * 2);
    p_destroy_window(kept);
}

} // namespace
