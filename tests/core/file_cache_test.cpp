// Whole-file loads: the loaded-file cache and the read-only file calls.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/core/file_cache.h"
#include "engine/core/p_mem.h"
#include "engine/core/pack.h"
#include "support/pack_builder.h"
#include "system/p_file.h"

using namespace ov::system;
using namespace ov::core;

namespace {

using Bytes = std::vector<uint8_t>;

// Covers two ways of reading whole files below a temporary data root: LoadFileCached, which hands
// out a buffer and an optional record, and the p_file calls, which copy ranges out of an opened
// file. With a flag whose low byte is 1, loads share one cached buffer until RemoveCachedFile
// drops it. With a low byte of 0 the caller owns the result and must free it, through the record
// or with p_mem_free. Failed loads return null, while failed range reads return 0 and leave the
// target buffer alone.
class FileCacheTest : public ovtest::DataRootTest
{
};

TEST_F(FileCacheTest, CachedModeReadsOnceAndFoldsBackslashes)
{
    root.Write("DATA/SLG/SKILL.DAT", "first");
    FileData* rec = nullptr;
    uint8_t* a = LoadFileCached("DATA/SLG/SKILL.DAT", &rec, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->size, 5);
    EXPECT_STREQ(rec->name, "DATA/SLG/SKILL.DAT");

    root.Write("DATA/SLG/SKILL.DAT", "SECOND"); // not read again while cached
    FileData* rec2 = nullptr;
    // The lookup turns backslashes into slashes, so this name meets the stored one and gives the
    // same buffer and record.
    EXPECT_EQ(LoadFileCached("DATA\\SLG\\SKILL.DAT", &rec2, 1), a);
    EXPECT_EQ(rec2, rec);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a), 5), "first");

    // No folding happens here, so the backslash name matches no entry and the next load still
    // returns the old buffer.
    RemoveCachedFile("DATA\\SLG\\SKILL.DAT"); // removal compares names as given
    EXPECT_EQ(LoadFileCached("DATA/SLG/SKILL.DAT", nullptr, 1), a);
    RemoveCachedFile("DATA/SLG/SKILL.DAT");
    uint8_t* b = LoadFileCached("DATA/SLG/SKILL.DAT", nullptr, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 6), "SECOND");
    RemoveCachedFile("DATA/SLG/SKILL.DAT");
    RemoveCachedFile("NEVER/LOADED"); // ignored
}

TEST_F(FileCacheTest, BuffersAreRoundedWithAZeroTail)
{
    const Bytes data = ovtest::RandomBytes(5000, 31);
    root.Write("BIN/F5000.BIN", data);
    FileData* rec = nullptr;
    uint8_t* p = LoadFileCached("BIN/F5000.BIN", &rec, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rec->size, 5000);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), p));
    // The zeros run up to byte 6143, since 6144 is the next multiple of 2048 after 5000; the
    // record's size stays 5000.
    for (size_t i = 5000; i < 6144; ++i)
        ASSERT_EQ(p[i], 0) << i;
    // A plain load belongs to its caller: another load is another buffer.
    // Only the low byte of the flag selects the cached mode.
    FileData* rec2 = nullptr;
    EXPECT_NE(LoadFileCached("BIN/F5000.BIN", &rec2, 0x100), p);
    delete rec2;
    // Without a record to hand over, the caller gets the bytes alone.
    uint8_t* bare = LoadFileCached("BIN/F5000.BIN", nullptr, 0);
    ASSERT_NE(bare, nullptr);
    p_mem_free(bare);

    // Keeping the bytes past the record.
    rec->ownsData = 0;
    // With ownsData cleared, deleting the record leaves the buffer alive, and the test must then
    // free it itself.
    delete rec;
    EXPECT_EQ(p[4999], data[4999]);
    p_mem_free(p);
}

