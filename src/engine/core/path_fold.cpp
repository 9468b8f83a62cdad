// Host lookups of data names (see path_fold.h).
#include "engine/core/path_fold.h"
#include "engine/core/sjis.h"
#include "host/base/text_code.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::core {

namespace {

// Maps only a-z onto A-Z by the distance between the two ranges: 'c' gives 2 + 'A', which is 'C'.
// The locale plays no part, and bytes from 0x80 up come back unchanged.
inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Accepts folders as well as files, so ResolveUnderRoot can use it on the components in the middle
// of a path. Any stat failure counts as absent.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A UTF-8 spelling against a disk name: ASCII letters fold, every other
// byte compares exactly (UTF-8 never hides an ASCII byte inside a character).
bool Utf8NameEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool HasHighBytes(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// Finds the entry of `folder` whose name matches `component`; appends it.
// `utf8` is the component's UTF-8 spelling (empty when it has none).
bool MatchComponent(std::string& folder, std::string_view component, std::string_view utf8 = {})
{
    // An empty folder string is opened as ".", so an empty root searches the working directory.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        // Entries are tested in readdir order, which is unspecified: where several names match,
        // the file system decides which one is taken.
        if ((!utf8.empty() && Utf8NameEquals(e->d_name, utf8)) || DataNameEquals(e->d_name, component)) {
            // The name is copied before closedir, since the entry's memory belongs to the open
            // directory.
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
        // A pair is compared whole: 83 61 and 83 41 are different characters although 61 and 41
        // are 'a' and 'A'. A lead byte at the very end has no trail byte and is compared as a
        // single byte.
        if (ov::core::IsSjisLeadByte(ca) && i + 1 < a.size()) {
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
    // The "<=" lets a name that ends in a separator pass through once more with an empty last
    // component. In "a/.." the second component starts at 2, runs to the end and is refused;
    // "a..b" passes because only a whole component counts.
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
    // Set before the containment test, so that the failure returns below still leave the folded
    // name in `out`.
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
        // The old length lets a failed spelling be cut off again, because MatchComponent needs the
        // folder alone. With only "data" on disk, "Data/x" under "/g/" tries "/g/Data", goes back
        // to "/g/" and continues as "/g/data/".
        const size_t before = path.size();
        const std::string spelled = HasHighBytes(comp) ? DiskSpelling(comp) : std::string();
        path += spelled.empty() ? comp : std::string_view(spelled);
        if (!Exists(path)) {
            path.resize(before);
            if (!MatchComponent(path, comp, spelled))
                return false;
        }
        // A separator is added only where the name had one, so a last component without one stays
        // bare.
        if (end < folded.size())
            path += '/';
    }
    out = path;
    return true;
}

std::string DiskSpelling(std::string_view component)
{
    std::string utf8;
    if (HasHighBytes(component) && ov::Cp932ToUtf8(component, utf8))
        return utf8;
    return std::string(component);
}

bool ResolveForWrite(const std::string& root, std::string_view name, std::string& out)
{
    // A file that exists under another case is written under its disk spelling, so no second file
    // appears beside it.
    if (ResolveUnderRoot(root, name, out))
        return true;
    if (!IsContainedDataName(name))
        return false;
    std::string folded(name);
    for (char& c : folded)
        if (c == '\\')
            c = '/';
    const size_t slash = folded.rfind('/');
    const std::string leaf = DiskSpelling(slash == std::string::npos ? std::string_view(folded)
                                                                     : std::string_view(folded).substr(slash + 1));
    // A name that ends in a separator has no file part.
    if (leaf.empty())
        return false;
    if (slash == std::string::npos) {
        out = root + leaf;
        return true;
    }
    std::string folder;
    // The parent folder must already exist; no folder is created here.
    if (!ResolveUnderRoot(root, std::string_view(folded).substr(0, slash), folder))
        return false;
    out = folder + "/" + leaf;
    return true;
}

// pread takes its own offset and leaves the descriptor's position alone. A length of 0 succeeds
// without a read; after a failure the buffer may be partly filled.
bool ReadHostRange(int fd, void* buffer, size_t length, uint64_t offset)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before `length` bytes were read.
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace ov::core
