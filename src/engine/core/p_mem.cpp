// The block allocator. The arena is a singly linked list of blocks in address
// order; allocation is first fit from the head, frees only mark blocks and
// runs of free blocks are merged into their first block at the next
// allocation or statistics walk.
//
// So that a heap of hundreds of thousands of blocks stays fast, two side
// indexes give the same answers as the linear walks:
// - the arena is cut into 1 KiB chunks; a max-tree over the chunks holds the
//   largest free block whose header starts in each chunk, and each chunk
//   knows its first header. First fit descends the tree to the leftmost
//   chunk that can serve and walks that chunk only: that is the first block
//   in address order that fits, as a walk from the head would find.
// - an open-addressing hash maps user pointers to block headers for free.
// The merge keeps a list of the blocks freed since the last merge and merges
// only the runs around them; every other run was merged already.
// The indexes live in malloc memory, never in the arena, so the allocator
// does not call itself.
#include "engine/core/p_mem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#include "engine/core/named_semaphore.h"
#include "host/base/log.h"
#include "host/kernel/kernel.h"

namespace {

constexpr uint32_t CHUNK_SHIFT = 10;
constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_SHIFT;

uint32_t HashOf(uint32_t key, uint32_t mask)
{
    return (key * 0x9E3779B1u >> 7) & mask;
}

} // namespace

struct PMemArena::Impl
{
    uint32_t chunks = 0;
    uint32_t leaves = 0;
    int32_t* tree = nullptr;    // [2 * leaves]: largest free block size below, 0 = none
    uint32_t* first = nullptr;  // [chunks]: first header offset + 1, 0 = none
    uint64_t* used = nullptr;   // [chunks / 64]: bit set where the chunk has a header
    uint32_t* keys = nullptr;   // user offset, 0 = empty
    uint32_t* values = nullptr; // header offset
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t* pending = nullptr;
    uint32_t pendingCount = 0;
    uint32_t pendingCapacity = 0;

    ~Impl()
    {
        std::free(tree);
        std::free(first);
        std::free(used);
        std::free(keys);
        std::free(values);
        std::free(pending);
    }

    bool Init(uint32_t arenaSize)
    {
        chunks = (arenaSize + CHUNK_SIZE - 1) >> CHUNK_SHIFT;
        leaves = 1;
        while (leaves < chunks)
            leaves <<= 1;
        tree = static_cast<int32_t*>(std::calloc(2 * size_t(leaves), sizeof(int32_t)));
        first = static_cast<uint32_t*>(std::calloc(chunks, sizeof(uint32_t)));
        used = static_cast<uint64_t*>(std::calloc((chunks + 63) / 64, sizeof(uint64_t)));
        return tree && first && used && Grow(1024);
    }

    int32_t Leaf(uint32_t chunk) const { return tree[leaves + chunk]; }

    // Largest free block of one chunk.
    void SetLeaf(uint32_t chunk, int32_t value)
    {
        uint32_t i = leaves + chunk;
        if (tree[i] == value)
            return;
        tree[i] = value;
        for (i >>= 1; i; i >>= 1) {
            int32_t v = tree[2 * i] > tree[2 * i + 1] ? tree[2 * i] : tree[2 * i + 1];
            if (tree[i] == v)
                break;
            tree[i] = v;
        }
    }

    // Leftmost chunk holding a free block of at least `need` bytes.
    bool FindChunk(int64_t need, uint32_t* chunk) const
    {
        if (tree[1] < need)
            return false;
        uint32_t i = 1;
        while (i < leaves)
            i = tree[2 * i] >= need ? 2 * i : 2 * i + 1;
        *chunk = i - leaves;
        return true;
    }

    void MarkUsed(uint32_t chunk, bool on)
    {
        if (on)
            used[chunk >> 6] |= uint64_t(1) << (chunk & 63);
        else
            used[chunk >> 6] &= ~(uint64_t(1) << (chunk & 63));
    }

