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

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <sys/mman.h>
#include <unistd.h>

#if P_MEM_POISONS
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

// The allocator reads and writes headers the rest of the program may not
// touch: its own walks are not instrumented.
#define P_MEM_UNCHECKED __attribute__((no_sanitize_address))
#else
#define P_MEM_UNCHECKED
#define ASAN_POISON_MEMORY_REGION(a, n) ((void)(a), (void)(n))
#define ASAN_UNPOISON_MEMORY_REGION(a, n) ((void)(a), (void)(n))
#endif

namespace ov::core {

namespace {

constexpr uint32_t CHUNK_SHIFT = 10;
constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_SHIFT;

uint32_t HashOf(uint32_t key, uint32_t mask)
{
    return (key * 0x9E3779B1u >> 7) & mask;
}

// A log line of the failure paths, which run under the heap's lock: built in
// a fixed buffer and written with one call, never through the heap (the
// program's log builds its lines in heap strings). Same shape as the log:
// "mem: level: message".
__attribute__((format(printf, 2, 3))) void RawLog(const char* level, const char* format, ...)
{
    char line[256];
    int n = std::snprintf(line, sizeof line, "mem: %s: ", level);
    va_list args;
    va_start(args, format);
    const int m = std::vsnprintf(line + n, sizeof line - size_t(n) - 1, format, args);
    va_end(args);
    n += m < 0 ? 0 : std::min(m, int(sizeof line) - n - 2);
    line[n++] = '\n';
    for (const char* p = line; n > 0;) {
        const ssize_t w = ::write(STDERR_FILENO, p, size_t(n));
        if (w <= 0)
            break;
        p += w;
        n -= int(w);
    }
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

P_MEM_UNCHECKED void PMemArena::Poison()
{
    m_poison = P_MEM_POISONS && m_impl;
    if (!m_poison)
        return;
    // Everything but the user bytes of the used blocks (as far as the block
    // reaches: the size asked for is not kept).
    ASAN_POISON_MEMORY_REGION(m_base, m_size);
    for (uint32_t off = 0;;) {
        const Header* h = HeaderAt(off);
        if (h->state == USED)
            ASAN_UNPOISON_MEMORY_REGION(m_base + h->user, uint32_t(h->size) - (h->user - off));
        if (!h->next)
            break;
        off = h->next;
    }
}

PMemArena::~PMemArena()
{
    if (m_poison)
        ASAN_UNPOISON_MEMORY_REGION(m_base, m_size);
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

    P_MEM_UNCHECKED void Refresh(uint32_t chunk)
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
    P_MEM_UNCHECKED bool Previous(uint32_t offset, uint32_t* out) const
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

P_MEM_UNCHECKED void PMemArena::Merge()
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

P_MEM_UNCHECKED void PMemArena::ReleasePages(uint32_t offset)
{
    // The whole pages after the header: the header's own page and the next
    // block's stay.
    const Header* h = HeaderAt(offset);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t block = reinterpret_cast<uintptr_t>(h);
    const uintptr_t start = (block + HEADER + page - 1) & ~(page - 1);
    const uintptr_t end = (block + uint32_t(h->size)) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

P_MEM_UNCHECKED void* PMemArena::Alloc(size_t alignment, size_t size)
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
    if (m_poison)
        ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(user), size);
    return reinterpret_cast<void*>(user);
}

P_MEM_UNCHECKED void PMemArena::Free(void* p)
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
    if (m_poison)
        ASAN_POISON_MEMORY_REGION(h, uint32_t(h->size));
    if (m_releasePages && h->size >= RELEASE_MIN) {
        // A large block freed after loading (a decode buffer, a texture's
        // upload copy) would otherwise stay resident for the whole run.
        ReleasePages(off);
    }
    im.pending[im.pendingCount++] = off;
    m_mergePending = true;
    ChunkOps{m_base, m_impl}.Raise(off >> CHUNK_SHIFT, h->size);
}

P_MEM_UNCHECKED void PMemArena::Trim()
{
    if (!m_impl || !m_releasePages)
        return;
    if (m_mergePending)
        Merge();
    for (uint32_t off = 0;;) {
        const Header* h = HeaderAt(off);
        if (h->state == FREE && h->size >= RELEASE_MIN)
            ReleasePages(off);
        if (!h->next || h->next >= m_size || h->next <= off)
            break;
        off = h->next;
    }
}

P_MEM_UNCHECKED void PMemArena::Stats(int32_t* maxFree, int32_t* totalFree)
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
                RawLog("error", "***** P_MEM Error %d %d", int(off), int(h->next));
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
// and the totals; "Bad next or end" only when the walk meets a damaged link. It runs inside the caller's lock, so it writes through
// RawLog only.
P_MEM_UNCHECKED void PMemArena::Dump() const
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
            RawLog("warning", "%s size=%d", h->state == FREE ? "FREE" : "USE", int(h->size));
        }
        if (!h->next)
            break; // the last block
        // A link that leads out of the arena, back to or before this block,
        // or into a used block's own bytes: the list is damaged.
        if (h->next >= m_size || h->next <= off || (h->state == USED && h->next <= h->user)) {
            RawLog("error", "Bad next or end");
            break;
        }
        off = h->next;
    }
    RawLog("warning", "maxFree=%dM allFree=%dM allUse=%dM freeBlock=%d useBlock=%d", int(largest / 1048576),
           int(freeTotal / 1048576), int(usedTotal / 1048576), freeBlocks, usedBlocks);
}

