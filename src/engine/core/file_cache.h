// Loaded-file cache: LoadFileCached reads a whole data file into a buffer held
// by a FileData record. In the plain mode the caller owns the record; in the
// cached mode the record stays in a shared list under its name (with '\'
// folded to '/') and later requests return the same buffer. Every call runs
// under the "CFileSema" lock.
#pragma once

#include <cstdint>
#include <string>

namespace ov::core {

constexpr uint32_t FILE_DATA_NAME_MAX = 64;
constexpr uint32_t FILE_DATA_ROUND = 2048; // buffers are rounded up to this, tail zeroed

struct FileData
{
    FileData() = default;
    ~FileData(); // runs Release
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    // Releases what the record held, copies up to 63 characters of the name,
    // allocates the rounded zero-filled buffer and reads the whole file.
    // Returns the read's result (bytes, or -1; the record is then empty).
    int32_t Load(const char* name, int32_t size);
    // Frees the data when the record owns it; empties the record.
    void Release();

    char name[FILE_DATA_NAME_MAX] = {};
    uint8_t* data = nullptr; // from p_mem_new, alignment 16
    int32_t size = 0;        // file size in bytes (the buffer is larger)
    uint8_t ownsData = 1;    // clear it to keep the bytes after deleting the record
    std::string fullName;    // the whole name the cached list matches on
};

// Loads `name` whole. Returns the data, or null when the file is missing,
// empty or unreadable (`out` is then left alone). A non-zero low byte of
// `cacheFlag` selects the cached mode. A plain-mode caller owns *out and
// deletes it; to keep the bytes it clears ownsData first and later frees them
// with p_mem_free. A plain-mode caller that passes no `out` gets the bytes
// alone and frees them with p_mem_free.
uint8_t* LoadFileCached(const char* name, FileData** out, uint32_t cacheFlag);

// Removes the cached record with exactly this name (no folding) and frees its
// data; unknown names are ignored.
void RemoveCachedFile(const char* name);

} // namespace ov::core
