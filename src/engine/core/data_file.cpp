// Data file access: preload cache, then packs, then the disk under the data
// root. Paths for the program folder, the data root and the save names.
#include "engine/core/data_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/data_range.h"
#include "engine/core/name_hash.h"
#include "engine/core/pack.h"
#include "engine/core/path_fold.h"
#include "engine/core/preload_cache.h"
#include "host/base/log.h"
#include "host/kernel/kernel.h"

namespace ov::core {

namespace {

// The largest int32_t, the type in which sizes and byte counts are returned, with -1 kept for
// failure.
constexpr uint64_t DATA_FILE_MAX = 0x7FFFFFFF; // data files stay below 2 GiB

std::once_flag g_folderOnce;
std::string g_programFolder;
std::once_flag g_rootOnce;
std::string g_dataRoot;
std::string g_createdFolder;

inline bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Used for pack keys, where a second leading separator stays part of the key; disk paths drop them
// all.
const char* DropOneSeparator(const char* path)
{
    return IsSeparator(*path) ? path + 1 : path;
}

const char* DropAllSeparators(const char* path)
{
    while (IsSeparator(*path))
        ++path;
    return path;
}

void InitProgramFolder()
{
    char buffer[4096];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    // A result that fills the buffer may be cut, so it is treated like a failure: the name becomes
    // empty and the folder falls back to "./". Otherwise "/opt/game/run" gives "/opt/game/".
    std::string exe(buffer, n < sizeof(buffer) ? n : 0);
    const size_t slash = exe.rfind('/');
    g_programFolder = (slash == std::string::npos) ? std::string("./") : exe.substr(0, slash + 1);
}

void InitDataRoot()
{
    if (g_dataRoot.empty())
        g_dataRoot = std::string(GetProgramFolder()) + "windowsroot/";
}

// Resolves a data path under the root for the disk step; logs names that
// would leave it. Every leading separator is dropped first.
bool DiskPathOf(const char* path, std::string& out)
{
    const char* rel = DropAllSeparators(path);
    if (!IsContainedDataName(rel)) {
        // An empty name, or one made only of separators, is refused without a log line.
        if (*rel)
            ov::Log(ov::LogLevel::Warning, "data", "refused a name outside the data root: \"%s\"", path);
        return false;
    }
    return ResolveUnderRoot(GetDataRoot(), rel, out);
}

} // namespace

// Only ASCII letters change, whatever the locale, so "/data/a.dat" becomes "DATA/A.DAT". Pack
// lookups depend on this exact text, since its hash is the key.
size_t MakeUpperKey(char* out, const char* path)
{
    path = DropOneSeparator(path);
    size_t n = 0;
    // Paths that share their first 255 characters after the dropped separator get the same key.
    while (n < DATA_KEY_MAX && path[n]) {
        const char c = path[n];
        out[n] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        ++n;
    }
    out[n] = '\0';
    return n;
}

uint32_t MakePackKey(const char* path)
{
    char key[DATA_KEY_MAX + 1];
    const size_t n = MakeUpperKey(key, path);
    return CalcNameHash(key, n);
}

int32_t GetDiskFileSize(const char* path)
{
    if (!path)
        return -1;
    std::string host;
    if (!DiskPathOf(path, host))
        return -1;
    struct stat st;
    // Folders and other non-regular files count as missing.
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    if (static_cast<uint64_t>(st.st_size) > DATA_FILE_MAX)
        return -1;
    return static_cast<int32_t>(st.st_size);
}

int32_t GetDataFileSize(const char* path)
{
    if (!path)
        return -1;
    // A size of 0 is a valid answer, so only a negative one sends the lookup on to the disk.
    const int32_t packed = GetPackRegistry().GetSize(MakePackKey(path));
    if (packed >= 0)
        return packed;
    return GetDiskFileSize(path);
}

int32_t ReadDiskFile(const char* path, void* buffer, uint64_t offset, uint64_t length)
{
    if (!path)
        return -1;
    std::string host;
    if (!DiskPathOf(path, host))
        return -1;
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int32_t result = -1;
    struct stat st;
    // The size comes from the open descriptor, so it belongs to the very file being read even if
    // the path is replaced meanwhile. Each failed test leaves result at -1 and still reaches the
    // close.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        // A short file counts as missing: the whole range must be there.
        if (ResolveDataRange(size, offset, length) && length <= DATA_FILE_MAX && (buffer || length == 0)) {
            if (ReadHostRange(fd, buffer, length, offset))
                result = static_cast<int32_t>(length);
        }
    }
    ::close(fd);
    return result;
}

