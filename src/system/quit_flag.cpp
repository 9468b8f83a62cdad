/*
 * Keeps two independent atomic flags that threads can set and read without a lock; a quit request
 * stays set until p_reset_quit clears it.
 */
#include "system/quit_flag.h"

#include <atomic>

namespace ov::system {

namespace {
std::atomic<bool> g_quit{false};
std::atomic<bool> g_keepRunning{false};
} // namespace

bool p_is_quit_requested()
{
    return g_quit;
}

void p_request_quit(const char*)
{
    g_quit = true;
}

void p_set_keep_running(int value)
{
    g_keepRunning = value != 0;
}

bool p_is_keep_running()
{
    return g_keepRunning;
}

void p_reset_quit()
{
    g_quit = false;
    g_keepRunning = false;
}

}  // namespace ov::system
