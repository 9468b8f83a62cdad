// Whole-file reads of the data tables from the data root.
//
// Names come as the game writes them ("DATA/SLG/LAND.DAT", "/Chara/CHARA.DAT",
// "Data/rule/CLASS0.RUL"): a leading slash is dropped, '\' folds to '/', and
// each path component is matched case-insensitively on disk. Names that try
// to leave the data root (absolute after the fold, "..") are refused.
// This is the model's own small reader until the engine's data-file layer
// serves the same requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {

// Sets the folder that holds the data (default: "windowsroot" next to the program).
void SetModelDataRoot(const std::string& root);
const std::string& GetModelDataRoot();

// Reads the named file whole; false when it is missing, unreadable or refused.
bool LoadDataFile(const char* name, std::vector<uint8_t>& out);

// Forms a data path: the root "/", a sub-folder chosen by the folder code, then the name.
std::string MakeDataPath(const char* name, int folderCode);

} // namespace ov::model
