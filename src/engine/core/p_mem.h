// P_Mem: the program's heap. One 512 MiB arena, managed as a singly linked
// list of blocks in address order, first fit, with frees merged lazily at
// the next allocation. Small blocks (up to 1 KiB, alignment up to 16) come
// from size classes: runs of 64 KiB taken from the arena and cut into equal
// slots. Every operator new and delete of the program lands here, as do the
// loaders and the platform layer through p_mem_new.
//
// All calls are thread-safe under the heap's own plain mutex (the "memsema"
// lock), which is constant-initialised: it works from the first static
// initialiser on and is never destroyed.
//
// The process heap gives the whole pages of a freed block of 1 MiB or more
// back to the system at once (a decode buffer or an upload copy freed after
// loading would otherwise stay resident for the whole run). Runs of smaller
// freed blocks merged into one that large go back only at p_mem_trim, which
// the program calls where a screen has let go of what it loaded: doing it at
// every merge would hand back, and fault in again, the pages of blocks that
// are freed and taken again all the time. The 512 MiB arena is reserved,
// never touched up front.
//
// Exhaustion never re-enters the heap: the failure path writes its report
// from a fixed buffer. The C-style calls answer null; operator new throws
// std::bad_alloc, and a bad_alloc that no caller catches ends the process
// with "out of memory" on stderr and exit code P_MEM_EXIT_OUT_OF_MEMORY.
//
// Under AddressSanitizer the arena stays the heap: block headers, padding and
// free blocks are poisoned, so a use after free or an overrun inside the
// arena is reported. Under ThreadSanitizer operator new and delete are the
// sanitizer's own (see p_mem.cpp); the p_mem_* calls still use the arena.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::core {

#if defined(__SANITIZE_ADDRESS__)
#define P_MEM_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define P_MEM_POISONS 1
#endif
#endif
#ifndef P_MEM_POISONS
#define P_MEM_POISONS 0
#endif

#if defined(__SANITIZE_THREAD__)
#define P_MEM_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define P_MEM_OPERATOR_NEW 0
#endif
#endif
#ifndef P_MEM_OPERATOR_NEW
#define P_MEM_OPERATOR_NEW 1 // operator new and delete land in the arena
#endif

// Exit code of a process ended by an uncaught std::bad_alloc.
constexpr int P_MEM_EXIT_OUT_OF_MEMORY = 1;

// User pointer of a new block of `size` bytes, not cleared; null when no free
// block is large enough. `alignment` 0 means none; any other value is honoured
// by unsigned division, so it need not be a power of two.
void* p_mem_alloc(size_t alignment, size_t size);
// As p_mem_alloc, then the first `size` bytes are cleared.
void* p_mem_calloc(size_t alignment, size_t size);
// Same as p_mem_calloc: the front the loaders and the platform layer use.
void* p_mem_new(size_t alignment, size_t size);
// Gives a block back. Null, unknown and already freed pointers are ignored.
void p_mem_free(void* p);
// Gives the whole pages of every free arena run of 1 MiB or more back to the
// system (they read as zero when touched again). One walk over all blocks.
void p_mem_trim();
// Largest free arena block less its 16-byte header, or 0. Runs of the size
// classes count as used, their free slots included.
int32_t p_mem_get_max_free();
// One statistics walk: the largest free size (as above) and the sum of all
// free blocks less their headers. Either pointer may be null.
void p_mem_get_stats(int32_t* maxFree, int32_t* totalFree);
// Does nothing: the heap report hook of the debug pad combination.
void p_mem_debug_hook();
// The heap's lock itself, for the frame loop's heap report request.
// Do not allocate or free while holding it.
void p_mem_lock();
void p_mem_unlock();

// One arena of the allocator over caller-provided zero-filled memory.
// The process heap is one of these over 512 MiB; tests build small ones to
// look at exact block layouts. Not thread-safe by itself.
//
// Block header (16 bytes, at the block's first byte): state, size, next and
// user, each 32 bits; next and user are offsets from the arena base (0 means
// null, as no block but the first starts at offset 0 and no user pointer
// lies there).
class PMemArena
{
public:
    static constexpr uint32_t HEADER = 16;
    static constexpr uint32_t SLACK = 48;   // a tail of this much or less is not split off
    static constexpr uint32_t RESERVE = 80; // a block must hold size + alignment + this
    enum : uint32_t
    {
        FREE = 0,
        USED = 1,
        ABSORBED = 2
    };

