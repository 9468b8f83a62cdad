// Host lookups of data names (see path_fold.h).
#include "engine/core/path_fold.h"
#include "engine/core/sjis.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Finds the entry of `folder` whose name matches `component`; appends it.
bool MatchComponent(std::string& folder, std::string_view component)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        if (DataNameEquals(e->d_name, component)) {
            folder += e->d_name;
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool DataNameEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ov::IsSjisLeadByte(ca) && i + 1 < a.size()) {
            if (ca != cb || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (FoldAscii(ca) != FoldAscii(cb))
            return false;
    }
    return true;
}

bool IsContainedDataName(std::string_view name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool ResolveUnderRoot(const std::string& root, std::string_view name, std::string& out)
{
    std::string folded(name);
    for (char& c : folded)
        if (c == '\\')
            c = '/';
    out = root + folded;
    if (!IsContainedDataName(name))
        return false;
    if (Exists(out))
        return true;

    // Component by component, keeping the spelling found on disk.
    std::string path = root;
    size_t start = 0;
    while (start < folded.size()) {
        size_t end = folded.find('/', start);
        if (end == std::string::npos)
            end = folded.size();
        const std::string_view comp = std::string_view(folded).substr(start, end - start);
        start = end + 1;
        if (comp.empty() || comp == ".")
            continue;
        const size_t before = path.size();
        path += comp;
        if (!Exists(path)) {
            path.resize(before);
            if (!MatchComponent(path, comp))
                return false;
        }
        if (end < folded.size())
            path += '/';
    }
    out = path;
    return true;
}

bool ReadHostRange(int fd, void* buffer, size_t length, uint64_t offset)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}
