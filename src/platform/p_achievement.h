// The achievement front: takes the game's achievement reports, asks the control
// object to unlock them (nothing on this platform) and queues a notice.
#pragma once

#include <cstdint>

namespace ov::platform {

class CAchievementControl
{
public:
    virtual ~CAchievementControl() = default;
    bool Unlock(int number);
};

constexpr int ACHIEVEMENT_COUNT = 28;
constexpr int ACHIEVEMENT_QUEUE = 24;

void CreateAchievementControl();
void DeleteAchievementControl();
CAchievementControl* GetAchievementControl();

bool p_achievement_is_unlocked(int number);
void p_achievement_unlock(int number, int value);
bool p_achievement_has_no_notice(int number);
bool p_achievement_notice_reset();
void p_achievement_notice_begin();
int p_achievement_notice_phase();
void p_achievement_notice_slide_reset();
// The queue of notices (-1 a free entry), for tests and a future notice screen.
int AchievementQueueEntry(int index);
int AchievementNoticeState();
int AchievementNoticeSlide();
void ResetAchievements();
// A watch told of every achievement the game reports, in the order reported
// (tools print them); null removes it.
using AchievementWatch = void (*)(int number);
void SetAchievementWatch(AchievementWatch watch);

}  // namespace ov::platform
