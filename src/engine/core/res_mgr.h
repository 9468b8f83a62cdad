// CVResMgr loads engine resources (parameter documents, textures, model files)
// into memory blocks and shares them by name with a use count. A file is one
// plain resource, or a "KOVAPACK" container whose entries become separate
// resources:
//   0  8  "KOVAPACK"        12 ...  N entries:
//   8  4  entry count N           0   4  data size S
//                                 4 255  name, NUL-terminated
//                                 259 S  data
// Every block carries one NUL byte past its data, so text readers never run
// off its end. Containers are checked against their size before anything is
// listed; a damaged one is refused whole.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_path.h"

#include <cstddef>
#include <cstdint>

namespace ov::core {

constexpr char KOVAPACK_MAGIC[] = "KOVAPACK";
constexpr size_t KOVAPACK_HEADER_SIZE = 12;
constexpr size_t KOVAPACK_NAME_SIZE = 255;
constexpr size_t KOVAPACK_ENTRY_HEAD = 4 + KOVAPACK_NAME_SIZE;

// The engine's block source.
class CVMemory
{
public:
    virtual ~CVMemory() = default;
    static CVMemory& GetInstance();
    void Setup(int32_t heapA, int32_t heapB);
    void Reset();
    // The alignment is accepted and not applied (the C heap's alignment serves).
    void* Alloc(int32_t heap, size_t size, int32_t alignment);
    void Free(int32_t heap, void* block);
    int32_t GetHeapCount() const { return m_count; }

private:
    int32_t m_count = 0;
    int32_t m_heaps[2] = {0, 0};
};

class CVRes : public CVListBase
{
public:
    CVRes(int32_t kind, void* data, const CVPath& name, uint32_t size, int32_t heap)
        : CVListBase(kind), m_data(data), m_name(name), m_size(size), m_heap(heap)
    {
    }
    ~CVRes() override { ReleaseData(); }
    virtual void ReleaseData();

    void* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    const CVPath& GetName() const { return m_name; }
    int32_t GetHeap() const { return m_heap; }

private:
    void* m_data;
    CVPath m_name;
    uint32_t m_size;
    int32_t m_heap;
};

class CVResMgr
{
public:
    CVResMgr() = default;
    virtual ~CVResMgr() = default;
    CVResMgr(const CVResMgr&) = delete;
    CVResMgr& operator=(const CVResMgr&) = delete;

    static CVResMgr& GetInstance();

    // The named resource, with one more use: already loaded, or read through
    // CVFileMgr. Null when the file cannot be opened or read, or is a damaged
    // container.
    CVRes* Add(int32_t heap, CVPath name, int32_t kind, int32_t alignment, int32_t offset, int32_t w1,
               int32_t w2);
    // Takes a block from CVMemory::Alloc (size + 1 bytes, or size bytes when
    // the caller never reads it as text) and lists it as one resource or, for a
    // container, one resource per entry. Returns the resource made last; null
    // for an empty or damaged container (the block is freed either way).
    CVRes* AddFromMemory(int32_t heap, void* buffer, uint32_t size, int32_t kind, const CVPath& name,
                         int32_t alignment);
    CVRes* Find(const CVPath& name) const;
    CVRes* GetAt(int32_t index, int32_t kind) const
    {
        return static_cast<CVRes*>(m_resources.GetAt(index, kind));
    }
    int32_t GetCount(int32_t kind = -1) const { return m_resources.GetCount(kind); }
    void Release(CVRes* res);
    void ReleaseAt(int32_t index, int32_t kind);
    void RemoveAll();
    void Update() {}

private:
    CVList m_resources;
    CVList m_pointers;
    [[maybe_unused]] uint32_t m_flag = 0;
};

// Checks a "KOVAPACK" container of `size` bytes: true when every entry lies
// inside the data. count receives the entry count.
bool KovaPackIsValid(const uint8_t* data, size_t size, uint32_t* count);

} // namespace ov::core
