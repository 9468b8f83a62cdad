/*
 * Connects dialog kinds to functions that build their windows. GWindowMaker and the tactics child
 * table each store a creator per number and call it when such a window is wanted, so registration
 * has to come before the first request.
 */
#include "tactical_windows/battle_dialog_kinds.h"

#include "app/window_maker.h"
#include "tactical_windows/forecast_window.h"
#include "tactical_windows/merge_window.h"
#include "tactical_windows/notice_windows.h"
#include "tactical_windows/supply_window.h"
#include "tactical_windows/weapon_change_window.h"

using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

// Gives each window class a plain function of the one signature the factory takes; the first
// argument is ignored.
template <class W> GWindow* MakeDialog(int, int width, int height, int x, int y)
{
    return new W(width, height, x, y);
}

} // namespace

void RegisterBattleDialogKinds()
{
    GWindowMaker::Register(KIND_FORECAST, MakeDialog<GWinTacForecast>);
    GWindowMaker::Register(KIND_WEAPON_CHANGE, MakeDialog<GWinWeaponChange>);
    GWindowMaker::Register(KIND_OCCUPY, MakeDialog<GWinOccupy>);
    GWindowMaker::Register(KIND_SUPPLY, MakeDialog<GWinSupply>);
    GWindowMaker::Register(KIND_INCOME, MakeDialog<GWinIncome>);
    SetTacticsChildCreator(44, [](int) -> GWindow* { return new GWinSpoil; });
    SetTacticsChildCreator(TAC_CHILD_MERGE, [](int) -> GWindow* { return new GWinMerge(0, 0, 0, 0); });
}

}  // namespace ov::tactical_windows
