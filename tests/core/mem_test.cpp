// Block allocator: exact block layouts on small arenas, the merge, the
// reserve and slack rules, and a cross-check of the indexed first fit
// against a plain walk of the list; the size classes over an arena.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/core/p_mem.h"

using namespace ov::core;

namespace {

using Header = PMemArena::Header;

// A zero-filled arena of `size` bytes over 16-aligned memory.
struct SmallArena
{
    explicit SmallArena(uint32_t size)
        : memory(static_cast<uint8_t*>(std::aligned_alloc(4096, size))),
          arena((std::memset(memory, 0, size), memory), size)
    {
    }
    ~SmallArena() { std::free(memory); }
    uint32_t Offset(const void* p) const { return uint32_t(static_cast<const uint8_t*>(p) - memory); }
    const Header* HeaderOf(const void* user) const
    {
        for (const Header* h = arena.First(); h; h = arena.Next(h))
            if (h->state == PMemArena::USED && memory + h->user == user)
                return h;
        return nullptr;
    }
    std::vector<Header> Blocks() const
    {
        std::vector<Header> out;
        for (const Header* h = arena.First(); h; h = arena.Next(h))
            out.push_back(*h);
        return out;
    }
    uint8_t* memory;
    PMemArena arena;
};

TEST(PMemArena, FreshArenaIsOneFreeBlock)
{
    SmallArena a(4096);
    auto blocks = a.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].state, PMemArena::FREE);
    EXPECT_EQ(blocks[0].size, 4096);
    EXPECT_EQ(blocks[0].next, 0u);
    EXPECT_EQ(blocks[0].user, 0u);
}

TEST(PMemArena, UserPointerFollowsAlignment)
{
    struct Case
    {
        size_t alignment;
        size_t skew; // bytes allocated first, to move the block off a round address
    };
    const Case cases[] = {{0, 0},   {0, 5},  {4, 7},    {16, 0}, {16, 4},
                          {16, 20}, {64, 8}, {128, 36}, {12, 4}, {24, 0}};
    for (const Case& c : cases) {
        SmallArena a(65536);
        if (c.skew) {
            ASSERT_NE(a.arena.Alloc(0, c.skew), nullptr);
        }
        // The block this allocation takes is the free block after the skew.
        uint32_t blockOffset = 0;
        for (const Header* h = a.arena.First(); h; h = a.arena.Next(h))
            if (h->state == PMemArena::FREE)
                blockOffset = a.Offset(h);
        void* p = a.arena.Alloc(c.alignment, 10);
        ASSERT_NE(p, nullptr);
        uintptr_t block = reinterpret_cast<uintptr_t>(a.memory + blockOffset);
        uintptr_t expected = block + 16;
        if (c.alignment)
            expected = (expected + c.alignment - 1) / c.alignment * c.alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p), expected)
            << "alignment " << c.alignment << " skew " << c.skew;
        const Header* h = a.HeaderOf(p);
        ASSERT_NE(h, nullptr);
        // The used size covers header, gap and the size rounded up to 4.
        EXPECT_EQ(uint32_t(h->size), uint32_t(expected - block) + 12);
        EXPECT_EQ(h->next, blockOffset + uint32_t(h->size));
    }
}

