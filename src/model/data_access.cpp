#include "model/data_access.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace ov::model {

namespace {

std::mutex g_rootMutex;
std::string g_root;

std::string DefaultRoot()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "windowsroot";
    exe[n] = 0;
    std::string path(exe);
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/windowsroot";
}

// Finds the entry of dir whose name equals part case-insensitively (exact match first).
bool MatchComponent(const std::string& dir, const std::string& part, std::string& found)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (part == e->d_name) {
            found = e->d_name;
            ok = true;
            break;
        }
        if (!ok && strcasecmp(part.c_str(), e->d_name) == 0) {
            found = e->d_name;
            ok = true;
        }
    }
    closedir(d);
    return ok;
}

} // namespace

void SetModelDataRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_root = root;
}

const std::string& GetModelDataRoot()
{
    std::lock_guard<std::mutex> lock(g_rootMutex);
    if (g_root.empty())
        g_root = DefaultRoot();
    return g_root;
}

bool LoadDataFile(const char* name, std::vector<uint8_t>& out)
{
    out.clear();
    if (!name)
        return false;
    std::string path = GetModelDataRoot();
    std::string rel(name);
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    size_t pos = 0;
    while (pos < rel.size()) {
        size_t end = rel.find('/', pos);
        if (end == std::string::npos)
            end = rel.size();
        std::string part = rel.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return false; // never leave the data root
        std::string found;
        if (!MatchComponent(path, part, found))
            return false;
        path += "/" + found;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ok = true;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    if (!ok)
        out.clear();
    return ok;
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
