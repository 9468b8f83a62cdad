// Loaded-file cache (see file_cache.h). "CFileSema" serialises every call,
// reads included, so the loading thread and the main thread may load at the
// same time; nothing called under it takes it again.
#include "engine/core/file_cache.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/data_file.h"
#include "engine/core/named_semaphore.h"
#include "engine/core/p_mem.h"
#include "engine/core/ptr_array.h"

namespace ov::core {

namespace {

NamedSemaphore s_fileSema("CFileSema");

PtrArray& CachedList()
{
    static PtrArray* list = new PtrArray; // kept to the end: records may be in use at exit
    return *list;
}

std::string FoldedName(const char* name)
{
    std::string s(name ? name : "");
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

int32_t FindCached(const std::string& name)
{
    PtrArray& list = CachedList();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (static_cast<FileData*>(list.GetAt(i))->fullName == name)
            return i;
    return -1;
}

} // namespace

FileData::~FileData()
{
    Release();
}

void FileData::Release()
{
    if (data && ownsData)
        p_mem_free(data);
    data = nullptr;
    size = 0;
    name[0] = '\0';
    fullName.clear();
}

int32_t FileData::Load(const char* fileName, int32_t fileSize)
{
    Release();
    if (!fileName || fileSize < 0)
        return -1;
    std::snprintf(name, sizeof(name), "%s", fileName);
    fullName = fileName;
    const size_t rounded =
        (static_cast<size_t>(fileSize) + FILE_DATA_ROUND - 1) / FILE_DATA_ROUND * FILE_DATA_ROUND;
    data = static_cast<uint8_t*>(p_mem_new(16, rounded ? rounded : FILE_DATA_ROUND));
    if (!data) {
        Release();
        return -1;
    }
    size = fileSize;
    // Exactly the file's bytes: the zeroed tail of the buffer stays zero.
    const int32_t got = ReadDataFile(fileName, data, 0, static_cast<uint64_t>(fileSize));
    if (got != fileSize) {
        Release();
        return -1;
    }
    return got;
}

uint8_t* LoadFileCached(const char* name, FileData** out, uint32_t cacheFlag)
{
    if (!name)
        return nullptr;
    NamedSemaphoreGuard hold(s_fileSema);
    const std::string folded = FoldedName(name);

    if (cacheFlag & 0xFF) {
        const int32_t found = FindCached(folded);
        FileData* record = nullptr;
        if (found >= 0) {
            record = static_cast<FileData*>(CachedList().GetAt(found));
        } else {
            const int32_t size = GetDataFileSize(folded.c_str());
            if (size <= 0)
                return nullptr;
            record = new (std::nothrow) FileData;
            if (!record)
                return nullptr;
            if (record->Load(folded.c_str(), size) < 0) {
                delete record; // unreadable: no record is kept
                return nullptr;
            }
            PtrArray& list = CachedList();
            if (!list.Add(record)) {
                delete record;
                return nullptr;
            }
        }
        if (out)
            *out = record;
        return record->data;
    }

    const int32_t size = GetDataFileSize(folded.c_str());
    if (size <= 0)
        return nullptr;
    auto* record = new (std::nothrow) FileData;
    if (!record)
        return nullptr;
    if (record->Load(folded.c_str(), size) < 0) {
        delete record;
        return nullptr;
    }
    uint8_t* data = record->data;
    if (out) {
        *out = record;
    } else {
        // Nobody could delete the record: hand over the bytes alone.
        record->ownsData = 0;
        delete record;
    }
    return data;
}

void RemoveCachedFile(const char* name)
{
    if (!name)
        return;
    NamedSemaphoreGuard hold(s_fileSema);
    const int32_t found = FindCached(name);
    if (found < 0)
        return;
    PtrArray& list = CachedList();
    delete static_cast<FileData*>(list.GetAt(found));
    list.RemoveAt(found);
}

} // namespace ov::core
