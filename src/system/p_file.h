// Console-style read-only file calls: opening reads the whole data file
// (preload cache, packs, data root) into memory; reads copy out of it; writing
// does nothing.
#pragma once

#include <cstdint>

namespace ov::system {

constexpr uint32_t PFILE_PATH_MAX = 260;

struct PFile
{
    int32_t state = -1;      // 0 open, -1 after a failed open or when closed
    uint8_t* data = nullptr; // the whole file (block allocator, zero-filled)
    uint32_t position = 0;   // 0 after open; the reads take their own position
    int32_t size = 0;
    char path[PFILE_PATH_MAX] = {}; // with '\' turned into '/'
};

// 0 on success, -1 when the file is missing or cannot be read. `mode` is unused.
int32_t p_file_open(PFile* file, const char* path, int32_t mode);
// Copies `length` bytes from `position` when the whole range lies in the file;
// otherwise copies nothing and returns 0 (no partial reads).
int64_t p_file_read(PFile* file, void* buffer, int64_t length, int64_t position);
// Frees the data and clears the record; harmless on a failed open.
void p_file_close(PFile* file);
// Writes nothing; returns 0.
int64_t p_file_write(PFile* file, const void* buffer, int64_t length, int64_t position);
// 0 when the data file exists with a size above 0, else -1.
int32_t p_file_exists(const void* ignored, const char* path);

}  // namespace ov::system