TEST(PMemArena, ZeroBytesGiveDistinctBlocks)
{
    SmallArena a(4096);
    void* p = a.arena.Alloc(0, 0);
    void* q = a.arena.Alloc(0, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(p, q);
    EXPECT_EQ(a.HeaderOf(p)->size, 16);
}

// Carves a hole of exactly `holeSize` bytes between two used blocks and
// returns the hole's offset.
uint32_t MakeHole(SmallArena& a, uint32_t holeSize)
{
    void* before = a.arena.Alloc(0, 64);
    void* hole = a.arena.Alloc(0, holeSize - 16);
    void* after = a.arena.Alloc(0, 64);
    EXPECT_TRUE(before && hole && after);
    uint32_t offset = a.Offset(a.HeaderOf(hole));
    EXPECT_EQ(a.HeaderOf(hole)->size, int32_t(holeSize));
    a.arena.Free(hole);
    return offset;
}

TEST(PMemArena, FirstFitNeedsSizePlusAlignmentPlusReserve)
{
    // Hole of 200 bytes: a request qualifies when rounded + alignment + 80 <= 200.
    struct Case
    {
        size_t alignment;
        size_t size;
        bool fitsHole;
    };
    const Case cases[] = {
        {0, 120, true},  // 120 + 0 + 80 = 200
        {0, 121, false}, // rounds to 124
        {0, 184, false}, // exactly hole minus header: still passed over
        {16, 104, true}, // 104 + 16 + 80 = 200
        {16, 105, false},
    };
    for (const Case& c : cases) {
        SmallArena a(8192);
        uint32_t hole = MakeHole(a, 200);
        void* p = a.arena.Alloc(c.alignment, c.size);
        ASSERT_NE(p, nullptr);
        const Header* h = a.HeaderOf(p);
        EXPECT_EQ(a.Offset(h) == hole, c.fitsHole) << "alignment " << c.alignment << " size " << c.size;
    }
}

TEST(PMemArena, TheRemainderIsSplitOffAsAFreeBlock)
{
    // The reserve of 80 bytes leaves at least 65 bytes behind the used part
    // (80 less a gap of at most 15 beyond the header), so the slack rule
    // (keep 48 or fewer inside) never fires: every allocation splits.
    struct Case
    {
        size_t alignment;
        size_t size;
        int32_t usedSize;
    };
    const Case cases[] = {{0, 116, 132}, {0, 120, 136}, {0, 0, 16}, {16, 104, 120}};
    for (const Case& c : cases) {
        SmallArena a(8192);
        uint32_t hole = MakeHole(a, 200);
        void* p = a.arena.Alloc(c.alignment, c.size);
        const Header* h = a.HeaderOf(p);
        ASSERT_EQ(a.Offset(h), hole) << c.size;
        EXPECT_EQ(h->size, c.usedSize) << c.size;
        const Header* n = a.arena.Next(h);
        EXPECT_EQ(n->state, PMemArena::FREE);
        EXPECT_EQ(a.Offset(n), hole + uint32_t(c.usedSize));
        EXPECT_EQ(n->size, 200 - c.usedSize);
    }
}

TEST(PMemArena, NeighboursFreedAreMergedAtTheNextAllocation)
{
    SmallArena a(8192);
    void* p1 = a.arena.Alloc(0, 100);
    void* p2 = a.arena.Alloc(0, 100);
    void* p3 = a.arena.Alloc(0, 100);
    void* keep = a.arena.Alloc(0, 100);
    ASSERT_TRUE(p1 && p2 && p3 && keep);
    const Header* h1 = a.HeaderOf(p1);
    const Header* h2 = a.HeaderOf(p2);
    const Header* h3 = a.HeaderOf(p3);
    a.arena.Free(p2);
    a.arena.Free(p1);
    a.arena.Free(p3);
    EXPECT_TRUE(a.arena.MergePending());
    EXPECT_EQ(h2->state, PMemArena::FREE); // only marked until then
    void* q = a.arena.Alloc(0, 268);       // needs all of the merged 3 x 116 bytes
    EXPECT_FALSE(a.arena.MergePending());
    EXPECT_EQ(q, p1);
    EXPECT_EQ(h2->state, PMemArena::ABSORBED);
    EXPECT_EQ(h3->state, PMemArena::ABSORBED);
    EXPECT_EQ(h1->size, 284);
    const Header* tail = a.arena.Next(h1);
    EXPECT_EQ(tail->state, PMemArena::FREE);
    EXPECT_EQ(tail->size, 64);
    EXPECT_EQ(a.arena.Next(tail), a.HeaderOf(keep));
}

TEST(PMemArena, FreeIgnoresNullUnknownAndRepeatedPointers)
{
    SmallArena a(8192);
    void* p = a.arena.Alloc(0, 40);
    void* q = a.arena.Alloc(0, 40);
    a.arena.Free(nullptr);
    a.arena.Free(static_cast<uint8_t*>(q) + 4); // inside a block, not its pointer
    int dummy;
    a.arena.Free(&dummy); // outside the arena
    EXPECT_EQ(a.HeaderOf(q)->state, PMemArena::USED);
    a.arena.Free(p);
    auto before = a.Blocks();
    a.arena.Free(p);
    auto after = a.Blocks();
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(Header)), 0);
}

TEST(PMemArena, ReusedMemoryIsNotCleared)
{
    SmallArena a(8192);
    auto* p = static_cast<uint8_t*>(a.arena.Alloc(4, 64));
    std::memset(p, 0xAB, 64);
    a.arena.Free(p);
    auto* q = static_cast<uint8_t*>(a.arena.Alloc(4, 64));
    ASSERT_EQ(q, p);
    EXPECT_EQ(q[0], 0xAB);
    EXPECT_EQ(q[63], 0xAB);
}