// ---------------------------------------------------------------------------
// Size classes.
//
// A run is one arena block of RUN_BYTES cut into slots of its class's size.
// Slots are handed out from the run's free list (threaded through the free
// slots themselves) or, while the run was never filled, from its unused end,
// so pages of a run are touched only as it fills. A bit per slot tells a
// live slot from a free one, so unknown and repeated frees are ignored as
// the arena ignores them. The runs with a free slot form one list per class.
// A table over the arena's 64 KiB granules names the runs lying in each
// granule (at most two, as a run is a granule long), so a free finds its run
// without reading memory in front of the pointer.

namespace {

constexpr uint32_t GRANULE_SHIFT = 16;
static_assert((1u << GRANULE_SHIFT) == PMemHeap::RUN_BYTES, "a run spans at most two granules");
constexpr uint32_t SLOTS_MAX = PMemHeap::RUN_BYTES / 16;
// Slot sizes: steps of 16 up to 256, then of 64 up to 512, then of 128.
constexpr uint16_t kClassSize[PMemHeap::CLASSES] = {16,  32,  48,  64,  80,  96,  112, 128,
                                                    144, 160, 176, 192, 208, 224, 240, 256,
                                                    320, 384, 448, 512, 640, 768, 896, 1024};
// A poisoned gap behind every small block under AddressSanitizer.
constexpr size_t RED_ZONE = P_MEM_POISONS ? 16 : 0;

struct ClassTable
{
    uint8_t of[PMemHeap::SMALL_MAX / 16 + 1]; // by (size + 15) / 16
    constexpr ClassTable() : of()
    {
        uint32_t c = 0;
        for (uint32_t i = 0; i <= PMemHeap::SMALL_MAX / 16; ++i) {
            while (kClassSize[c] < i * 16)
                ++c;
            of[i] = uint8_t(c);
        }
    }
};
constexpr ClassTable kClassOf;

} // namespace

struct PMemHeap::Runs
{
    struct Run
    {
        uint8_t* start = nullptr; // first slot, the arena block's user pointer
        uint32_t slotSize = 0;
        uint32_t slots = 0;    // slots in the run
        uint32_t bumped = 0;   // slots handed out at least once
        uint32_t live = 0;     // slots in use
        uint32_t freeHead = 0; // first free slot + 1, 0 = none
        uint32_t prev = 0, next = 0; // class list of runs with a free slot (ids), or the dead list
        uint8_t cls = 0;
        bool listed = false;
        uint64_t liveBits[SLOTS_MAX / 64] = {};
    };
    struct Class
    {
        uint32_t head = 0, tail = 0;
        uint32_t empty = 0; // listed runs with no live slot
    };

    Run* runs = nullptr; // [capacity], id 0 unused
    uint32_t capacity = 0;
    uint32_t deadHead = 0; // ids to reuse, linked through next
    uint32_t count = 0;    // runs alive
    uint32_t (*granules)[2] = nullptr;
    uint32_t granuleCount = 0;
    Class classes[CLASSES];

    bool Init(uint32_t arenaSize)
    {
        granuleCount = (arenaSize >> GRANULE_SHIFT) + 1;
        granules = static_cast<uint32_t(*)[2]>(std::calloc(granuleCount, sizeof *granules));
        return granules != nullptr;
    }
    ~Runs()
    {
        std::free(runs);
        std::free(granules);
    }

