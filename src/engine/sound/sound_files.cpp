// Data-root paths for sounds and movies, with case-insensitive lookup one
// component at a time (names in the data mix case).
#include "engine/sound/sound_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_rootLock;
std::string g_root;

std::string DefaultRoot()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "windowsroot";
    std::string dir(exe, static_cast<size_t>(n));
    dir.resize(dir.rfind('/') + 1);
    return dir + "windowsroot";
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

void SetSoundDataRoot(const std::string& root)
{
    std::lock_guard<std::mutex> hold(g_rootLock);
    g_root = root;
    while (g_root.size() > 1 && g_root.back() == '/')
        g_root.pop_back();
}

std::string GetSoundDataRoot()
{
    std::lock_guard<std::mutex> hold(g_rootLock);
    if (g_root.empty())
        g_root = DefaultRoot();
    return g_root;
}

bool MakeSoundDiskPath(const char* name, std::string* out)
{
    out->clear();
    if (!name || !*name)
        return false;
    std::string clean(name);
    for (char& c : clean)
        if (c == '\\')
            c = '/';
    size_t start = clean.find_first_not_of('/');
    if (start == std::string::npos) {
        std::fprintf(stderr, "sound: empty file name\n");
        return false;
    }
    clean.erase(0, start);
    // Names from data and saves stay inside the data root.
    bool unsafe = clean.find(':') != std::string::npos;
    for (size_t pos = 0; pos <= clean.size() && !unsafe;) {
        size_t end = clean.find('/', pos);
        if (end == std::string::npos)
            end = clean.size();
        if (clean.compare(pos, end - pos, "..") == 0)
            unsafe = true;
        pos = end + 1;
    }
    if (unsafe) {
        std::fprintf(stderr, "sound: refused a name outside the data root: %s\n", name);
        return false;
    }
    std::string path = GetSoundDataRoot() + "/" + clean;
    if (path.size() >= SOUND_PATH_MAX) {
        std::fprintf(stderr, "sound: path too long: %s\n", name);
        return false;
    }
    *out = std::move(path);
    return true;
}

void ReplaceLastThree(std::string* path, const char* with)
{
    if (path->size() >= 3)
        path->replace(path->size() - 3, 3, with);
}

std::string ResolveSoundPath(const std::string& path)
{
    if (Exists(path))
        return path;
    const std::string root = GetSoundDataRoot();
    if (path.compare(0, root.size(), root) != 0 || path.size() <= root.size() || path[root.size()] != '/')
        return path;
    std::string dir = root;
    size_t pos = root.size() + 1;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        std::string next = dir + "/" + part;
        if (!Exists(next)) {
            DIR* d = opendir(dir.c_str());
            if (!d)
                return path;
            bool found = false;
            while (dirent* e = readdir(d)) {
                if (strcasecmp(e->d_name, part.c_str()) == 0) {
                    next = dir + "/" + e->d_name;
                    found = true;
                    break;
                }
            }
            closedir(d);
            if (!found)
                return path;
        }
        dir = next;
    }
    return dir;
}

bool ReadSoundFile(const std::string& path, std::vector<uint8_t>* out)
{
    out->clear();
    FILE* f = std::fopen(ResolveSoundPath(path).c_str(), "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(static_cast<size_t>(size));
        ok = std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    if (!ok)
        out->clear();
    return ok;
}
