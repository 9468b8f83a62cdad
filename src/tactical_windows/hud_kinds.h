// Registers the battle screen's heads-up window kinds: the information
// panel (102), the HQ map (103), the unit table (104) and the thinking
// indicator (131).
#pragma once

namespace ov::tactical_windows {

void RegisterHudWindowKinds();

}  // namespace ov::tactical_windows
