// The installed fight display source.
#include "rules/battle/fight_display.h"

#include <atomic>

namespace ov::rules {

namespace {
// Keeps the mode source and the show-all flag in atomics, so one thread can install them while
// others ask.
std::atomic<FightDisplayModeSource> g_modeSource{nullptr};
std::atomic<bool> g_showAll{false};
} // namespace

void SetFightDisplaySource(FightDisplayModeSource mode, bool showAllFights)
{
    g_modeSource.store(mode);
    g_showAll.store(mode != nullptr && showAllFights);
}

bool IsRealFightDisplayOn()
{
    // Loaded once, so the null test and the call use the same pointer.
    const FightDisplayModeSource source = g_modeSource.load();
    return source != nullptr && source() == 1;
}

bool IsShowAllFightsOn()
{
    return g_showAll.load();
}

} // namespace ov::rules
