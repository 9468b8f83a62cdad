// File preload cache (also called the memory file cache): whole files read
// ahead of time by the start-up loader and the screens' loading steps, keyed by
// CalcNameHash of the path as given after one leading separator is dropped (no
// case or separator folding). ReadDataFile consults it before the packs.
// Entries are never replaced; Clear empties the cache.
#pragma once

#include <cstdint>
#include <mutex>

namespace ov::core {

struct FilePreloadEntry
{
    uint32_t key = 0;
    int32_t size = 0;     // the file size rounded up to a multiple of 4 (0: missing)
    int32_t fileSize = 0; // the file's own size
    uint8_t* data = nullptr;
    FilePreloadEntry* prev = nullptr;
    FilePreloadEntry* next = nullptr;
};

// Builds a layout's preview once so that its pictures get preloaded; installed
// by the UI layout manager when it exists.
using LayoutPreloadHook = void (*)(const uint8_t* data, int32_t size);

class FilePreloadCache
{
public:
    ~FilePreloadCache();

    // Loads a whole file unless its key is cached already; a missing or empty
    // file gets an entry with no data (and is not retried while it exists).
    void Add(const char* path);
    // Add, then hands the cached layout to the layout hook; nothing at all
    // happens before a hook is installed.
    void AddLayout(const char* path);
    // Data of the newest entry with the path's key, its size (rounded to 4)
    // in *sizeOut; null when none or the entry has no data. The pointer stays
    // valid until Clear.
    const uint8_t* Find(const char* path, int32_t* sizeOut = nullptr) const;
    // Copies a range of a cached file for ReadDataFile: `length` 0 means up to
    // the file's end. Returns the byte count, or -1 when the path is not
    // cached or the range does not lie inside the file.
    int32_t CopyOut(const char* path, void* buffer, uint64_t offset, uint64_t length) const;
    void Clear();

    void SetLayoutHook(LayoutPreloadHook hook);

private:
    const FilePreloadEntry* FindEntry(uint32_t key) const;

    mutable std::mutex m_lock;
    FilePreloadEntry* m_head = nullptr;
    LayoutPreloadHook m_layoutHook = nullptr;
};

FilePreloadCache& GetFilePreloadCache();

// The start-up loader's name for the same cache.
using MemoryFileCache = FilePreloadCache;
inline MemoryFileCache& GetMemoryFileCache()
{
    return GetFilePreloadCache();
}

} // namespace ov::core
