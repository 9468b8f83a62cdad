// The start-up's check of the data root: before any window or worker exists, the
// program makes sure the folder holds its data (the packs, or the loose files
// the start-up reads first). Without it the program would report every file it
// misses and then sit on an empty loading screen; instead it says once which
// folder it looked in and what is missing, and ends.
#pragma once

#include <string>

// True when the data root holds the game's data; otherwise false and `report`
// names the folder searched and what is missing, ready to show.
bool ShellCheckDataRoot(std::string* report);