    uint32_t NewId()
    {
        if (deadHead) {
            uint32_t id = deadHead;
            deadHead = runs[id].next;
            return id;
        }
        if (count + 1 >= capacity) {
            uint32_t grown = capacity ? capacity * 2 : 64;
            auto* r = static_cast<Run*>(std::realloc(runs, size_t(grown) * sizeof(Run)));
            if (!r)
                return 0;
            runs = r;
            capacity = grown;
        }
        return count + 1; // ids are dense while none was given back
    }

    void PushFront(uint32_t id)
    {
        Run& r = runs[id];
        Class& c = classes[r.cls];
        r.prev = 0;
        r.next = c.head;
        if (c.head)
            runs[c.head].prev = id;
        else
            c.tail = id;
        c.head = id;
        r.listed = true;
    }
    void PushBack(uint32_t id)
    {
        Run& r = runs[id];
        Class& c = classes[r.cls];
        r.next = 0;
        r.prev = c.tail;
        if (c.tail)
            runs[c.tail].next = id;
        else
            c.head = id;
        c.tail = id;
        r.listed = true;
    }
    void Unlink(uint32_t id)
    {
        Run& r = runs[id];
        Class& c = classes[r.cls];
        (r.prev ? runs[r.prev].next : c.head) = r.next;
        (r.next ? runs[r.next].prev : c.tail) = r.prev;
        r.prev = r.next = 0;
        r.listed = false;
    }

    void Place(uint32_t id, uint32_t offset, bool on)
    {
        for (uint32_t g = offset >> GRANULE_SHIFT; g <= (offset + RUN_BYTES - 1) >> GRANULE_SHIFT; ++g) {
            uint32_t* lane = granules[g];
            if (on)
                (lane[0] ? lane[1] : lane[0]) = id;
            else
                (lane[0] == id ? lane[0] : lane[1]) = 0;
        }
    }

    // The run holding the arena offset, or 0.
    uint32_t RunAt(const uint8_t* base, uint32_t offset) const
    {
        const uint32_t* lane = granules[offset >> GRANULE_SHIFT];
        for (int k = 0; k < 2; ++k) {
            const uint32_t id = lane[k];
            if (id && offset - uint32_t(runs[id].start - base) < RUN_BYTES)
                return id;
        }
        return 0;
    }
};

PMemHeap::PMemHeap(void* base, uint32_t size) : m_arena(base, size)
{
    if (!base || size < RUN_BYTES)
        return; // the arena alone
    void* raw = std::calloc(1, sizeof(Runs));
    if (!raw)
        return;
    m_runs = new (raw) Runs;
    if (!m_runs->Init(size)) {
        m_runs->~Runs();
        std::free(m_runs);
        m_runs = nullptr;
    }
}

PMemHeap::~PMemHeap()
{
    if (m_runs) {
        m_runs->~Runs();
        std::free(m_runs);
    }
}

void PMemHeap::Poison()
{
    m_arena.Poison();
    m_poison = P_MEM_POISONS != 0;
}

uint32_t PMemHeap::RunCount() const
{
    return m_runs ? m_runs->count : 0;
}

void* PMemHeap::Alloc(size_t alignment, size_t size)
{
    if (m_runs && size <= SMALL_MAX - RED_ZONE && alignment <= 16 && (alignment == 0 || 16 % alignment == 0)) {
        if (void* p = AllocSmall(kClassOf.of[(size + RED_ZONE + 15) / 16], size))
            return p;
        // No room for a new run: the block may still fit in the arena itself.
    }
    return m_arena.Alloc(alignment, size);
}

void PMemHeap::Free(void* p)
{
    if (!p)
        return;
    if (!m_runs || !FreeSmall(p))
        m_arena.Free(p);
}

P_MEM_UNCHECKED void* PMemHeap::AllocSmall(uint32_t cls, size_t size)
{
    Runs& rs = *m_runs;
    Runs::Class& c = rs.classes[cls];
    uint32_t id = c.head;
    if (!id) {
        void* block = m_arena.Alloc(16, RUN_BYTES);
        if (!block)
            return nullptr;
        id = rs.NewId();
        if (!id) {
            m_arena.Free(block);
            return nullptr;
        }
        Runs::Run* r = new (&rs.runs[id]) Runs::Run;
        r->start = static_cast<uint8_t*>(block);
        r->slotSize = kClassSize[cls];
        r->slots = RUN_BYTES / r->slotSize;
        r->cls = uint8_t(cls);
        ++rs.count;
        rs.Place(id, uint32_t(r->start - m_arena.Base()), true);
        rs.PushFront(id);
        ++c.empty;
        if (m_poison)
            ASAN_POISON_MEMORY_REGION(block, RUN_BYTES);
    }
    Runs::Run& r = rs.runs[id];
    uint32_t slot;
    if (r.freeHead) {
        slot = r.freeHead - 1;
        r.freeHead = *reinterpret_cast<const uint32_t*>(r.start + size_t(slot) * r.slotSize);
    } else {
        slot = r.bumped++;
    }
    if (r.live++ == 0)
        --c.empty;
    r.liveBits[slot >> 6] |= uint64_t(1) << (slot & 63);
    if (r.live == r.slots)
        rs.Unlink(id);
    uint8_t* p = r.start + size_t(slot) * r.slotSize;
    if (m_poison)
        ASAN_UNPOISON_MEMORY_REGION(p, size);
    return p;
}