    // Nearest chunk below `chunk` that holds a header, or false.
    bool PreviousUsedChunk(uint32_t chunk, uint32_t* out) const
    {
        if (chunk == 0)
            return false;
        uint32_t c = chunk - 1;
        uint32_t word = c >> 6;
        uint64_t bits = used[word] & (~uint64_t(0) >> (63 - (c & 63)));
        for (;;) {
            if (bits) {
                *out = word * 64 + 63 - static_cast<uint32_t>(__builtin_clzll(bits));
                return true;
            }
            if (word == 0)
                return false;
            bits = used[--word];
        }
    }

    bool Grow(uint32_t newCapacity)
    {
        auto* k = static_cast<uint32_t*>(std::calloc(newCapacity, sizeof(uint32_t)));
        auto* v = static_cast<uint32_t*>(std::calloc(newCapacity, sizeof(uint32_t)));
        if (!k || !v) {
            std::free(k);
            std::free(v);
            return false;
        }
        uint32_t* oldKeys = keys;
        uint32_t* oldValues = values;
        uint32_t oldCapacity = capacity;
        keys = k;
        values = v;
        capacity = newCapacity;
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (oldKeys[i])
                PutNew(oldKeys[i], oldValues[i]);
        std::free(oldKeys);
        std::free(oldValues);
        return true;
    }

    void PutNew(uint32_t key, uint32_t value)
    {
        uint32_t mask = capacity - 1;
        uint32_t i = HashOf(key, mask);
        while (keys[i])
            i = (i + 1) & mask;
        keys[i] = key;
        values[i] = value;
    }

    bool Put(uint32_t key, uint32_t value)
    {
        if ((count + 1) * 2 > capacity && !Grow(capacity * 2))
            return false;
        PutNew(key, value);
        ++count;
        return true;
    }

    // Header offset of a user offset, removing the entry; false when unknown.
    bool Take(uint32_t key, uint32_t* value)
    {
        uint32_t mask = capacity - 1;
        uint32_t i = HashOf(key, mask);
        while (keys[i] != key) {
            if (!keys[i])
                return false;
            i = (i + 1) & mask;
        }
        *value = values[i];
        // Backward-shift deletion keeps every probe chain unbroken.
        uint32_t hole = i;
        for (uint32_t j = (i + 1) & mask; keys[j]; j = (j + 1) & mask) {
            uint32_t home = HashOf(keys[j], mask);
            bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                keys[hole] = keys[j];
                values[hole] = values[j];
                hole = j;
            }
        }
        keys[hole] = 0;
        --count;
        return true;
    }
};

PMemArena::PMemArena(void* base, uint32_t size)
    : m_base(static_cast<uint8_t*>(base)), m_size(size), m_impl(nullptr)
{
    if (!base || size < 64 || size > 0x7FFFFFF0u)
        return;
    void* raw = std::calloc(1, sizeof(Impl));
    if (!raw)
        return;
    m_impl = new (raw) Impl;
    if (!m_impl->Init(size)) {
        m_impl->~Impl();
        std::free(m_impl);
        m_impl = nullptr;
        return;
    }
    Header* h = reinterpret_cast<Header*>(m_base);
    h->state = FREE;
    h->size = static_cast<int32_t>(size);
    h->next = 0;
    h->user = 0;
    m_impl->first[0] = 1;
    m_impl->MarkUsed(0, true);
    m_impl->SetLeaf(0, h->size);
}

PMemArena::~PMemArena()
{
    if (m_impl) {
        m_impl->~Impl();
        std::free(m_impl);
    }
}

const PMemArena::Header* PMemArena::HeaderAt(uint32_t offset) const
{
    return reinterpret_cast<const Header*>(m_base + offset);
}

namespace {

// Mutable access for the algorithms below.
inline PMemArena::Header* H(uint8_t* base, uint32_t offset)
{
    return reinterpret_cast<PMemArena::Header*>(base + offset);
}

} // namespace

