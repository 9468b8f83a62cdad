/*
 * Keeps the installed option reader and the last income figure in two process-wide atomics, so one
 * thread may set them while another reads.
 */
#include "rules/framework/user_options.h"

#include <atomic>

namespace ov::rules {

namespace {
std::atomic<UserOptionReader> g_optionReader{nullptr};
std::atomic<int> g_shownIncome{0};
} // namespace

void SetUserOptionReader(UserOptionReader reader)
{
    g_optionReader = reader;
}

int ReadUserOption(UserOption option)
{
    // Loaded once, so the null test and the call use the same reader.
    const UserOptionReader reader = g_optionReader.load();
    return reader ? reader(option) : 0;
}

void SetShownIncome(int amount)
{
    g_shownIncome = amount;
}

int ShownIncome()
{
    return g_shownIncome.load();
}

} // namespace ov::rules