P_MEM_UNCHECKED bool PMemHeap::FreeSmall(void* p)
{
    Runs& rs = *m_runs;
    const uintptr_t u = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(m_arena.Base());
    if (u < b || u - b >= rs.granuleCount * uint64_t(RUN_BYTES))
        return false;
    const uint32_t id = rs.RunAt(m_arena.Base(), uint32_t(u - b));
    if (!id)
        return false; // an arena block
    Runs::Run& r = rs.runs[id];
    const uint32_t delta = uint32_t(u - reinterpret_cast<uintptr_t>(r.start));
    const uint32_t slot = delta / r.slotSize;
    uint64_t& word = r.liveBits[slot >> 6];
    const uint64_t bit = uint64_t(1) << (slot & 63);
    if (slot * r.slotSize != delta || slot >= r.bumped || !(word & bit))
        return true; // not a live slot's pointer: ignored
    word &= ~bit;
    *static_cast<uint32_t*>(p) = r.freeHead; // the free list runs through the free slots
    r.freeHead = slot + 1;
    if (m_poison)
        ASAN_POISON_MEMORY_REGION(p, r.slotSize);
    Runs::Class& c = rs.classes[r.cls];
    if (!r.listed)
        rs.PushFront(id);
    if (--r.live > 0)
        return true;
    // Empty: one such run per class stays, behind the others; the rest go
    // back to the arena.
    rs.Unlink(id);
    if (c.empty == 0) {
        ++c.empty;
        rs.PushBack(id);
        return true;
    }
    rs.Place(id, uint32_t(r.start - m_arena.Base()), false);
    m_arena.Free(r.start);
    r.start = nullptr;
    r.next = rs.deadHead;
    rs.deadHead = id;
    --rs.count;
    return true;
}

// ---------------------------------------------------------------------------
// The process heap.

namespace {

constexpr uint32_t ARENA_SIZE = 0x20000000;

// The "memsema" lock: a plain mutex, constant-initialised (so it works for
// the allocations of the first static initialisers) and never destroyed
// (threads still running while the process exits keep allocating).
constinit std::mutex g_memsema;

alignas(PMemHeap) unsigned char g_heapStorage[sizeof(PMemHeap)];
PMemHeap* g_heap = nullptr;
bool g_heapFailed = false;

void InstallTerminateHook();

#if P_MEM_POISONS
// The leak checker does not look into the arena by itself, so malloc memory
// that only arena blocks point at would read as leaked. The part of the
// arena handed out so far is registered as a root region, grown in steps.
constexpr uintptr_t ROOT_STEP = 16u << 20;
uintptr_t g_rootExtent = 0;

void CoverForLeakCheck(const void* user, size_t size)
{
    uint8_t* base = g_heap->Arena().Base();
    const uintptr_t end = reinterpret_cast<uintptr_t>(user) + size - reinterpret_cast<uintptr_t>(base);
    if (end <= g_rootExtent)
        return;
    if (g_rootExtent)
        __lsan_unregister_root_region(base, g_rootExtent);
    g_rootExtent = (end + ROOT_STEP - 1) / ROOT_STEP * ROOT_STEP;
    if (g_rootExtent > ARENA_SIZE)
        g_rootExtent = ARENA_SIZE;
    __lsan_register_root_region(base, g_rootExtent);
}
#else
void CoverForLeakCheck(const void*, size_t) {}
#endif

// Created on the first allocation: an anonymous mapping is zero-filled and
// committed page by page as it is touched, so the resident size follows
// what is really used.
// The hook that ends the process on an uncaught std::bad_alloc is put in
// place here as well as by its own static initialiser: the first allocation
// may come from another file's static initialiser that runs before it, and
// a bad_alloc thrown there must end the same way.
PMemHeap* Heap()
{
    if (!g_heap && !g_heapFailed) {
        InstallTerminateHook();
        void* base = mmap(nullptr, ARENA_SIZE, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) {
            // Every operator new fails from here on, so this is the one line
            // the process ends with (the hook below adds no second one).
            g_heapFailed = true;
            RawLog("error", "out of memory: the 512 MiB heap cannot be reserved (%s)", std::strerror(errno));
            return nullptr;
        }
        g_heap = new (g_heapStorage) PMemHeap(base, ARENA_SIZE);
        g_heap->Poison();
        g_heap->Arena().ReleaseFreedPages();
    }
    return g_heap;
}

// A std::bad_alloc that nobody caught ends the process here with one line,
// written without the heap, as does a thread that could not be started for
// want of memory or threads (std::thread throws std::system_error with the
// error of the thread's creation); any other ending goes on as it would
// have, the exception still current for the previous handler to name.
std::terminate_handler g_previousTerminate = nullptr;

[[noreturn]] void EndAsBefore()
{
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

[[noreturn]] void OnTerminate()
{
    if (!std::current_exception())
        EndAsBefore();
    try {
        throw;
    } catch (const std::bad_alloc&) {
        if (!g_heapFailed) // else the reservation's line said it already
            RawLog("error", "out of memory");
        std::_Exit(P_MEM_EXIT_OUT_OF_MEMORY);
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory) {
            RawLog("error", "out of memory: cannot start a thread (%s)", e.what());
            std::_Exit(P_MEM_EXIT_OUT_OF_MEMORY);
        }
        EndAsBefore();
    } catch (...) {
        EndAsBefore();
    }
}

void InstallTerminateHook()
{
    if (std::get_terminate() != OnTerminate)
        g_previousTerminate = std::set_terminate(OnTerminate);
}

struct TerminateHook
{
    TerminateHook() { InstallTerminateHook(); }
} g_terminateHook;

} // namespace

