/*
 * Loads resource files into memory and keeps them in one list, where they are shared by name and
 * counted by use. Add returns a listed resource with one more use, or reads the file and hands the
 * buffer to AddFromMemory. That either wraps the buffer as a single resource or splits a pack into
 * one resource per entry. Release drops a use and deletes the resource when none is left. Blocks
 * come from CVMemory and must go back through it.
 */
#include "engine/core/res_mgr.h"

#include "engine/core/cv_file_mgr.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ov::core {

namespace {

bool IsKovaPack(const void* data, size_t size)
{
    return size >= 8 && std::memcmp(data, KOVAPACK_MAGIC, 8) == 0;
}

} // namespace

CVMemory& CVMemory::GetInstance()
{
    static CVMemory instance;
    return instance;
}

void CVMemory::Setup(int32_t heapA, int32_t heapB)
{
    Reset();
    m_heaps[0] = heapA;
    m_heaps[1] = heapB;
    m_count = 2;
}

void CVMemory::Reset()
{
    m_count = 0;
    m_heaps[0] = 0;
    m_heaps[1] = 0;
}

// The heap number and alignment have no effect here: blocks come from malloc with its own
// alignment. A size of 0 asks for 1 byte, because malloc(0) may return null, which callers take as
// failure.
void* CVMemory::Alloc(int32_t /*heap*/, size_t size, int32_t /*alignment*/)
{
    return std::malloc(size != 0 ? size : 1);
}

void CVMemory::Free(int32_t /*heap*/, void* block)
{
    std::free(block);
}

// Clearing the pointer makes a second call do nothing.
void CVRes::ReleaseData()
{
    if (m_data != nullptr) {
        CVMemory::GetInstance().Free(m_heap, m_data);
        m_data = nullptr;
    }
}

CVResMgr& CVResMgr::GetInstance()
{
    static CVResMgr instance;
    return instance;
}

// Walks the entries without copying, so AddFromMemory can split a valid pack with no further
// bounds checks. `count` is already written when a later entry fails, so it means something only
// when the result is true.
bool KovaPackIsValid(const uint8_t* data, size_t size, uint32_t* count)
{
    if (!IsKovaPack(data, size) || size < KOVAPACK_HEADER_SIZE) {
        return false;
    }
    uint32_t n = ov::LoadU32(data + 8);
    if (count != nullptr) {
        *count = n;
    }
    size_t pos = KOVAPACK_HEADER_SIZE;
    for (uint32_t i = 0; i < n; ++i) {
        // pos never exceeds size, so the subtraction cannot wrap. Comparing against what is left
        // also avoids pos + entrySize, which could overflow where size_t has 32 bits.
        if (size - pos < KOVAPACK_ENTRY_HEAD) {
            return false;
        }
        uint32_t entrySize = ov::LoadU32(data + pos);
        pos += KOVAPACK_ENTRY_HEAD;
        if (entrySize > size - pos) {
            return false;
        }
        pos += entrySize;
    }
    return true;
}

CVRes* CVResMgr::Add(int32_t heap, CVPath name, int32_t kind, int32_t alignment, int32_t /*offset*/,
                     int32_t /*w1*/, int32_t /*w2*/)
{
    // A listed resource is returned as it stands; the heap, kind and alignment passed in are then
    // ignored.
    if (CVRes* res = Find(name)) {
        res->AddUse();
        return res;
    }
    CVFileMgr& files = CVFileMgr::GetInstance();
    CVFileHandle handle;
    if (files.Open(&handle, name.GetString(), 0, 0, nullptr) == nullptr) {
        return nullptr;
    }
    ov::Log(ov::LogLevel::Debug, "resource", "CVResMgr::Add(%d?0:%d,%d,%d)", 0, heap, handle.size, alignment);
    CVRes* result = nullptr;
    // No resource of the game comes near this; a larger "file" (a device or
    // a name a damaged model made up) is refused rather than read whole.
    constexpr int64_t kMaxResourceBytes = int64_t(256) << 20;
    if (handle.size < 0) {
        ov::Log(ov::LogLevel::Error, "resource", "VResMgr: %s has no size", name.GetString());
    } else if (int64_t(handle.size) > kMaxResourceBytes) {
        ov::Log(ov::LogLevel::Error, "resource", "VResMgr: %s is too large to load", name.GetString());
    } else {
        uint32_t size = static_cast<uint32_t>(handle.size);
        // One byte more than the file, holding a NUL for the text readers.
        auto* buffer =
            static_cast<uint8_t*>(CVMemory::GetInstance().Alloc(heap, size_t(size) + 1, alignment));
        if (buffer == nullptr) {
            ov::Log(ov::LogLevel::Error, "resource", "VResMgr: pBuf (%u bytes for %s)", size,
                    name.GetString());
        } else {
            // An empty file skips the read and ends like a failed one: the buffer is freed and
            // null is returned.
            int32_t got = size > 0 ? files.Read(&handle, buffer, static_cast<int32_t>(size)) : 0;
            if (got > 0) {
                // The NUL goes after the bytes really read, and a short read becomes a resource of
                // that shorter size.
                buffer[got] = 0;
                result = AddFromMemory(heap, buffer, static_cast<uint32_t>(got), kind, name, alignment);
            } else {
                CVMemory::GetInstance().Free(heap, buffer);
            }
        }
    }
    files.Close(&handle);
    return result;
}

