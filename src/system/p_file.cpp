// Whole-file read-only files (see p_file.h).
#include "system/p_file.h"

#include <cstring>

#include "engine/core/data_file.h"
#include "engine/core/p_mem.h"

using namespace ov::core;

namespace ov::system {

namespace {

// Capacity must be at least 1, since the terminator is always written. Longer paths are cut to
// capacity - 1 characters, and a null path gives an empty string.
void CopyFolded(char* out, size_t capacity, const char* path)
{
    size_t n = 0;
    for (; path && path[n] && n + 1 < capacity; ++n)
        out[n] = path[n] == '\\' ? '/' : path[n];
    out[n] = '\0';
}

// Drops the data pointer without freeing it, so p_file_close frees the block first, and an open
// record must be closed before it is opened again.
void Clear(PFile* file)
{
    *file = PFile{};
    file->state = -1;
}

} // namespace

int32_t p_file_open(PFile* file, const char* path, int32_t /*mode*/)
{
    if (!file)
        return -1;
    Clear(file);
    if (!path)
        return -1;
    CopyFolded(file->path, sizeof(file->path), path);
    const int32_t size = GetDataFileSize(file->path);
    if (size < 0)
        return -1;
    // One spare byte keeps the block valid for an empty file.
    auto* data = static_cast<uint8_t*>(p_mem_new(16, static_cast<size_t>(size) + 1));
    if (!data)
        return -1;
    // A short read counts as failure too. The record's data is not set yet, so a later close frees
    // nothing twice.
    if (size > 0 && ReadDataFile(file->path, data, 0, static_cast<uint64_t>(size)) != size) {
        p_mem_free(data);
        return -1; // known but unreadable: a failed open, not a zero-filled file
    }
    file->data = data;
    file->size = size;
    file->state = 0;
    return 0;
}

int64_t p_file_read(PFile* file, void* buffer, int64_t length, int64_t position)
{
    if (!file || file->state != 0 || !file->data || length <= 0 || position < 0)
        return 0;
    // Subtracting avoids the overflow that position + length could cause. With size 10 and
    // position 8, a length of 3 exceeds the remaining 2 and is refused.
    if (position > file->size || length > file->size - position)
        return 0;
    std::memcpy(buffer, file->data + position, static_cast<size_t>(length));
    return length;
}

void p_file_close(PFile* file)
{
    if (!file)
        return;
    if (file->data)
        p_mem_free(file->data);
    Clear(file);
}

int64_t p_file_write(PFile*, const void*, int64_t, int64_t)
{
    return 0;
}

int32_t p_file_exists(const void*, const char* path)
{
    char name[256];
    CopyFolded(name, sizeof(name), path);
    // An empty file gives -1 here, although p_file_open accepts it.
    return GetDataFileSize(name) > 0 ? 0 : -1;
}

}  // namespace ov::system
