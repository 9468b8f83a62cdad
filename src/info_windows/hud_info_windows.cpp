/*
 * Ties five child numbers of the tactical screen to functions that make the matching window, so
 * that the screen's child table can create them by number.
 */
#include "info_windows/hud_info_windows.h"

#include "info_windows/command_result_window.h"
#include "info_windows/land_info_window.h"
#include "info_windows/operator_window.h"
#include "info_windows/real_fight_overlay.h"
#include "info_windows/selecting_window.h"
#include "tactics/standin/tac_child_windows.h"

using namespace ov::app;
using namespace ov::tactics;

namespace ov::info_windows {

void RegisterHudInfoWindows()
{
    // The creators ignore their argument and keep no pointer to the window they return.
    SetTacticsChildCreator(63, [](int) -> GWindow* { return new SLGLandInfo; });
    SetTacticsChildCreator(64, [](int) -> GWindow* { return new SLGOperatorInfo; });
    SetTacticsChildCreator(65, [](int) -> GWindow* { return new SLGSelectingInfo; });
    SetTacticsChildCreator(66, [](int) -> GWindow* { return new SLGCommandDialog; });
    SetTacticsChildCreator(73, [](int) -> GWindow* { return new SLGZezoZovevUI; });
}

}  // namespace ov::info_windows
