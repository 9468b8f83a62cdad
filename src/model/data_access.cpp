#include "model/data_access.h"

#include "engine/core/data_file.h"

using namespace ov::core;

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
        // A pack entry found damaged on this read is passed over from now on:
        // the loose file beside it, when there is one, has its own size.
        int32_t again = GetDataFileSize(name);
        if (again >= 0 && again != size) {
            out.resize(size_t(again));
            if (again == 0 || ReadDataFile(name, out.data(), 0, uint64_t(again)) == again)
                return true;
        }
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