    struct Header
    {
        uint32_t state;
        int32_t size;
        uint32_t next;
        uint32_t user;
    };

    // `base` must be zero-filled, 16-byte aligned, `size` a multiple of 16
    // and at least 64 bytes and below 2 GiB. On failure to set up its indexes
    // the arena refuses every allocation.
    PMemArena(void* base, uint32_t size);
    ~PMemArena();
    PMemArena(const PMemArena&) = delete;
    PMemArena& operator=(const PMemArena&) = delete;

    // Under AddressSanitizer: from now on every byte of the arena but the
    // user bytes of used blocks is poisoned (no effect in other builds).
    // Callers must then not read headers through HeaderAt.
    void Poison();
    // From now on a freed block of RELEASE_MIN bytes or more gives its whole
    // pages back to the system (they read as zero when touched again), and
    // Trim does. Only for an arena over private anonymous memory, as the
    // process heap's is.
    void ReleaseFreedPages() { m_releasePages = true; }
    // Runs a pending merge, then gives back the whole pages of every free
    // block of RELEASE_MIN bytes or more; nothing unless ReleaseFreedPages.
    void Trim();
    static constexpr int32_t RELEASE_MIN = 1 << 20;

    void* Alloc(size_t alignment, size_t size);
    void Free(void* p);
    // Runs a pending merge, then one walk over all blocks.
    void Stats(int32_t* maxFree, int32_t* totalFree);

    // For tests and the out-of-memory dump: the header at `offset`, the first
    // header, and whether a merge is pending.
    const Header* HeaderAt(uint32_t offset) const;
    const Header* First() const { return HeaderAt(0); }
    const Header* Next(const Header* h) const { return h->next ? HeaderAt(h->next) : nullptr; }
    uint8_t* Base() const { return m_base; }
    bool MergePending() const { return m_mergePending; }

    struct Impl;

private:
    void Merge();
    void ReleasePages(uint32_t offset);
    void Dump() const;

    uint8_t* m_base;
    uint32_t m_size;
    bool m_mergePending = false;
    bool m_dumped = false;
    bool m_poison = false;
    bool m_releasePages = false;
    Impl* m_impl;
};

// The process heap's allocator over one arena: small requests (size up to
// SMALL_MAX, alignment 0 or a divisor of 16) from size classes, the rest
// first fit in the arena. A small block's slot is 16-aligned; under
// AddressSanitizer a request takes a class 16 bytes larger, so a poisoned
// gap always follows its bytes. A run whose slots are all free goes back to
// the arena, except one kept per class. Not thread-safe by itself.
class PMemHeap
{
public:
    static constexpr uint32_t RUN_BYTES = 65536;
    static constexpr uint32_t SMALL_MAX = 1024;
    static constexpr uint32_t CLASSES = 24;

    // As PMemArena; `size` at least RUN_BYTES for the classes to be used.
    PMemHeap(void* base, uint32_t size);
    ~PMemHeap();
    PMemHeap(const PMemHeap&) = delete;
    PMemHeap& operator=(const PMemHeap&) = delete;

    // Under AddressSanitizer: poisons the arena (PMemArena::Poison) and from
    // now on free slots too.
    void Poison();
    // As PMemArena::Alloc and Free: null when nothing fits; null, unknown and
    // already freed pointers are ignored by Free.
    void* Alloc(size_t alignment, size_t size);
    void Free(void* p);

    PMemArena& Arena() { return m_arena; }
    // Runs taken from the arena and not given back.
    uint32_t RunCount() const;

    struct Runs;

private:
    void* AllocSmall(uint32_t cls, size_t size);
    bool FreeSmall(void* p);

    PMemArena m_arena;
    bool m_poison = false;
    Runs* m_runs = nullptr;
};

} // namespace ov::core