// Pages of `p`..`p + n` that are resident.
size_t ResidentPages(const uint8_t* p, size_t n)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n + page - 1) & ~(page - 1);
    std::vector<unsigned char> in((end - start) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, in.data()) != 0)
        return SIZE_MAX;
    size_t count = 0;
    for (unsigned char c : in)
        count += c & 1;
    return count;
}

TEST(PMemArena, FreedPagesGoBackToTheSystem)
{
    // Over anonymous memory, as the process heap. A freed block of 1 MiB or
    // more gives its pages back at once; blocks each too small to go back
    // alone, merged into a run that large, stay resident until a trim; a lone
    // small freed block keeps its pages even then. The neighbours keep their
    // bytes, and the released room serves the next requests as before.
    struct Case
    {
        const char* what;
        uint32_t count, bytes;
        bool atTrim;
    };
    const Case cases[] = {{"one block of 2 MiB", 1, 2u << 20, false},
                          {"forty blocks of 48 KiB, merged", 40, 48u << 10, true}};
    constexpr uint32_t SIZE = 8u << 20, LONE = 64u << 10;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* memory = mmap(nullptr, SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        {
            PMemArena arena(memory, SIZE);
            arena.ReleaseFreedPages();
            auto* before = static_cast<uint8_t*>(arena.Alloc(16, 64));
            auto* lone = static_cast<uint8_t*>(arena.Alloc(16, LONE));
            auto* spacer = static_cast<uint8_t*>(arena.Alloc(16, 64));
            std::vector<uint8_t*> blocks(c.count);
            for (auto*& b : blocks) {
                b = static_cast<uint8_t*>(arena.Alloc(16, c.bytes));
                ASSERT_NE(b, nullptr);
                std::memset(b, 0x5A, c.bytes);
            }
            auto* after = static_cast<uint8_t*>(arena.Alloc(16, 64));
            ASSERT_TRUE(before && lone && spacer && after);
            std::memset(before, 0x11, 64);
            std::memset(lone, 0x33, LONE);
            std::memset(spacer, 0x22, 64);
            std::memset(after, 0x44, 64);
            const size_t span = size_t(blocks.back() + c.bytes - blocks[0]);
            arena.Free(lone);
            for (uint32_t i = 0; i < c.count; i += 2) // every other one first: no merge yet
                arena.Free(blocks[i]);
            if (c.atTrim) {
                arena.Stats(nullptr, nullptr);
                EXPECT_GE(ResidentPages(blocks[0], span), span / page - 2);
            }
            for (uint32_t i = 1; i < c.count; i += 2)
                arena.Free(blocks[i]);
            if (c.atTrim) {
                arena.Stats(nullptr, nullptr); // merges the run
                EXPECT_GE(ResidentPages(blocks[0], span), span / page - 2);
                arena.Trim();
            }
            EXPECT_LE(ResidentPages(blocks[0], span), 2u); // at most the pages it shares with headers
            EXPECT_GE(ResidentPages(lone, LONE), LONE / page);
            EXPECT_EQ(before[63], 0x11);
            EXPECT_EQ(spacer[0], 0x22);
            EXPECT_EQ(after[0], 0x44);
            auto* again = static_cast<uint8_t*>(arena.Alloc(16, span - 4096));
            ASSERT_EQ(again, blocks[0]);
            std::memset(again, 0x55, span - 4096);
            EXPECT_EQ(after[0], 0x44);
        }
        munmap(memory, SIZE);
    }
}

TEST(PMemArena, ExhaustionGivesNullAndOneDump)
{
    SmallArena a(4096);
    testing::internal::CaptureStderr();
    EXPECT_EQ(a.arena.Alloc(0, 4096), nullptr);
    EXPECT_EQ(a.arena.Alloc(0, size_t(1) << 40), nullptr);
    EXPECT_EQ(a.arena.Alloc(16, SIZE_MAX), nullptr);
    EXPECT_EQ(a.arena.Alloc(SIZE_MAX, 8), nullptr); // alignment must not wrap the sums
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "mem: warning: FREE size=4096\n"
                   "mem: warning: maxFree=0M allFree=0M allUse=0M freeBlock=1 useBlock=0\n"); // only once
    EXPECT_NE(a.arena.Alloc(0, 100), nullptr);
}

