// The information windows' registration.
#include "info_windows/info_windows.h"

#include "info_windows/battle_small_windows.h"
#include "info_windows/command_panel.h"
#include "info_windows/hud_info_windows.h"
#include "info_windows/lists_window.h"
#include "info_windows/unit_detail.h"
#include "info_windows/turn_start_window.h"
#include "info_windows/visual_map.h"
#include "tactics/standin/tac_child_windows.h"

using namespace ov::app;
using namespace ov::tactics;

namespace ov::info_windows {

// Serves two registries: the command panel goes to the window factory by its kind, while the
// heads-up windows and the two set directly below go to the tactical screen's child table by
// number.
void RegisterInfoWindowKinds()
{
    RegisterTurnBannerKinds();
    RegisterBattleInfoKinds();
    RegisterHudInfoWindows();
    RegisterCommandPanelKind();
    RegisterVisualMapChild();
    // Creators without captures, so each call makes a new window.
    SetTacticsChildCreator(67, [](int) -> GWindow* { return new SLGUnitDetailWindow; });
    SetTacticsChildCreator(72, [](int) -> GWindow* { return new SLGListsInfo; });
}

}  // namespace ov::info_windows
