// What the home base is told when it is entered, and the title of the
// mission chosen there. Both are process-wide: the save and load window
// (reason 1), the tactical screen when a battle's results are built (reason
// 2, with the battle's last turn) and the briefing (reason 3) write the
// reason; the story's home command leaves a page command; the mission
// request page sets the title the battle shows.
#pragma once

#include <atomic>
#include <cstddef>

namespace ov::model {

enum HomeEntryReason
{
    HOME_ENTRY_NONE = 0,
    HOME_ENTRY_LOADED = 1,
    HOME_ENTRY_BATTLE_ENDED = 2,
    HOME_ENTRY_BRIEFING = 3,
};

// The save and load window's worker records its reason: reason and value
// are atomics for the main thread's read.
struct HomeEntryState
{
    std::atomic<int> reason{HOME_ENTRY_NONE};
    std::atomic<int> value{0};
    // 1 opens the mission requests, 2 the training list, on the next frame.
    int pendingCommand = 0;
    void* home = nullptr; // the home screen while it exists
};

HomeEntryState& GetHomeEntryState();
void SetHomeEntryReason(int reason, int value);

inline constexpr std::size_t kMissionTitleSize = 256;
// Titles are cut at the first character boundary at or after this byte.
inline constexpr std::size_t kMissionTitleCut = 40;

// Copies a Shift-JIS title (null: an empty one): one that is longer than 40
// bytes is cut at the first character boundary at or after byte 40, so a
// two-byte character is never split; two zero bytes end it.
void SetMissionTitle(const char* title);
const char* GetMissionTitle();
void ClearMissionTitle();

} // namespace ov::model