// Takes over `buffer`, which must come from CVMemory: a plain file's resource keeps it, while a
// pack is freed once split or found damaged. The caller must not free it in any case. For a pack
// the last entry's resource is returned, or null when it has no entries.
CVRes* CVResMgr::AddFromMemory(int32_t heap, void* buffer, uint32_t size, int32_t kind, const CVPath& name,
                               int32_t /*alignment*/)
{
    CVMemory& memory = CVMemory::GetInstance();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (!IsKovaPack(buffer, size)) {
        auto* res = new CVRes(kind, buffer, name, size, heap);
        res->AddUse();
        m_resources.AddTail(res);
        return res;
    }
    uint32_t count = 0;
    if (!KovaPackIsValid(bytes, size, &count)) {
        ov::Log(ov::LogLevel::Error, "resource", "VResMgr: container %s is damaged (%u bytes)",
                name.GetString(), size);
        memory.Free(heap, buffer);
        return nullptr;
    }
    CVRes* last = nullptr;
    size_t pos = KOVAPACK_HEADER_SIZE;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entrySize = ov::LoadU32(bytes + pos);
        char entryName[KOVAPACK_NAME_SIZE + 1];
        std::memcpy(entryName, bytes + pos + 4, KOVAPACK_NAME_SIZE);
        // A name that fills its whole field has no terminator of its own, hence the extra byte.
        entryName[KOVAPACK_NAME_SIZE] = '\0';
        pos += KOVAPACK_ENTRY_HEAD;
        // The size is widened before the 1 is added, so on 64-bit hosts the largest 32-bit entry
        // size does not wrap to 0.
        auto* data = static_cast<uint8_t*>(memory.Alloc(heap, size_t(entrySize) + 1, 16));
        if (data == nullptr) {
            ov::Log(ov::LogLevel::Error, "resource", "VResMgr: pBuf2 (%u bytes for %s)", entrySize,
                    entryName);
            // Entries added so far stay listed, and the last of them is returned.
            break;
        }
        std::memcpy(data, bytes + pos, entrySize);
        data[entrySize] = 0;
        pos += entrySize;
        last = new CVRes(kind, data, CVPath(entryName), entrySize, heap);
        // One use, as a single resource gets: a later Add and Release of the
        // same name by another reader must not free it under its loader.
        last->AddUse();
        m_resources.AddTail(last);
    }
    memory.Free(heap, buffer);
    return last;
}

CVRes* CVResMgr::Find(const CVPath& name) const
{
    for (CVListBase* e = m_resources.GetFirst(); e != nullptr; e = e->GetNext()) {
        // The cast is unchecked, so nothing but CVRes objects may be put in m_resources.
        auto* res = static_cast<CVRes*>(e);
        if (res->GetName().Equals(name) != 0) {
            return res;
        }
    }
    return nullptr;
}

void CVResMgr::Release(CVRes* res)
{
    if (res != nullptr && res->DropUse() == 0) {
        delete res;
    }
}

// The index counts only resources of the wanted kind, and -1 stands for all in either argument.
// With kinds 1, 2, 1, ReleaseAt(1, 1) releases the third. Each match loses one use, so a resource
// still in use elsewhere survives.
void CVResMgr::ReleaseAt(int32_t index, int32_t kind)
{
    int32_t n = 0;
    for (CVListBase* e = m_resources.GetFirst(); e != nullptr;) {
        // Fetched before Release, which may delete the element.
        CVListBase* next = e->GetNext();
        if (kind == -1 || e->GetKind() == kind) {
            if (index == -1 || n == index) {
                Release(static_cast<CVRes*>(e));
                if (index != -1) {
                    return;
                }
            }
            ++n;
        }
        e = next;
    }
}

void CVResMgr::RemoveAll()
{
    m_resources.RemoveAll(-1);
    m_pointers.RemoveAll(-1);
}

} // namespace ov::core
