// The start-up's check of the data root: before any window or worker exists, the
// program makes sure the folder holds its data (the packs, or the loose files
// the start-up reads first). Without it the program would report every file it
// misses and then sit on an empty loading screen; instead it says once which
// folder it looked in and what is missing, and ends. With packs present it opens
// each pack's directory and reads the entries the start needs from them; a
// damaged pack or entry that no loose file stands in for ends the start the
// same way, naming what is damaged.
#pragma once

#include <string>

namespace ov::platform {

// True when the data root holds the game's data; otherwise false and `report`
// names the folder searched and what is missing or damaged, ready to show.
bool ShellCheckDataRoot(std::string* report);

}  // namespace ov::platform
