#include "model/data_access.h"

#include "engine/core/data_file.h"

namespace ov::model {

void SetModelDataRoot(const std::string& root)
{
    SetDataRoot(root.c_str());
}

std::string GetModelDataRoot()
{
    return GetDataRoot();
}

bool LoadDataFile(const char* name, std::vector<uint8_t>& out)
{
    out.clear();
    if (!name)
        return false;
    int32_t size = GetDataFileSize(name);
    if (size < 0)
        return false;
    out.resize(size_t(size));
    if (size == 0)
        return true;
    int32_t n = ReadDataFile(name, out.data(), 0, uint64_t(size));
    if (n != size) {
        out.clear();
        return false;
    }
    return true;
}

std::string MakeDataPath(const char* name, int folderCode)
{
    static const char* const kFolders[] = {nullptr,  nullptr, "bmp/",       "unit/",    "wave/",
                                           "mslot/", "mail/", "map/",       "rf/",      "NetSave/",
                                           "munit/", "bgm/",  "Data/rule/", "Data/slg/"};
    std::string path = "/";
    if (folderCode >= 2 && folderCode <= 13)
        path += kFolders[folderCode];
    path += name ? name : "";
    return path;
}

} // namespace ov::model