void p_mem_lock()
{
    g_memsema.lock();
}

void p_mem_unlock()
{
    g_memsema.unlock();
}

void* p_mem_alloc(size_t alignment, size_t size)
{
    std::lock_guard<std::mutex> hold(g_memsema);
    PMemHeap* heap = Heap();
    void* p = heap ? heap->Alloc(alignment, size) : nullptr;
    if (p)
        CoverForLeakCheck(p, size);
    return p;
}

void p_mem_free(void* p)
{
    if (!p)
        return;
    std::lock_guard<std::mutex> hold(g_memsema);
    if (g_heap)
        g_heap->Free(p);
}

void p_mem_trim()
{
    std::lock_guard<std::mutex> hold(g_memsema);
    if (g_heap)
        g_heap->Arena().Trim();
}

int32_t p_mem_get_max_free()
{
    int32_t maxFree = 0;
    p_mem_get_stats(&maxFree, nullptr);
    return maxFree;
}

void p_mem_get_stats(int32_t* maxFree, int32_t* totalFree)
{
    int32_t m = 0, t = 0;
    {
        std::lock_guard<std::mutex> hold(g_memsema);
        if (PMemHeap* heap = Heap())
            heap->Arena().Stats(&m, &t);
    }
    if (maxFree)
        *maxFree = m;
    if (totalFree)
        *totalFree = t;
}

} // namespace ov::core

#if P_MEM_OPERATOR_NEW
// Every operator new of the program. Memory is not cleared. Blocks are
// aligned to 16, what the compiler assumes of operator new on this
// platform. Exhaustion throws std::bad_alloc (the nothrow forms return
// null): code compiled for a throwing operator new does not test for null.
void* operator new(size_t size)
{
    void* p = ov::core::p_mem_alloc(16, size);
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
    return ov::core::p_mem_alloc(16, size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return ov::core::p_mem_alloc(16, size);
}

void* operator new(size_t size, std::align_val_t align)
{
    void* p = ov::core::p_mem_alloc(static_cast<size_t>(align), size);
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
    return ov::core::p_mem_alloc(static_cast<size_t>(align), size);
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return ov::core::p_mem_alloc(static_cast<size_t>(align), size);
}

void operator delete(void* p) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete[](void* p) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete(void* p, size_t) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    ov::core::p_mem_free(p);
}

void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    ov::core::p_mem_free(p);
}

#else
// ThreadSanitizer builds: its runtime defines the replaceable operator new
// and delete in an archive that is linked whole, so a second definition
// here cannot link; its allocator also tells the race detector when memory
// changes hands, which the arena's reuse of blocks would hide. So operator
// new and delete are the sanitizer's there, and only the p_mem_* calls
// (loaders, platform layer) run on the arena.
#endif

namespace ov::core {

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

} // namespace ov::core
