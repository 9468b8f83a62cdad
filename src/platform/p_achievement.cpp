// The achievement front.
#include "platform/p_achievement.h"

#include "platform/shell_services.h"
#include "system/media_links.h"

#include <atomic>

namespace ov::platform {

namespace {
CAchievementControl* g_control = nullptr;
uint8_t g_known[ACHIEVEMENT_COUNT];
uint8_t g_unlocked[ACHIEVEMENT_COUNT];
uint8_t g_noNotice[ACHIEVEMENT_COUNT];
uint8_t g_state = 0, g_value = 0, g_resetByte = 0;
int32_t g_phase = 0;
// -1 marks a free entry because 0 is a valid achievement number. All 24 are written out: an entry
// missing from the list would start as 0 and look like a queued notice.
int g_queue[ACHIEVEMENT_QUEUE] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int g_slide = -240;
std::atomic<AchievementWatch> g_watch{nullptr};

bool InRange(int n)
{
    return n >= 0 && n < ACHIEVEMENT_COUNT;
}
} // namespace

bool CAchievementControl::Unlock(int)
{
    return true;
}

void CreateAchievementControl()
{
    if (!g_control)
        g_control = new CAchievementControl();
    // The game core reports its achievements through the link.
    ov::system::SetAchievementLink(p_achievement_is_unlocked, p_achievement_unlock);
}

// The link stays registered, so reports can still arrive; p_achievement_unlock then skips the
// control.
void DeleteAchievementControl()
{
    delete g_control;
    g_control = nullptr;
}

CAchievementControl* GetAchievementControl()
{
    return g_control;
}

bool p_achievement_is_unlocked(int n)
{
    return InRange(n) && g_known[n] && g_unlocked[n];
}

void p_achievement_unlock(int number, int value)
{
    ShellDebugOut("\n---unlock achievement check %d", number);
    // Loaded once, so the pointer tested is the pointer called even if SetAchievementWatch changes
    // it meanwhile. The watch runs before the unlocked check, so it hears of repeats too.
    if (AchievementWatch watch = g_watch.load())
        watch(number);
    if (!p_achievement_is_unlocked(number)) {
        ShellDebugOut("\n---unlock achievement exec");
        if (g_control)
            g_control->Unlock(number);
    }
    if (p_achievement_has_no_notice(number))
        return;
    g_phase = 0;
    // Only the low byte is kept: 300 becomes 44.
    g_value = static_cast<uint8_t>(value);
    g_state = 3;
    ShellLock(ShellLockId::Trophy);
    // Takes the first free entry, under the lock so that two callers cannot claim the same one.
    // With all 24 in use the number is not queued; a repeated number takes another entry.
    for (int& entry : g_queue) {
        if (entry == -1) {
            entry = number;
            break;
        }
    }
    ShellUnlock(ShellLockId::Trophy);
    g_resetByte = 0;
}

bool p_achievement_has_no_notice(int n)
{
    return InRange(n) && g_noNotice[n] == 1;
}

bool p_achievement_notice_reset()
{
    g_state = 1;
    g_value = 0;
    g_phase = 0;
    return true;
}

void p_achievement_notice_begin()
{
    g_state = 2;
    g_phase = 0;
}

int p_achievement_notice_phase()
{
    return g_phase;
}
void p_achievement_notice_slide_reset()
{
    g_slide = -240;
}
// -1 answers both a free entry and an index outside the queue.
int AchievementQueueEntry(int i)
{
    return i >= 0 && i < ACHIEVEMENT_QUEUE ? g_queue[i] : -1;
}
int AchievementNoticeState()
{
    return g_state;
}
int AchievementNoticeSlide()
{
    return g_slide;
}

// The control object, the link and the watch are kept.
void ResetAchievements()
{
    for (int& e : g_queue)
        e = -1;
    for (int i = 0; i < ACHIEVEMENT_COUNT; ++i)
        g_known[i] = g_unlocked[i] = g_noNotice[i] = 0;
    g_state = g_value = g_resetByte = 0;
    g_phase = 0;
    g_slide = -240;
}

void SetAchievementWatch(AchievementWatch watch)
{
    g_watch = watch;
}

}  // namespace ov::platform
