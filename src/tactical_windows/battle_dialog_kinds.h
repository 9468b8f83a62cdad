// Registers the battle screen's dialogs: the forecast (kind 77), the pack
// dialog (90), the occupation popup (125), the supply and repair dialog
// (127) and the income notice (132) with the window factory, and the spoils
// notice (child 44) and the merge dialog (child 45) with the tactical
// screen's child table.
#pragma once

namespace ov::tactical_windows {

void RegisterBattleDialogKinds();

}  // namespace ov::tactical_windows
