// The battle-screen information windows' registration (beside
// RegisterTacticsWindowKinds): the turn-start banner (kind 70), the battle's
// small windows, the heads-up children (63-66, 73), the command and land
// panel (kind 147) and the visual map (child 71).
#pragma once

namespace ov::info_windows {

void RegisterInfoWindowKinds();

}  // namespace ov::info_windows
