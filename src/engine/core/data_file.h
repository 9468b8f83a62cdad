// Data file access: every data file of the game is read through
// GetDataFileSize and ReadDataFile. A data path is relative to the data root
// ("DATA/SLG/SKILL.DAT"); one leading '/' or '\' is dropped. Reading looks in
// the file preload cache, then the registered packs (last registered first),
// then the disk under the data root.
//
// Disk lookups fold '\' to '/' and match each path component
// case-insensitively. Names never leave the data root: absolute host paths,
// drive letters and ".." components are refused (-1 and one log line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ov::core {

constexpr size_t DATA_KEY_MAX = 255; // characters of a path that make its pack key

// Size in bytes of a data file (pack first, then disk), or -1 when missing.
// The preload cache is not consulted.
int32_t GetDataFileSize(const char* path);

// Reads `length` bytes (0 = up to the end) from `offset` into `buffer`.
// Returns the byte count, or -1 when the file is missing or cannot deliver the
// requested range (a short file counts as missing).
int32_t ReadDataFile(const char* path, void* buffer, uint64_t offset, uint64_t length);

// The disk step of ReadDataFile alone: no cache, no packs.
int32_t ReadDiskFile(const char* path, void* buffer, uint64_t offset, uint64_t length);

// Size of a disk file under the data root, or -1.
int32_t GetDiskFileSize(const char* path);

// Writes data root + path (every leading separator removed, no folding) into
// `out`. Returns false, writing an empty text, when it does not fit.
bool MakeDiskPath(char* out, const char* path, size_t capacity);

// Copies the pack-key text of a path into `out` (room for DATA_KEY_MAX + 1):
// one leading separator dropped, at most 255 characters, 'a'..'z' upper-cased,
// nothing else changed ('/' and '\' stay distinct). Returns its length.
size_t MakeUpperKey(char* out, const char* path);

// CalcNameHash of MakeUpperKey(path): the key a pack stores for the path.
uint32_t MakePackKey(const char* path);

// Host path of a data path under the data root, with '\' folded to '/' and
// each component matched case-insensitively against the disk. Returns false
// when the name would leave the root or does not exist (`out` then holds the
// unfolded candidate, for error messages).
bool ResolveDiskPath(const char* path, std::string& out);

// Folder of the running program, ending with '/'.
const char* GetProgramFolder();
// Data root: "windowsroot/" in the program folder, unless SetDataRoot chose
// another. Ends with '/'.
const char* GetDataRoot();
// Chooses the data root explicitly (tests and tools). A trailing '/' is added
// when missing. Call before other threads read data files.
void SetDataRoot(const char* hostFolder);

// Creates program folder + name; remembers that path plus '/' as the
// created-folder path. True only when the folder was newly made.
bool CreateProgramFolder(const char* name);
const char* GetCreatedFolderPath();

const char* GetSystemSaveName();           // "SYSTEM.SAV"
const char* GetGameDataSaveName(int slot); // "GAMEDATA%02d.SAV", kept until the next call

// Copies `name` into `out`; when its last three characters spell GTF, GXT or
// GNF in any case they become "png". Returns `out`.
char* MapTextureExtension(const char* name, char* out, size_t capacity);

} // namespace ov::core
