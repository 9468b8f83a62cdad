// How fights are shown, as the screens' side decides it. The turn thread and
// the map command thread ask it at every execution; whoever owns the user
// options installs the source (the program does; tools only when asked).
// Without a source no fight is shown as a 3D battle.
#pragma once

namespace ov::rules {

// The battle display mode (1: every shown fight as a 3D battle), and
// whether every fight is shown, not only those of human sides.
using FightDisplayModeSource = int (*)();
void SetFightDisplaySource(FightDisplayModeSource mode, bool showAllFights = false);
// True when the installed source answers mode 1.
bool IsRealFightDisplayOn();
bool IsShowAllFightsOn();

} // namespace ov::rules
