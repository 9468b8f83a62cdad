// PMutex, the emulated critical section and the platform call stubs whose
// results callers rely on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/name_hash.h"
#include "host/kernel/kernel.h"
#include "platform/p_stubs.h"
#include "system/static_init.h"

using namespace ov::platform;
using namespace ov::system;
using namespace ov::core;

namespace {

using namespace std::chrono_literals;

// A second thread runs `enter`: it must still be waiting after a timed wait
// while the lock is held, and get through once `release` runs.
void ExpectBlockedUntilReleased(const std::function<void()>& enter, const std::function<void()>& release)
{
    std::promise<void> trying, entered;
    std::future<void> through = entered.get_future();
    std::thread other([&] {
        trying.set_value();
        enter();
        entered.set_value();
    });
    trying.get_future().wait();
    EXPECT_EQ(through.wait_for(100ms), std::future_status::timeout) << "the second thread got through";
    release();
    EXPECT_EQ(through.wait_for(30s), std::future_status::ready) << "the second thread was not let through";
    other.join();
}

TEST(PMutex, AllLabelsShareOneNonRecursiveMutex)
{
    g_mutexTextChange.Lock();
    // Any PMutex locked again by the holder throws instead of deadlocking.
    EXPECT_THROW(g_mutexSkinMesh.Lock(), std::system_error);
    EXPECT_THROW(g_mutexTextChange.Lock(), std::system_error);

    // "skinmesh" waits for "text_change"; an unlock by a thread that does not
    // hold it has no effect.
    ExpectBlockedUntilReleased(
        [] {
            g_mutexSkinMesh.Unlock();
            g_mutexSkinMesh.Lock();
            g_mutexSkinMesh.Unlock();
        },
        [] { g_mutexTextChange.Unlock(); });

    PMutex gone("gone");
    gone.~PMutex();
    gone.Lock(); // inactive: passes, twice
    gone.Lock();
    new (&gone) PMutex("gone");
}

TEST(StaticInit, NameKeysCoverTheNameWithoutTerminator)
{
    const char help[] = {'T', 'X', 'T', '_', 'H', 'E', 'L', 'P'};
    EXPECT_EQ(g_helpTextKeys[0], CalcNameHash(help, sizeof help));
    EXPECT_EQ(g_helpTextKeys[1], CalcNameHash("WRMP_TXT_HELP", 13));
    EXPECT_EQ(g_exclamationKey, CalcNameHash("INC_EXCLAMATION", 15));
    EXPECT_NE(g_helpTextKeys[0], CalcNameHash("TXT_HELP", 9)); // the terminator changes the key
}

TEST(PlatformStubs, CompareTextRanksAsSignedBytes)
{
    struct Case
    {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"AB", "ABC", -1},   {"ABC", "AB", 1}, {"B", "AZ", 1}, {"\x82\xA0", "A", -1},
        {"same", "same", 0}, {"", "", 0},      {"", "a", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p_compare_text(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(PlatformStubs, ShiftJisLeadBytes)
{
    for (uint32_t code : {0x81u, 0x9Fu, 0xE0u, 0xEFu})
        EXPECT_EQ(p_is_sjis_lead_byte(code), 1) << code;
    for (uint32_t code : {0x80u, 0xA0u, 0xDFu, 0xF0u, 0x41u, 0x181u})
        EXPECT_EQ(p_is_sjis_lead_byte(code), 0) << code;
    EXPECT_EQ(p_is_dbcs_lead_byte(0x82), 0);
}

TEST(PlatformStubs, FixedAnswers)
{
    EXPECT_EQ(p_ini_read_int("s", "k", 5, "x.ini"), 0);
    EXPECT_EQ(p_message_box(nullptr, "t", "c", 4), 0);
    EXPECT_EQ(p_create_mutex(nullptr, 0, "RUZ_MUT_GETWIN"), nullptr);
    EXPECT_EQ(p_gl_get_error(), 0u);
    char base[4];
    std::memset(base, 'x', sizeof base);
    EXPECT_EQ(p_get_base_path(nullptr, base, sizeof base), 0);
    EXPECT_EQ(base[0], '\\');
    EXPECT_EQ(base[1], '\0');
    EXPECT_EQ(base[2], 'x');
    UINT name = 1234;
    p_gl_gen_textures(1, &name);
    EXPECT_EQ(name, 1234u);
    EXPECT_EQ(p_text_engine_destroy(nullptr), 1);

    EXPECT_EQ(p_savedata_poll(), -1);
    int32_t n = thread_delete();
    EXPECT_EQ(p_savedata_poll(), 0);
    p_savedata_status_begin();
    EXPECT_EQ(thread_delete(), n + 2);
    p_set_command_word(115);
    EXPECT_EQ(p_get_command_word(), 115);
    p_clear_command_word();
    EXPECT_EQ(p_get_command_word(), 0);
}

TEST(PlatformStubs, EventsAlwaysResetThemselves)
{
    HANDLE e = p_create_event(nullptr, 1, 1, "manual?");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(p_wait_event(e, 0), 258); // initial state ignored
    p_set_event(e);
    EXPECT_EQ(p_wait_event(e, -1), 0);
    EXPECT_EQ(p_wait_event(e, 1), 258); // manual-reset flag ignored
    std::thread setter([&] { p_set_event(e); });
    EXPECT_EQ(p_wait_event(e, -1), 0);
    setter.join();
    // A reset forgets a signal nobody waited for; both answer 0.
    EXPECT_EQ(p_set_event(e), 0);
    EXPECT_EQ(p_reset_event(e), 0);
    EXPECT_EQ(p_wait_event(e, 0), 258);
    EXPECT_EQ(p_close_event(e), 0);
    p_sleep(0);
}

TEST(PlatformStubs, CriticalSectionsAreOneLock)
{
    int a = 0, b = 0;
    p_enter_critical_section(&a);
    ExpectBlockedUntilReleased(
        [&] {
            p_enter_critical_section(&b); // another object, the same lock
            p_leave_critical_section(&b);
        },
        [&] { p_leave_critical_section(&a); });
}

TEST(PlatformStubs, RandomNumbersFollowTheCLibraryPerThread)
{
    // Each thread starts with the classic generator at seed 1, whatever the others did.
    const std::vector<int> expected = {16838, 5758, 10113, 17515, 31051};
    auto firstFive = [] {
        std::vector<int> v;
        for (int i = 0; i < 5; ++i)
            v.push_back(p_rand());
        return v;
    };
    std::vector<int> a, b;
    std::thread([&] {
        a = firstFive();
        p_srand_time();
        p_rand();
    }).join();
    std::thread([&] { b = firstFive(); }).join();
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);
    p_srand_time();
    for (int i = 0; i < 1000; ++i) {
        int v = p_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

} // namespace