TEST_F(FileCacheTest, MissingEmptyAndCorruptFilesGiveNull)
{
    root.Write("EMPTY.DAT", "");
    root.Write("PK/P000.DAT", ovtest::PackBuilder().Add("BROKEN.DAT", ovtest::TextLike(3000, 2)).Build());
    Bytes img = ovtest::ReadHostFile(root.Path() + "PK/P000.DAT");
    // The first directory entry starts at byte 8 and holds its stream offset 8 bytes in, hence 16.
    // The damage is done before AddPack, so the registry only meets the broken pack.
    img[ovtest::GetU32(img, 16) + 2] |= 0xC0; // the stream's window code becomes invalid
    root.Write("PK/P000.DAT", img);
    GetPackRegistry().AddPack("PK/P000.DAT");

    for (const char* name : {"MISSING.DAT", "EMPTY.DAT", "BROKEN.DAT"}) {
        for (uint32_t flag : {0u, 1u}) {
            // A marker address that is never dereferenced; it shows whether a failed load wrote to
            // the caller's pointer.
            FileData* out = reinterpret_cast<FileData*>(0x1);
            EXPECT_EQ(LoadFileCached(name, &out, flag), nullptr) << name << " flag " << flag;
            EXPECT_EQ(out, reinterpret_cast<FileData*>(0x1)) << name; // left alone
        }
    }
}

TEST_F(FileCacheTest, ThreadsShareOneCachedRecord)
{
    root.Write("DATA/SHARED.DAT", ovtest::TextLike(20000, 3));
    // Sized before the threads start, so each thread writes its own slot without a lock and
    // nothing is reallocated. The slots are read only after the joins.
    std::vector<uint8_t*> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                seen[t] = LoadFileCached("DATA/SHARED.DAT", nullptr, 1);
        });
    for (std::thread& t : threads)
        t.join();
    for (uint8_t* p : seen)
        EXPECT_EQ(p, seen[0]);
    RemoveCachedFile("DATA/SHARED.DAT");
}

TEST_F(FileCacheTest, ReadOnlyFilesCopyWholeRangesOnly)
{
    const Bytes data = ovtest::RandomBytes(100, 41);
    root.Write("Map/M100.BIN", data);
    PFile f;
    ASSERT_EQ(p_file_open(&f, "MAP\\M100.BIN", 0), 0);
    EXPECT_EQ(f.state, 0);
    EXPECT_EQ(f.size, 100);
    // The stored path has its separators folded but keeps the case it was asked for, although the
    // folder on disk is Map.
    EXPECT_STREQ(f.path, "MAP/M100.BIN");

    Bytes out(16, 0xEE);
    EXPECT_EQ(p_file_read(&f, out.data(), 10, 90), 10);
    EXPECT_TRUE(std::equal(data.begin() + 90, data.end(), out.begin()));
    std::fill(out.begin(), out.end(), 0xEE);
    // Refused ranges: 10 bytes at 91 would end at 101 in a file of 100, and INT64_MAX at 1 would
    // overflow if length and position were simply added.
    for (auto [len, pos] :
         {std::pair<int64_t, int64_t>{10, 91}, {0, 0}, {-1, 0}, {1, -1}, {INT64_MAX, 1}, {1, 100}})
        EXPECT_EQ(p_file_read(&f, out.data(), len, pos), 0) << len << "@" << pos;
    EXPECT_EQ(out, Bytes(16, 0xEE));
    EXPECT_EQ(p_file_write(&f, out.data(), 4, 0), 0);
    p_file_close(&f);
    EXPECT_EQ(f.data, nullptr);
    EXPECT_EQ(p_file_read(&f, out.data(), 1, 0), 0);

    root.Write("EMPTY.BIN", "");
    // An empty file is reported as absent here, yet the open that follows succeeds.
    EXPECT_EQ(p_file_exists(nullptr, "EMPTY.BIN"), -1);
    ASSERT_EQ(p_file_open(&f, "EMPTY.BIN", 0), 0); // opens, with nothing to read
    EXPECT_EQ(p_file_read(&f, out.data(), 1, 0), 0);
    p_file_close(&f);

    EXPECT_EQ(p_file_exists(nullptr, "map\\m100.bin"), 0);
    EXPECT_EQ(p_file_open(&f, "NONE.BIN", 0), -1);
    EXPECT_EQ(f.state, -1);
    p_file_close(&f); // harmless
}

} // namespace
