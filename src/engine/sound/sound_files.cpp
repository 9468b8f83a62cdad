// Data-root paths for sounds and movies over the core's data-root lookup.
#include "engine/sound/sound_files.h"

#include <cstdio>

#include "engine/core/data_file.h"
#include "engine/core/path_fold.h"
#include "host/base/log.h"

using namespace ov::core;

namespace ov::sound {

// Maps sound and movie names to files under the data root and reads them whole. MakeSoundDiskPath
// turns backslashes into slashes and strips leading slashes before the containment check, so the
// check sees the form that is joined to the root; on failure its output is empty. ResolveSoundPath
// looks up the part below the root, and ReadSoundFile opens the path it returns.
bool MakeSoundDiskPath(const char* name, std::string* out)
{
    out->clear();
    if (!name)
        return false;
    std::string clean(name);
    for (char& c : clean)
        if (c == '\\')
            c = '/';
    const size_t start = clean.find_first_not_of('/');
    clean.erase(0, start == std::string::npos ? clean.size() : start);
    // Names from data and saves stay inside the data root.
    if (!IsContainedDataName(clean)) {
        ov::Log(ov::LogLevel::Warning, "sound", "refused a name outside the data root: %s", name);
        return false;
    }
    std::string path = std::string(GetDataRoot()) + clean;
    if (path.size() >= SOUND_PATH_MAX) {
        ov::Log(ov::LogLevel::Warning, "sound", "path too long: %s", name);
        return false;
    }
    *out = std::move(path);
    return true;
}

// Paths shorter than three characters stay unchanged.
void ReplaceLastThree(std::string* path, const char* with)
{
    if (path->size() >= 3)
        path->replace(path->size() - 3, 3, with);
}

std::string ResolveSoundPath(const std::string& path)
{
    const std::string root = GetDataRoot();
    // A path that is not below the root is returned as given, as is one whose lookup fails, so a
    // missing file shows up when it is opened.
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return path;
    std::string resolved;
    if (ResolveUnderRoot(root, std::string_view(path).substr(root.size()), resolved))
        return resolved;
    return path;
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
        // An empty file counts as success, since 0 bytes are wanted and read; a short read fails
        // and clears the output.
        ok = std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    if (!ok)
        out->clear();
    return ok;
}

}  // namespace ov::sound