// The walks of one chunk, shared by first fit, the leaf update and the
// search for a block's predecessor.
namespace pmem_detail {

struct ChunkOps
{
    uint8_t* base;
    PMemArena::Impl* impl;

    uint32_t ChunkOf(uint32_t offset) const { return offset >> CHUNK_SHIFT; }

    void Refresh(uint32_t chunk)
    {
        int32_t best = 0;
        uint32_t f = impl->first[chunk];
        for (uint32_t off = f ? f - 1 : 0; f && ChunkOf(off) == chunk;) {
            PMemArena::Header* h = H(base, off);
            if (h->state == PMemArena::FREE && h->size > best)
                best = h->size;
            if (!h->next)
                break;
            off = h->next;
        }
        impl->SetLeaf(chunk, best);
    }

    // A free block of `size` bytes now starts in `chunk`.
    void Raise(uint32_t chunk, int32_t size)
    {
        if (impl->Leaf(chunk) < size)
            impl->SetLeaf(chunk, size);
    }

    void AddHeader(uint32_t offset)
    {
        uint32_t c = ChunkOf(offset);
        if (!impl->first[c] || offset + 1 < impl->first[c])
            impl->first[c] = offset + 1;
        impl->MarkUsed(c, true);
    }

    // Header before `offset` in the list, or false for the first block.
    bool Previous(uint32_t offset, uint32_t* out) const
    {
        uint32_t c = ChunkOf(offset);
        uint32_t start;
        if (impl->first[c] - 1 != offset) {
            start = impl->first[c] - 1;
        } else {
            uint32_t pc;
            if (!impl->PreviousUsedChunk(c, &pc))
                return false;
            start = impl->first[pc] - 1;
        }
        for (uint32_t off = start;;) {
            PMemArena::Header* h = H(base, off);
            if (h->next == offset) {
                *out = off;
                return true;
            }
            if (!h->next || h->next > offset)
                return false; // a broken list: treat as no predecessor
            off = h->next;
        }
    }
};

} // namespace pmem_detail

using pmem_detail::ChunkOps;

void PMemArena::Merge()
{
    ChunkOps ops{m_base, m_impl};
    // Merge the runs around every block freed since the last merge.
    Impl& im = *m_impl;
    for (uint32_t i = 0; i < im.pendingCount; ++i) {
        uint32_t s = im.pending[i];
        if (H(m_base, s)->state != FREE)
            continue; // absorbed by an earlier run of this pass
        uint32_t p;
        while (ops.Previous(s, &p) && H(m_base, p)->state == FREE)
            s = p;
        Header* head = H(m_base, s);
        const uint32_t headChunk = ops.ChunkOf(s);
        uint32_t absorbedFirst = 0, absorbedLast = 0;
        // Chunks other than the head's whose largest free block was
        // absorbed (they form one range, as the run is contiguous).
        uint32_t staleFirst = UINT32_MAX, staleLast = 0;
        while (head->next && H(m_base, head->next)->state == FREE) {
            Header* n = H(m_base, head->next);
            uint32_t noff = head->next;
            if (!absorbedFirst)
                absorbedFirst = noff;
            absorbedLast = noff;
            const uint32_t c = ops.ChunkOf(noff);
            if (c != headChunk && im.Leaf(c) == n->size) {
                staleFirst = staleFirst == UINT32_MAX ? c : staleFirst;
                staleLast = c;
            }
            head->size += n->size;
            head->next = n->next;
            n->state = ABSORBED;
        }
        if (!absorbedFirst)
            continue;
        // Chunks whose first header was absorbed now start at the run's
        // next header, or hold none.
        uint32_t c0 = ops.ChunkOf(absorbedFirst), c1 = ops.ChunkOf(absorbedLast);
        for (uint32_t c = c0; c <= c1; ++c) {
            uint32_t f = im.first[c];
            if (!f || f - 1 < absorbedFirst)
                continue;
            if (head->next && ops.ChunkOf(head->next) == c) {
                im.first[c] = head->next + 1;
            } else {
                im.first[c] = 0;
                im.MarkUsed(c, false);
                im.SetLeaf(c, 0);
            }
        }
        // The head grew over everything it absorbed in its own chunk.
        ops.Raise(headChunk, head->size);
        for (uint32_t c = staleFirst; c <= staleLast && staleFirst != UINT32_MAX; ++c)
            if (im.first[c])
                ops.Refresh(c);
    }
    im.pendingCount = 0;
    m_mergePending = false;
}

