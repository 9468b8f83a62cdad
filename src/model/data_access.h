// Whole-file reads of the data tables from the data root.
//
// Names come as the game writes them ("DATA/SLG/LAND.DAT", "/Chara/CHARA.DAT",
// "Data/rule/CLASS0.RUL") and go through the engine's data-file layer: the
// preload cache, the registered packs, then the disk under the data root
// (case-insensitive per component; names never leave the root).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {

// Sets the folder that holds the data (default: "windowsroot" next to the program);
// the same root as the engine's SetDataRoot.
void SetModelDataRoot(const std::string& root);
std::string GetModelDataRoot();

// Reads the named file whole; false when it is missing, unreadable or refused.
bool LoadDataFile(const char* name, std::vector<uint8_t>& out);

// Forms a data path: the root "/", a sub-folder chosen by the folder code, then the name.
std::string MakeDataPath(const char* name, int folderCode);

} // namespace ov::model
