/*
 * Keeps five separate atomic words that can be read and written from different threads without a
 * lock; each access is atomic only by itself, so a reader can see the kind stored by thread_delete
 * before the status word is cleared.
 */
#include "platform/p_savedata_status.h"

#include <atomic>

namespace ov::platform {

namespace {

std::atomic<int32_t> g_requestCounter{0};
std::atomic<int32_t> g_operationKind{0};
std::atomic<int32_t> g_statusWord{0};
std::atomic<int32_t> g_resultWord{0};
std::atomic<int32_t> g_commandWord{0};

} // namespace

void p_savedata_status_begin()
{
    g_requestCounter.fetch_add(1);
}

int32_t thread_delete()
{
    // fetch_add answers the value before the addition, so the + 1 makes the returned number match
    // the counter.
    const int32_t n = g_requestCounter.fetch_add(1) + 1;
    g_operationKind.store(1);
    g_statusWord.store(0);
    return n;
}

int32_t p_savedata_get_status()
{
    return g_statusWord.load();
}
int32_t p_savedata_get_result()
{
    return g_resultWord.load();
}

int32_t p_savedata_poll()
{
    const int32_t kind = g_operationKind.load();
    return kind == 1 || kind == 4 ? 0 : -1;
}

void p_set_command_word(int32_t code)
{
    g_commandWord.store(code);
}
int32_t p_get_command_word()
{
    return g_commandWord.load();
}
void p_clear_command_word()
{
    g_commandWord.store(0);
}

}  // namespace ov::platform