void* PMemArena::Alloc(size_t alignment, size_t size)
{
    if (!m_impl)
        return nullptr;
    ChunkOps ops{m_base, m_impl};
    if (m_mergePending)
        Merge();
    if ((m_impl->count + 1) * 2 > m_impl->capacity && !m_impl->Grow(m_impl->capacity * 2))
        return nullptr; // no room to index the block: it could never be freed

    const uint64_t request = size;
    const uint64_t rounded = (request & 3) ? (request / 4) * 4 + 4 : request;
    const uint64_t need = rounded + alignment + RESERVE;
    uint32_t chunk = 0;
    if (request > m_size || alignment > m_size || need > 0x7FFFFFFFu ||
        !m_impl->FindChunk(int64_t(need), &chunk)) {
        if (!m_dumped) {
            m_dumped = true;
            Dump();
        }
        return nullptr;
    }
    uint32_t off = m_impl->first[chunk] - 1;
    while (H(m_base, off)->state != FREE || uint64_t(H(m_base, off)->size) < need)
        off = H(m_base, off)->next;

    Header* h = H(m_base, off);
    const uintptr_t block = reinterpret_cast<uintptr_t>(h);
    uintptr_t user = block + HEADER;
    if (alignment)
        user = (user + alignment - 1) / alignment * alignment;
    if (uint64_t(h->size) - (user - block) < rounded)
        return nullptr;

    const int32_t oldSize = h->size;
    const uint32_t oldNext = h->next;
    const uint32_t usedSize = static_cast<uint32_t>(user + rounded - block);
    h->state = USED;
    h->user = static_cast<uint32_t>(user - reinterpret_cast<uintptr_t>(m_base));
    if (usedSize + SLACK < uint32_t(oldSize)) {
        h->size = static_cast<int32_t>(usedSize);
        h->next = off + usedSize;
        Header* tail = H(m_base, h->next);
        tail->state = FREE;
        tail->size = oldSize - static_cast<int32_t>(usedSize);
        tail->user = 0;
        tail->next = oldNext;
        ops.AddHeader(h->next);
        ops.Raise(ops.ChunkOf(h->next), tail->size);
    }
    // The chunk's largest free block changes only when it was this one.
    if (m_impl->Leaf(ops.ChunkOf(off)) == oldSize)
        ops.Refresh(ops.ChunkOf(off));
    m_impl->Put(h->user, off); // room was made above
    return reinterpret_cast<void*>(user);
}

void PMemArena::Free(void* p)
{
    if (!p || !m_impl)
        return;
    uintptr_t u = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(m_base);
    if (u <= b || u >= b + m_size)
        return;
    uint32_t off;
    if (!m_impl->Take(static_cast<uint32_t>(u - b), &off))
        return;
    Impl& im = *m_impl;
    if (im.pendingCount == im.pendingCapacity) {
        uint32_t cap = im.pendingCapacity ? im.pendingCapacity * 2 : 256;
        auto* grown = static_cast<uint32_t*>(std::realloc(im.pending, cap * sizeof(uint32_t)));
        if (!grown) {
            // Cannot remember it for the merge: keep the block used (leaked)
            // rather than leave a free run the merge would not see.
            im.PutNew(static_cast<uint32_t>(u - b), off);
            ++im.count;
            return;
        }
        im.pending = grown;
        im.pendingCapacity = cap;
    }
    Header* h = H(m_base, off);
    h->state = FREE;
    h->user = 0;
    im.pending[im.pendingCount++] = off;
    m_mergePending = true;
    ChunkOps{m_base, m_impl}.Raise(off >> CHUNK_SHIFT, h->size);
}

