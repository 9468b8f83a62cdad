// File preload cache (see preload_cache.h). A mutex guards the list: the
// start-up loader fills it on its own thread while the main thread reads.
// Files are read outside the lock.
#include "engine/core/preload_cache.h"

#include <cstring>
#include <new>

#include "engine/core/data_file.h"
#include "engine/core/data_range.h"
#include "engine/core/name_hash.h"

namespace ov::core {

namespace {

// "/a.dat" and "a.dat" give the same key, while a second leading separator stays part of the name.
// The path must not be null; the callers test that first.
uint32_t KeyOf(const char* path)
{
    if (*path == '/' || *path == '\\')
        ++path;
    return CalcNameHash(path);
}

} // namespace

FilePreloadCache::~FilePreloadCache()
{
    Clear();
}

// The caller must hold m_lock, since the list may change on another thread.
const FilePreloadEntry* FilePreloadCache::FindEntry(uint32_t key) const
{
    for (const FilePreloadEntry* e = m_head; e; e = e->next)
        if (e->key == key)
            return e;
    return nullptr;
}

void FilePreloadCache::Add(const char* path)
{
    if (!path)
        return;
    const uint32_t key = KeyOf(path);
    {
        // The lock covers only this early test. It must be free again before ReadDataFile, which
        // consults this cache and would lock the same non-recursive mutex.
        std::lock_guard<std::mutex> hold(m_lock);
        if (FindEntry(key))
            return;
    }
    const char* name = (*path == '/' || *path == '\\') ? path + 1 : path;
    auto* entry = new (std::nothrow) FilePreloadEntry;
    if (!entry)
        return;
    entry->key = key;
    const int32_t size = GetDataFileSize(name);
    if (size > 0) {
        // Rounds up to a multiple of 4: 10 becomes 12, and the memset below clears the 2 bytes
        // after the file's own.
        const size_t rounded = (static_cast<size_t>(size) + 3) & ~size_t{3};
        auto* data = new (std::nothrow) uint8_t[rounded];
        if (data) {
            std::memset(data + size, 0, rounded - size);
            // Only a complete read is kept. After a short or failed one the entry is still linked,
            // but without data, just as for a missing file.
            if (ReadDataFile(name, data, 0, static_cast<uint64_t>(size)) == size) {
                entry->data = data;
                entry->size = static_cast<int32_t>(rounded);
                entry->fileSize = size;
            } else {
                delete[] data;
            }
        }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // The key is tested again because the lock was free during the read. The entry already linked
    // wins, since its data pointer may have been handed out.
    if (FindEntry(key)) { // another thread was quicker
        delete[] entry->data;
        delete entry;
        return;
    }
    entry->next = m_head;
    if (m_head)
        m_head->prev = entry;
    m_head = entry;
}

// The hook is copied under the lock and called without it, so that the hook itself can use the
// cache; Add and Find also take the lock themselves.
void FilePreloadCache::AddLayout(const char* path)
{
    LayoutPreloadHook hook;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        hook = m_layoutHook;
    }
    if (!hook || !path)
        return;
    Add(path);
    int32_t size = 0;
    if (const uint8_t* data = Find(path, &size))
        hook(data, size);
}

const uint8_t* FilePreloadCache::Find(const char* path, int32_t* sizeOut) const
{
    if (!path)
        return nullptr;
    std::lock_guard<std::mutex> hold(m_lock);
    const FilePreloadEntry* e = FindEntry(KeyOf(path));
    if (!e || !e->data)
        return nullptr;
    if (sizeOut)
        *sizeOut = e->size;
    return e->data;
}

int32_t FilePreloadCache::CopyOut(const char* path, void* buffer, uint64_t offset, uint64_t length) const
{
    if (!path)
        return -1;
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_head)
        return -1;
    const FilePreloadEntry* e = FindEntry(KeyOf(path));
    if (!e || !e->data)
        return -1;
    // Ranges are measured against the file's own size, not the rounded block,
    // so a whole-file read never writes more than GetDataFileSize promised.
    const uint64_t size = static_cast<uint64_t>(e->fileSize);
    if (!ResolveDataRange(size, offset, length))
        return -1;
    if (length > 0)
        std::memcpy(buffer, e->data + offset, length);
    return static_cast<int32_t>(length);
}

// Pointers obtained from Find dangle after this, so their users must be finished first.
void FilePreloadCache::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    FilePreloadEntry* e = m_head;
    while (e) {
        FilePreloadEntry* next = e->next;
        delete[] e->data;
        delete e;
        e = next;
    }
    m_head = nullptr;
}

void FilePreloadCache::SetLayoutHook(LayoutPreloadHook hook)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_layoutHook = hook;
}

// The cache is built on the first call, and the language makes that safe when two threads arrive
// together.
FilePreloadCache& GetFilePreloadCache()
{
    static FilePreloadCache cache;
    return cache;
}

} // namespace ov::core
