// Block allocator: exact block layouts on small arenas, the merge, the
// reserve and slack rules, and a cross-check of the indexed first fit
// against a plain walk of the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/p_mem.h"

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

TEST(PMemArena, ExhaustionGivesNullAndOneDump)
{
    SmallArena a(4096);
    testing::internal::CaptureStderr();
    EXPECT_EQ(a.arena.Alloc(0, 4096), nullptr);
    EXPECT_EQ(a.arena.Alloc(0, size_t(1) << 40), nullptr);
    EXPECT_EQ(a.arena.Alloc(16, SIZE_MAX), nullptr);
    EXPECT_EQ(a.arena.Alloc(SIZE_MAX, 8), nullptr); // alignment must not wrap the sums
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("mem: warning: FREE size=4096\n"), std::string::npos);
    EXPECT_NE(out.find("mem: error: Bad next or end\n"), std::string::npos);
    EXPECT_NE(out.find("maxFree=0M allFree=0M allUse=0M freeBlock=1 useBlock=0"), std::string::npos);
    EXPECT_EQ(out.find("maxFree="), out.rfind("maxFree=")); // only once
    EXPECT_NE(a.arena.Alloc(0, 100), nullptr);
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

TEST(PMem, ProcessHeapServesOperatorNew)
{
    int32_t before = 0, after = 0;
    p_mem_get_stats(nullptr, &before);
    auto* big = new char[1 << 20];
    p_mem_get_stats(nullptr, &after);
#ifndef OSTREVAN_SANITIZE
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

} // namespace