// The dump names a damaged list, and only a damaged one: a healthy heap of
// free and used blocks ends with its totals.
TEST(PMemArena, TheDumpReportsOnlyADamagedList)
{
    struct Case
    {
        const char* name;
        int damage; // of the used block's link: 0 none, 1 out of the arena, 2 back to itself,
                    // 3 into its own user bytes
    } cases[] = {
        {"healthy", 0},
        {"link out of the arena", 1},
        {"link back", 2},
        {"link into the user bytes", 3},
    };
    for (const Case& c : cases) {
        SmallArena a(4096);
        void* first = a.arena.Alloc(0, 100);
        void* second = a.arena.Alloc(16, 200);
        ASSERT_TRUE(first && second) << c.name;
        a.arena.Free(first);
        auto* h = const_cast<Header*>(a.HeaderOf(second));
        ASSERT_NE(h, nullptr) << c.name;
        if (c.damage == 1)
            h->next = 4096 + 64;
        else if (c.damage == 2)
            h->next = a.Offset(h);
        else if (c.damage == 3)
            h->next = h->user;
        testing::internal::CaptureStderr();
        EXPECT_EQ(a.arena.Alloc(0, 8192), nullptr) << c.name;
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("Bad next or end") != std::string::npos, c.damage != 0) << c.name << "\n" << out;
        EXPECT_NE(out.find("maxFree="), std::string::npos) << c.name;
        if (c.damage == 0) {
            EXPECT_NE(out.find("freeBlock=2 useBlock=1"), std::string::npos) << out;
        }
    }
}

TEST(PMemArena, StatsRunThePendingMerge)
{
    SmallArena a(8192);
    void* p1 = a.arena.Alloc(0, 1000);
    void* p2 = a.arena.Alloc(0, 1000);
    void* keep = a.arena.Alloc(0, 16);
    ASSERT_TRUE(p1 && p2 && keep);
    a.arena.Free(p1);
    a.arena.Free(p2);
    int32_t maxFree = 0, total = 0;
    a.arena.Stats(&maxFree, &total);
    EXPECT_FALSE(a.arena.MergePending());
    const int32_t tail = 8192 - 2032 - 32;
    EXPECT_EQ(maxFree, tail - 16); // the tail beats the merged 2032 bytes
    EXPECT_EQ(total, (2032 - 16) + (tail - 16));
}

// The indexed first fit and merge against a walk of the list from the head,
// over random traffic that crosses many of its 1 KiB index chunks.
TEST(PMemArena, IndexedFirstFitMatchesAPlainWalk)
{
    SmallArena a(1u << 22);
    std::mt19937 rng(7);
    std::vector<void*> live;
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || rng() % 100 < 55) {
            size_t size = rng() % 8 == 0 ? rng() % 20000 : rng() % 200;
            size_t alignment = (size_t[]){0, 4, 16, 64, 128, 12}[rng() % 6];
            // Expected block: the runs of free blocks merged by hand, then
            // the first run that holds the request.
            const uint64_t need = (size + 3) / 4 * 4 + alignment + 80;
            uint32_t expected = UINT32_MAX, runStart = 0;
            uint64_t run = 0;
            bool inRun = false;
            for (const Header* h = a.arena.First(); h; h = a.arena.Next(h)) {
                if (h->state == PMemArena::FREE) {
                    if (!inRun)
                        runStart = a.Offset(h), run = 0;
                    inRun = true;
                    run += uint32_t(h->size);
                    if (run >= need && (!a.arena.Next(h) || a.arena.Next(h)->state != PMemArena::FREE)) {
                        expected = runStart;
                        break;
                    }
                } else {
                    inRun = false;
                }
            }
            void* p = a.arena.Alloc(alignment, size);
            if (expected == UINT32_MAX) {
                EXPECT_EQ(p, nullptr);
                continue;
            }
            ASSERT_NE(p, nullptr) << "step " << step;
            ASSERT_EQ(a.Offset(a.HeaderOf(p)), expected) << "step " << step;
            live.push_back(p);
        } else {
            size_t i = rng() % live.size();
            a.arena.Free(live[i]);
            live[i] = live.back();
            live.pop_back();
        }
    }
    // After a merge no two neighbours are free, and the list is consistent.
    int32_t maxFree, total;
    a.arena.Stats(&maxFree, &total);
    uint64_t sum = 0;
    bool previousFree = false;
    for (const Header* h = a.arena.First(); h; h = a.arena.Next(h)) {
        bool isFree = h->state == PMemArena::FREE;
        EXPECT_FALSE(isFree && previousFree);
        previousFree = isFree;
        sum += uint32_t(h->size);
        if (h->next) {
            EXPECT_EQ(h->next, a.Offset(h) + uint32_t(h->size));
        }
    }
    EXPECT_EQ(sum, 1u << 22);
}

