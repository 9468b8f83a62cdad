// The tactical windows' registration.
#include "tactical_windows/tactical_windows.h"

#include "tactical_windows/battle_dialog_kinds.h"
#include "tactical_windows/form_unit_window.h"
#include "tactical_windows/hud_kinds.h"
#include "tactical_windows/map_window.h"
#include "tactical_windows/stack_popup.h"

namespace ov::tactical_windows {

// Registers the tactical windows by calling five registration functions in a fixed order: map
// window, stack popup, battle dialogs, HUD windows and formation window.
void RegisterTacticalWindowKinds()
{
    RegisterMapWindowKind();
    RegisterStackPopupKind();
    RegisterBattleDialogKinds();
    RegisterHudWindowKinds();
    RegisterFormUnitKind();
}

}  // namespace ov::tactical_windows