// Tries the sources in order and returns the first answer that is not negative; 0 bytes is a
// success. The damaged pointer separates a broken pack entry from one that gave no data for
// another reason, so that only the former is logged.
int32_t ReadDataFile(const char* path, void* buffer, uint64_t offset, uint64_t length)
{
    if (!path)
        return -1;
    const int32_t cached = GetFilePreloadCache().CopyOut(path, buffer, offset, length);
    if (cached >= 0)
        return cached;
    const PackFile* damaged = nullptr;
    const int32_t packed = GetPackRegistry().Read(MakePackKey(path), buffer, offset, length, &damaged);
    if (packed >= 0)
        return packed;
    if (!damaged)
        return ReadDiskFile(path, buffer, offset, length);
    // The pack's entry is damaged: say so by name, then try the loose file.
    const int32_t loose = GetDiskFileSize(path);
    if (loose < 0) {
        ov::Log(ov::LogLevel::Error, "data", "%s: the entry in %s is damaged and there is no loose file", path,
                damaged->GetPath().c_str());
        return -1;
    }
    ov::Log(ov::LogLevel::Warning, "data", "%s: the entry in %s is damaged; the loose file is read instead", path,
            damaged->GetPath().c_str());
    return ReadDiskFile(path, buffer, offset, length);
}

bool ResolveDiskPath(const char* path, std::string& out)
{
    if (!path) {
        out.clear();
        return false;
    }
    return DiskPathOf(path, out);
}

bool MakeDiskPath(char* out, const char* path, size_t capacity)
{
    if (!out || capacity == 0)
        return false;
    const char* rel = DropAllSeparators(path ? path : "");
    const int n = std::snprintf(out, capacity, "%s%s", GetDataRoot(), rel);
    // snprintf returns the length the whole text needs, without the NUL. A root "/g/" with "A.DAT"
    // needs 8 characters, so a capacity of 8 fails and 9 fits.
    if (n < 0 || static_cast<size_t>(n) >= capacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

const char* GetProgramFolder()
{
    std::call_once(g_folderOnce, InitProgramFolder);
    return g_programFolder.c_str();
}

// The pointer belongs to g_dataRoot, so a later SetDataRoot may invalidate it; copy the text if it
// must outlast such a call.
const char* GetDataRoot()
{
    std::call_once(g_rootOnce, InitDataRoot);
    return g_dataRoot.c_str();
}

// Using up the once flag keeps a later GetDataRoot from running InitDataRoot. If the default was
// already built, it is simply overwritten.
void SetDataRoot(const char* hostFolder)
{
    std::call_once(g_rootOnce, [] {}); // the default is no longer wanted
    g_dataRoot = hostFolder ? hostFolder : "";
    if (g_dataRoot.empty() || g_dataRoot.back() != '/')
        g_dataRoot += '/';
}

bool CreateProgramFolder(const char* name)
{
    const std::string path = std::string(GetProgramFolder()) + (name ? name : "");
    // Stored before the attempt, so GetCreatedFolderPath names this folder even when it already
    // existed or could not be made.
    g_createdFolder = path + "/";
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

const char* GetCreatedFolderPath()
{
    return g_createdFolder.c_str();
}

const char* GetSystemSaveName()
{
    return "SYSTEM.SAV";
}

// All callers share one static buffer, so copy the name before asking for another slot. Slot 3
// gives "GAMEDATA03.SAV"; the width of two is a minimum, so slot 100 gives "GAMEDATA100.SAV".
const char* GetGameDataSaveName(int slot)
{
    static char name[MAX_PATH] = "GAMEDATA00.SAV";
    std::snprintf(name, sizeof(name), "GAMEDATA%02d.SAV", slot);
    return name;
}

char* MapTextureExtension(const char* name, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return out;
    std::snprintf(out, capacity, "%s", name ? name : "");
    const size_t n = std::strlen(out);
    // Works on the text already cut to capacity, and no dot is required before the three letters.
    // The replacement has the same length, so "a.GTF" becomes "a.png" with its terminator in
    // place.
    if (n >= 3) {
        char ext[4];
        for (int i = 0; i < 3; ++i) {
            const char c = out[n - 3 + i];
            ext[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        ext[3] = '\0';
        if (!std::strcmp(ext, "GTF") || !std::strcmp(ext, "GXT") || !std::strcmp(ext, "GNF"))
            std::memcpy(out + n - 3, "png", 3);
    }
    return out;
}

} // namespace ov::core
