// Registers the battle screen's information windows over the map with the
// tactical screen's child table: the land panel (63), the operator panel
// (64), the selection panel (65), the hex command result (66) and the
// real-fight overlay (73).
#pragma once

namespace ov::info_windows {

void RegisterHudInfoWindows();

}  // namespace ov::info_windows