void PMemArena::Stats(int32_t* maxFree, int32_t* totalFree)
{
    int32_t best = 0;
    int64_t total = 0;
    if (m_impl) {
        if (m_mergePending)
            Merge();
        for (uint32_t off = 0;;) {
            const Header* h = HeaderAt(off);
            if (h->state == FREE) {
                if (h->size >= best)
                    best = h->size;
                total += h->size - int32_t(HEADER);
            }
            if (!h->next)
                break;
            if (h->next >= m_size || h->next <= off) {
                ov::Log(ov::LogLevel::Error, "mem", "***** P_MEM Error %d %d", int(off), int(h->next));
                break; // following it would leave the arena
            }
            off = h->next;
        }
    }
    if (maxFree)
        *maxFree = best > int32_t(HEADER) ? best - int32_t(HEADER) : 0;
    if (totalFree)
        *totalFree = total > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(total);
}

// Printed once, on the first failed first fit: every block above 16 bytes
// and the totals.
void PMemArena::Dump() const
{
    int64_t freeTotal = 0, usedTotal = 0;
    int32_t largest = 0;
    int freeBlocks = 0, usedBlocks = 0;
    for (uint32_t off = 0;;) {
        const Header* h = HeaderAt(off);
        if (h->state == FREE) {
            ++freeBlocks;
            freeTotal += h->size;
            if (h->size > largest)
                largest = h->size;
        } else {
            ++usedBlocks;
            usedTotal += h->size;
        }
        if (h->size > int32_t(HEADER)) {
            ov::Log(ov::LogLevel::Warning, "mem", "%s size=%d", h->state == FREE ? "FREE" : "USE",
                    int(h->size));
        }
        if (h->next <= h->user || h->next >= m_size) {
            ov::Log(ov::LogLevel::Error, "mem", "Bad next or end");
            break;
        }
        off = h->next;
    }
    ov::Log(ov::LogLevel::Warning, "mem", "maxFree=%dM allFree=%dM allUse=%dM freeBlock=%d useBlock=%d",
            int(largest / 1048576), int(freeTotal / 1048576), int(usedTotal / 1048576), freeBlocks,
            usedBlocks);
}

// ---------------------------------------------------------------------------
// The process heap.

namespace {

constexpr uint32_t ARENA_SIZE = 0x20000000;

// The "memsema" lock. Its storage reads as an absent lock until the
// initialiser below has built it, so allocations of earlier static
// initialisers run unlocked (only the main thread runs then). It is never
// destroyed: threads still running while the process exits keep allocating,
// and an absent lock would let them corrupt the heap.
alignas(NamedSemaphore) unsigned char g_memsemaStorage[sizeof(NamedSemaphore)];

NamedSemaphore& Memsema()
{
    return *std::launder(reinterpret_cast<NamedSemaphore*>(g_memsemaStorage));
}

struct MemsemaInit
{
    MemsemaInit() { new (g_memsemaStorage) NamedSemaphore("memsema"); }
} g_memsemaInit;

#ifndef OSTREVAN_SANITIZE
alignas(PMemArena) unsigned char g_arenaStorage[sizeof(PMemArena)];
PMemArena* g_arena = nullptr;
bool g_arenaFailed = false;

// Created on the first allocation: an anonymous mapping is zero-filled and
// committed page by page as it is touched, so the resident size follows
// what is really used.
PMemArena* Arena()
{
    if (!g_arena && !g_arenaFailed) {
        void* base = mmap(nullptr, ARENA_SIZE, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) {
            g_arenaFailed = true;
            ov::Log(ov::LogLevel::Error, "mem", "p_mem: cannot reserve the 512 MiB heap");
            return nullptr;
        }
        g_arena = new (g_arenaStorage) PMemArena(base, ARENA_SIZE);
    }
    return g_arena;
}
#endif

} // namespace

