// The tactical windows' one registration with the window factory (beside
// RegisterTacticsWindowKinds): the map window (kind 34) and the stack popup
// (kind 129) take the places of the tactical screen's children 0 and 5, the
// formation window (kind 110) child 8's, and the battle dialogs theirs
// (RegisterBattleDialogKinds, which runs with it).
#pragma once

namespace ov::tactical_windows {

void RegisterTacticalWindowKinds();

}  // namespace ov::tactical_windows
