// MAP6 as a story game with the demo hangar and the command menu, played by a pad script up to
// the formation window: side 0 ends its first phase through the command
// menu, then clicks its city (0, 0) in the placement step.
#pragma once

#include "info_windows/battle_small_windows.h"
#include "tactical_windows/pad_entry.h"
#include "tactical_windows/start_menu.h"

namespace tacentry {

inline constexpr const char* TO_THE_CITY = R"(wait phase 0 5
hex 6 6
frames 5
click right
wait open 59
frames 10
click left 1600 500
wait open 38
frames 10
click left
wait closed 38
wait answer 1209
wait phase 0 6
frames 40
hex 0 0
frames 5
click left
wait open 8
frames 20
)";

struct FormSortie : PadEntry
{
    FormSortie()
    {
        run.story = true;
        run.demoHangar = true;
    }
    void SetUp() override
    {
        PadEntry::SetUp();
        // The command menu ends the first phase.
        ov::tactical_windows::RegisterCommandMenuKinds();
        ov::info_windows::RegisterBattleInfoKinds();
    }
};

} // namespace tacentry