void p_mem_lock()
{
    Memsema().Lock();
}

void p_mem_unlock()
{
    Memsema().Unlock();
}

#ifdef OSTREVAN_SANITIZE

// Sanitized builds: malloc memory, so the address sanitizer watches every
// block. Alignments above 16 must be powers of two here.
void* p_mem_alloc(size_t alignment, size_t size)
{
    if (size == 0)
        size = 1;
    if (alignment <= 16)
        return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void p_mem_free(void* p)
{
    std::free(p);
}

int32_t p_mem_get_max_free()
{
    return int32_t(ARENA_SIZE - PMemArena::HEADER);
}

void p_mem_get_stats(int32_t* maxFree, int32_t* totalFree)
{
    if (maxFree)
        *maxFree = int32_t(ARENA_SIZE - PMemArena::HEADER);
    if (totalFree)
        *totalFree = int32_t(ARENA_SIZE - PMemArena::HEADER);
}

#else

void* p_mem_alloc(size_t alignment, size_t size)
{
    Memsema().Lock();
    PMemArena* arena = Arena();
    void* p = arena ? arena->Alloc(alignment, size) : nullptr;
    Memsema().Unlock();
    return p;
}

void p_mem_free(void* p)
{
    if (!p)
        return;
    Memsema().Lock();
    if (g_arena)
        g_arena->Free(p);
    Memsema().Unlock();
}

int32_t p_mem_get_max_free()
{
    int32_t maxFree = 0;
    p_mem_get_stats(&maxFree, nullptr);
    return maxFree;
}

void p_mem_get_stats(int32_t* maxFree, int32_t* totalFree)
{
    Memsema().Lock();
    PMemArena* arena = Arena();
    int32_t m = 0, t = 0;
    if (arena)
        arena->Stats(&m, &t);
    Memsema().Unlock();
    if (maxFree)
        *maxFree = m;
    if (totalFree)
        *totalFree = t;
}

// Every operator new of the program. Memory is not cleared. Blocks are
// aligned to 16, what the compiler assumes of operator new on this
// platform. Exhaustion throws std::bad_alloc (the nothrow forms return
// null): code compiled for a throwing operator new does not test for null.
void* operator new(size_t size)
{
    void* p = p_mem_alloc(16, size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return p_mem_alloc(16, size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return p_mem_alloc(16, size);
}

void* operator new(size_t size, std::align_val_t align)
{
    void* p = p_mem_alloc(static_cast<size_t>(align), size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new[](size_t size, std::align_val_t align)
{
    return operator new(size, align);
}

void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return p_mem_alloc(static_cast<size_t>(align), size);
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return p_mem_alloc(static_cast<size_t>(align), size);
}

void operator delete(void* p) noexcept
{
    p_mem_free(p);
}

void operator delete[](void* p) noexcept
{
    p_mem_free(p);
}

void operator delete(void* p, size_t) noexcept
{
    p_mem_free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    p_mem_free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    p_mem_free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    p_mem_free(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    p_mem_free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    p_mem_free(p);
}

void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    p_mem_free(p);
}

void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    p_mem_free(p);
}

#endif

void* p_mem_calloc(size_t alignment, size_t size)
{
    void* p = p_mem_alloc(alignment, size);
    if (p)
        std::memset(p, 0, size);
    return p;
}

void* p_mem_new(size_t alignment, size_t size)
{
    return p_mem_calloc(alignment, size);
}

void p_mem_debug_hook() {}