// A heap of size classes over `size` bytes of zero-filled memory.
struct SmallHeap
{
    explicit SmallHeap(uint32_t size)
        : memory(static_cast<uint8_t*>(std::aligned_alloc(4096, size))),
          heap((std::memset(memory, 0, size), memory), size)
    {
    }
    ~SmallHeap() { std::free(memory); }
    int32_t TotalFree()
    {
        int32_t maxFree = 0, total = 0;
        heap.Arena().Stats(&maxFree, &total);
        return total;
    }
    uint8_t* memory;
    PMemHeap heap;
};

TEST(PMemHeap, SmallAndLargeRequestsKeepTheirAlignment)
{
    struct Case
    {
        size_t alignment;
        size_t size;
        bool fromRun; // a slot of a size class, not an arena block of its own
    };
    const Case cases[] = {{0, 0, true},     {0, 1, true},      {4, 24, true},     {16, 100, true},
                          {8, 1000, true},  {16, 1008, true},  {0, 1025, false},  {64, 40, false},
                          {128, 8, false},  {12, 40, false},   {16, 5000, false}, {4, 200000, false}};
    SmallHeap h(1u << 22);
    std::vector<void*> blocks;
    for (const Case& c : cases) {
        const int32_t freeBefore = h.TotalFree();
        const uint32_t runsBefore = h.heap.RunCount();
        void* p = h.heap.Alloc(c.alignment, c.size);
        ASSERT_NE(p, nullptr) << c.size;
        // A slot is 16-aligned whatever was asked; an arena block as asked.
        const uintptr_t align = c.fromRun ? 16 : c.alignment ? c.alignment : 1;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << c.size;
        std::memset(p, 0x5A, c.size);
        // A small block takes a slot (a new run at most); a large one takes
        // at least its own bytes out of the arena.
        if (c.fromRun) {
            EXPECT_LE(freeBefore - h.TotalFree(), int32_t(PMemHeap::RUN_BYTES + 64)) << c.size;
        } else {
            EXPECT_EQ(h.heap.RunCount(), runsBefore) << c.size;
            EXPECT_GE(freeBefore - h.TotalFree(), int32_t(c.size)) << c.size;
        }
        for (void* q : blocks)
            EXPECT_NE(p, q);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        h.heap.Free(p);
}

TEST(PMemHeap, FreeIgnoresUnknownAndRepeatedPointers)
{
    SmallHeap h(1u << 20);
    auto* p = static_cast<uint8_t*>(h.heap.Alloc(16, 40));
    auto* q = static_cast<uint8_t*>(h.heap.Alloc(16, 40));
    ASSERT_TRUE(p && q);
    h.heap.Free(p + 4);                        // inside a live slot
    h.heap.Free(q + 48 * 100);                 // a slot never handed out
    h.heap.Free(h.memory);                     // the arena's first header
    int outside;
    h.heap.Free(&outside);
    h.heap.Free(p);
    h.heap.Free(p); // a second time: must not make the slot free twice
    void* a = h.heap.Alloc(16, 40);
    void* b = h.heap.Alloc(16, 40);
    void* c = h.heap.Alloc(16, 40);
    EXPECT_EQ(a, p); // the slot just freed comes back first
    EXPECT_NE(b, a);
    EXPECT_NE(b, q);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_NE(c, q);
}

TEST(PMemHeap, EmptyRunsGoBackToTheArenaButOnePerClass)
{
    SmallHeap h(1u << 22);
    const int32_t fresh = h.TotalFree();
    std::vector<void*> blocks;
    for (int i = 0; i < 3 * 4096; ++i) // three runs of 16-byte slots (six of 32 under AddressSanitizer)
        blocks.push_back(h.heap.Alloc(0, 10));
    for (int i = 0; i < 100; ++i)
        blocks.push_back(h.heap.Alloc(0, 700)); // a second class
    EXPECT_GE(h.heap.RunCount(), 5u); // more under AddressSanitizer, whose gaps make slots larger
    for (void* p : blocks)
        h.heap.Free(p);
    EXPECT_EQ(h.heap.RunCount(), 2u);
    // The two runs kept are all the arena lends out.
    EXPECT_LE(fresh - h.TotalFree(), 2 * int32_t(PMemHeap::RUN_BYTES + 128));
    // They serve their classes again without taking more.
    void* p = h.heap.Alloc(0, 12);
    void* q = h.heap.Alloc(0, 650);
    EXPECT_EQ(h.heap.RunCount(), 2u);
    h.heap.Free(p);
    h.heap.Free(q);
}

// Random traffic of mixed sizes and alignments: no two live blocks overlap,
// every block keeps its bytes until freed, and a heap that ran full serves
// again once blocks are freed.
TEST(PMemHeap, RandomTrafficKeepsBlocksApart)
{
    SmallHeap h(1u << 22);
    std::mt19937 rng(11);
    struct Live
    {
        uint8_t* p;
        size_t size;
        uint8_t fill;
    };
    std::vector<Live> live;
    std::map<uintptr_t, uintptr_t> spans; // start -> end of every live block
    int refused = 0;
    auto check = [&](const Live& l) {
        for (size_t k = 0; k < l.size; ++k)
            if (l.p[k] != l.fill)
                return false;
        return true;
    };
    for (int step = 0; step < 60000; ++step) {
        if (live.empty() || rng() % 100 < 52) {
            size_t size = rng() % 16 == 0 ? rng() % 40000 : rng() % 1100;
            size_t alignment = (size_t[]){0, 4, 8, 16, 64}[rng() % 5];
            auto* p = static_cast<uint8_t*>(h.heap.Alloc(alignment, size));
            if (!p) {
                ++refused;
                continue;
            }
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % (alignment ? alignment : 1), 0u);
            const uintptr_t s = reinterpret_cast<uintptr_t>(p), e = s + (size ? size : 1);
            auto next = spans.lower_bound(s);
            ASSERT_TRUE(next == spans.end() || next->first >= e) << "step " << step;
            ASSERT_TRUE(next == spans.begin() || std::prev(next)->second <= s) << "step " << step;
            spans[s] = e;
            const uint8_t fill = uint8_t(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else {
            size_t i = rng() % live.size();
            ASSERT_TRUE(check(live[i])) << "step " << step;
            spans.erase(reinterpret_cast<uintptr_t>(live[i].p));
            h.heap.Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
    }
    EXPECT_GT(refused, 0); // the traffic ran the 4 MiB heap full at times
    for (const Live& l : live) {
        EXPECT_TRUE(check(l));
        h.heap.Free(l.p);
    }
    // All but the one run kept per class is the arena's again.
    EXPECT_LE(h.heap.RunCount(), PMemHeap::CLASSES);
    EXPECT_GE(h.TotalFree(), int32_t(1u << 22) - int32_t(h.heap.RunCount() * (PMemHeap::RUN_BYTES + 128)));
    EXPECT_NE(h.heap.Alloc(0, 200000), nullptr);
}

TEST(PMem, ProcessHeapServesOperatorNew)
{
    int32_t before = 0, after = 0;
    p_mem_get_stats(nullptr, &before);
    auto* big = new char[1 << 20];
    p_mem_get_stats(nullptr, &after);
#if P_MEM_OPERATOR_NEW
    EXPECT_LE(after, before - (1 << 20));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 16, 0u);
#endif
    delete[] big;

    auto* z = static_cast<uint8_t*>(p_mem_new(64, 300));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(z) % 64, 0u);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(z[i], 0);
    p_mem_free(z);
    p_mem_free(nullptr);
    EXPECT_GT(p_mem_get_max_free(), 0);
}

#if P_MEM_POISONS
// Under AddressSanitizer the process heap poisons what its callers may not
// touch: a freed block, and the header and padding after a block's bytes.
TEST(PMemDeathTest, UseAfterFreeIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // All in the child: a first fit hands the freed block out again at the
    // next allocation, which would make it addressable once more.
    EXPECT_DEATH(
        {
            auto* p = new int[8];
            delete[] p;
            static_cast<volatile int*>(p)[3] = 1;
        },
        "use-after-poison");
}

TEST(PMemDeathTest, OverrunIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* p = static_cast<volatile char*>(p_mem_alloc(16, 32));
    ASSERT_NE(p, nullptr);
    p[31] = 1; // the last byte of its own
    EXPECT_DEATH(p[32] = 1, "use-after-poison");
    auto* q = new char[20];
    q[19] = 1;
    EXPECT_DEATH(static_cast<volatile char*>(q)[24] = 1, "use-after-poison");
    delete[] q;
    p_mem_free(const_cast<char*>(p));
}
#endif

} // namespace
