// Pack files: lookup, registry order, partial reads and corrupt packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/core/lz.h"
#include "engine/core/name_hash.h"
#include "engine/core/pack.h"
#include "support/pack_builder.h"

using namespace ov::core;

namespace {

using Bytes = std::vector<uint8_t>;
using ovtest::GetU32;
using ovtest::PutU32;

// Maps every failure to a marker string, so one EXPECT_EQ can tell a missing file, a failed read
// and wrong content apart. An empty file gives "", because its size of 0 passes the check and the
// read must also return 0.
std::string ReadText(const char* path)
{
    const int32_t size = GetDataFileSize(path);
    if (size < 0)
        return "<missing>";
    std::string s(static_cast<size_t>(size), '\0');
    // A length of 0 asks for everything from the offset to the end, so the return value must equal
    // the size reported above.
    if (ReadDataFile(path, s.data(), 0, 0) != size)
        return "<read failed>";
    return s;
}

// Supplies `root`, through which the tests write their files. The tests also share
// GetPackRegistry(), and GetPack(0) is the pack just added only if the registry is empty when a
// test starts.
class PackTest : public ovtest::DataRootTest
{
};

TEST_F(PackTest, SortedDirectoryFindsEveryEntry)
{
    ovtest::PackBuilder b;
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) {
        names.push_back("DATA/FILE" + std::to_string(i) + ".DAT");
        b.Add(names.back(), "content of " + names.back());
    }
    root.Write("PK/P000.DAT", b.Build());
    GetPackRegistry().AddPack("PK/P000.DAT");

    const PackFile* pack = GetPackRegistry().GetPack(0);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->GetCount(), 9);
    EXPECT_TRUE(std::is_sorted(pack->Entries().begin(), pack->Entries().end(),
                               [](const PackDirEntry& a, const PackDirEntry& b) { return a.key < b.key; }));
    for (const std::string& n : names)
        EXPECT_EQ(ReadText(n.c_str()), "content of " + n);
    // Keys below, between and above the stored ones miss.
    for (uint32_t k : {0u, 0xFFFFFFFFu, pack->Entries()[3].key + 1})
        EXPECT_EQ(pack->GetSize(k), -1) << k;
    EXPECT_EQ(ReadText("DATA/FILE9.DAT"), "<missing>");
}

TEST_F(PackTest, SmallDirectoriesMayBeUnsortedButLargerOnesMustNot)
{
    // Three entries may be in any order, while from four on the directory must be sorted by key.
    for (int n : {3, 4}) {
        ovtest::PackBuilder b;
        for (int i = 0; i < n; ++i)
            b.Add("F" + std::to_string(i), std::string(1, char('a' + i)));
        // Directory records are 16 bytes each and start at offset 8, after the magic and the
        // count. With n = 3 the swap exchanges bytes 8..23 with 40..55 and leaves the middle
        // record alone. The builder writes keys ascending, so the result is descending.
        Bytes img = b.Build();
        // Reverse the directory: the entries keep their data positions.
        for (int i = 0; i < n / 2; ++i)
            for (int k = 0; k < 16; ++k)
                std::swap(img[8 + 16 * i + k], img[8 + 16 * (n - 1 - i) + k]);
        const std::string file = "PK/N" + std::to_string(n) + ".DAT";
        root.Write(file, img);
        PackFile pack;
        if (n == 3) {
            ASSERT_EQ(pack.Open(file.c_str()), 3);
            for (int i = 0; i < n; ++i) {
                char c = 0;
                EXPECT_EQ(pack.Read(MakePackKey(("F" + std::to_string(i)).c_str()), &c, 0, 0), 1);
                EXPECT_EQ(c, 'a' + i);
            }
        } else {
            EXPECT_EQ(pack.Open(file.c_str()), -1); // binary search needs order
            EXPECT_EQ(pack.GetCount(), 0);
        }
    }
}

TEST_F(PackTest, LastRegisteredPackWins)
{
    root.Write("PK/P000.DAT", ovtest::PackBuilder().Add("UI/A.MNU", "old").Add("ONLY0", "zero").Build());
    // The lower-case name yields the same key as "UI/A.MNU", so this entry shadows the one in
    // P000. The lengths differ, 3 against 6, so the size check alone shows which pack answered.
    root.Write("PK/P001.DAT", ovtest::PackBuilder().Add("ui/a.mnu", "newer!").Build());
    GetPackRegistry().AddPack("PK/P000.DAT");
    GetPackRegistry().AddPack("PK/P001.DAT");
    EXPECT_EQ(GetDataFileSize("UI/A.MNU"), 6);
    // A leading slash does not change the key either.
    EXPECT_EQ(ReadText("/UI/A.MNU"), "newer!");
    // A name absent from the newer pack falls through to the older one.
    EXPECT_EQ(ReadText("ONLY0"), "zero");
}

TEST_F(PackTest, MissingOrBrokenPackStaysRegisteredEmpty)
{
    // Eight bytes, as long as a real magic and count, so the content is at fault here and not the
    // length.
    root.Write("PK/BAD.DAT", "NOPE0000");
    GetPackRegistry().AddPack("PK/MISSING.DAT");
    GetPackRegistry().AddPack("PK/BAD.DAT");
    // Failed packs still count, and lookups must pass over them and reach the file on disk.
    EXPECT_EQ(GetPackRegistry().GetCount(), 2);
    root.Write("X.TXT", "disk");
    EXPECT_EQ(ReadText("X.TXT"), "disk");
}

TEST_F(PackTest, PartialReadsReturnTheRightSlice)
{
    Bytes data(300);
    // Multiplying by 7 makes neighbouring bytes differ, and values repeat only after 256 bytes, so
    // a slice taken at a slightly wrong offset cannot match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    root.Write("PK/P000.DAT", ovtest::PackBuilder().Add("BIN/T.BIN", data).Build());
    GetPackRegistry().AddPack("PK/P000.DAT");

    Bytes out(10);
    ASSERT_EQ(ReadDataFile("BIN/T.BIN", out.data(), 5, 10), 10);
    EXPECT_EQ(out, Bytes(data.begin() + 5, data.begin() + 15));

    Bytes tail(100);
    // Length 0 from offset 200 means the rest of the entry: 300 - 200 = 100 bytes.
    ASSERT_EQ(ReadDataFile("BIN/T.BIN", tail.data(), 200, 0), 100);
    EXPECT_EQ(tail, Bytes(data.begin() + 200, data.end()));

    Bytes whole(300);
    ASSERT_EQ(ReadDataFile("BIN/T.BIN", whole.data(), 0, 300), 300);
    EXPECT_EQ(whole, data);

    // Ranges outside the entry are refused, not copied from past its end.
    Bytes guard(64, 0xEE);
    // 295 + 10 = 305 exceeds the 300 bytes. The read fails as a whole instead of returning the 5
    // bytes that exist.
    EXPECT_EQ(ReadDataFile("BIN/T.BIN", guard.data(), 295, 10), -1);
    EXPECT_EQ(ReadDataFile("BIN/T.BIN", guard.data(), 301, 0), -1);
    EXPECT_EQ(guard, Bytes(64, 0xEE));
}

TEST_F(PackTest, PackBeatsDiskAndDiskServesTheRest)
{
    root.Write("PK/P000.DAT", ovtest::PackBuilder().Add("DATA/BOTH.DAT", "packed").Build());
    root.Write("DATA/BOTH.DAT", "on disk");
    root.Write("DATA/DISK.DAT", "disk only");
    GetPackRegistry().AddPack("PK/P000.DAT");
    EXPECT_EQ(ReadText("DATA/BOTH.DAT"), "packed");
    EXPECT_EQ(ReadText("DATA/DISK.DAT"), "disk only");
}

// Corrupt variants of a valid two-entry pack, each of which must be refused
// at open (no entries) or at read (-1), never read out of bounds.
TEST_F(PackTest, CorruptPacksAreRefused)
{
    const Bytes content = ovtest::TextLike(5000, 4);
    const Bytes good = ovtest::PackBuilder().Add("A.DAT", content).Add("B.DAT", "bee").Build();
    const uint32_t keyA = MakePackKey("A.DAT");
    // Entries are ordered by key, not by the order of Add, so A.DAT may sit in the first record
    // (offset 8) or the second (24). Within a record, +0 is the key, +4 the unpacked size, +8 the
    // data position and +12 the packed size.
    const size_t dirA = (GetU32(good, 8) == keyA) ? 8 : 24;

    struct Variant
    {
        const char* what;
        Bytes img;
        bool opens;
    };
    std::vector<Variant> variants;
    // Each variant starts from a fresh copy of the good image, so changes never add up. `opens`
    // tells whether the damage may pass Open and show up only in Read.
    auto add = [&](const char* what, bool opens, auto change) {
        Bytes img = good;
        change(img);
        variants.push_back({what, std::move(img), opens});
    };
    add("empty file", false, [](Bytes& b) { b.clear(); });
    add("header cut", false, [](Bytes& b) { b.resize(6); });
    add("wrong magic", false, [](Bytes& b) { b[0] = 'X'; });
    add("count past the file", false, [](Bytes& b) { PutU32(b, 4, 1000); });
    // 0xFFFFFFFF is -1 as a signed 32-bit number, and 16 times it does not fit in 32 bits, so a
    // size check in that width could be fooled.
    add("huge count", false, [](Bytes& b) { PutU32(b, 4, 0xFFFFFFFFu); });
    // Two records need 8 + 2 * 16 = 40 bytes, and only 20 are left.
    add("directory cut", false, [](Bytes& b) { b.resize(20); });
    // Close enough to 2^32 that adding the 2 bytes before the stream and a packed size of 14 or
    // more wraps to a small number. The bounds check must survive that.
    add("data position past the end", false, [&](Bytes& b) { PutU32(b, dirA + 8, 0xFFFFFFF0u); });
    add("packed size past the end", false,
        [&](Bytes& b) { PutU32(b, dirA + 12, GetU32(b, dirA + 12) + 100000); });
    add("impossible unpacked size", false, [&](Bytes& b) { PutU32(b, dirA + 4, 0x7FFFFFF0u); });
    add("file cut inside the data", false, [](Bytes& b) {
        // Takes the later end of the two streams, each being position + 2 + packed size. Cutting
        // one byte before it damages the data itself, not just the check table behind it.
        const size_t ends = std::max(GetU32(b, 16) + 2 + GetU32(b, 20), GetU32(b, 32) + 2 + GetU32(b, 36));
        b.resize(ends - 1);
    });
    // The last 8 bytes are the footer, which begins with the number of check pairs. Here it claims
    // 3 for a pack of 2 entries.
    add("check table count wrong", false, [](Bytes& b) { PutU32(b, b.size() - 8, 3); });
    add("check table key unknown", false, [&](Bytes& b) {
        // The table lies right before the footer, one 8-byte pair of key and check value per
        // entry, so 16 bytes for two entries.
        const size_t table = b.size() - 8 - 16;
        PutU32(b, GetU32(b, table) == keyA ? table : table + 8, 0x12345678u);
    });
    // The table is well formed, so Open succeeds; the mismatch appears only when the entry is
    // read.
    add("check value wrong", true, [&](Bytes& b) {
        const size_t table = b.size() - 8 - 16;
        const size_t pair = GetU32(b, table) == keyA ? table : table + 8;
        PutU32(b, pair + 4, GetU32(b, pair + 4) ^ 1u);
    });
    // The content is really 5000 bytes. 4000 and 5100 are both plausible enough for Open, so Read
    // has to notice the difference.
    add("unpacked size too small", true, [&](Bytes& b) { PutU32(b, dirA + 4, 4000); });
    add("unpacked size too large", true, [&](Bytes& b) { PutU32(b, dirA + 4, 5100); });
    add("window code 11", true, [&](Bytes& b) { b[GetU32(b, dirA + 8) + 2] |= 0xC0; });
    add("end token lost", true, [&](Bytes& b) {
        const size_t end = GetU32(b, dirA + 8) + 2 + GetU32(b, dirA + 12);
        b[end - 1] = 0x00;
        b[end - 2] = 0x00;
    });

    for (size_t i = 0; i < variants.size(); ++i) {
        const Variant& v = variants[i];
        const std::string file = "PK/C" + std::to_string(i) + ".DAT";
        root.Write(file, v.img);
        PackFile pack;
        const int32_t opened = pack.Open(file.c_str());
        if (!v.opens) {
            EXPECT_EQ(opened, -1) << v.what;
            EXPECT_EQ(pack.GetCount(), 0) << v.what;
            continue;
        }
        ASSERT_EQ(opened, 2) << v.what;
        const int32_t size = pack.GetSize(keyA);
        // The buffer has the size the directory claims, true or not, plus 64 marker bytes that
        // reveal any write beyond it.
        Bytes out(static_cast<size_t>(size) + 64, 0xEE);
        EXPECT_EQ(pack.Read(keyA, out.data(), 0, 0), -1) << v.what;
        // A partial read must fail too, even if the damage lies outside the 10 bytes asked for.
        EXPECT_EQ(pack.Read(keyA, out.data(), 1, 10), -1) << v.what;
        for (size_t k = static_cast<size_t>(size); k < out.size(); ++k)
            ASSERT_EQ(out[k], 0xEE) << v.what;
        char b3[3];
        EXPECT_EQ(pack.Read(MakePackKey("B.DAT"), b3, 0, 0), 3) << v.what; // the other entry still reads
    }
}

// A pack carries a check value per entry: any one flipped byte of an entry's
// stream is refused, also where the damaged stream still decodes to the
// directory's size.
TEST_F(PackTest, EveryFlippedByteOfAnEntryIsRefused)
{
    Bytes content = ovtest::TextLike(600, 7);
    const Bytes good = ovtest::PackBuilder().Add("A.DAT", content).Add("B.DAT", "bee").Build();
    const uint32_t keyA = MakePackKey("A.DAT");
    const size_t dirA = (GetU32(good, 8) == keyA) ? 8 : 24;
    // Skips the 2 bytes in front of the stream, so just the packed bytes are flipped.
    const size_t from = GetU32(good, dirA + 8) + 2, to = from + GetU32(good, dirA + 12);
    root.Write("PK/GOOD.DAT", good);
    PackFile intact;
    ASSERT_EQ(intact.Open("PK/GOOD.DAT"), 2);
    EXPECT_TRUE(intact.HasCheckValues());
    int sameSize = 0;
    for (size_t at = from; at < to; ++at) {
        Bytes bad = good;
        bad[at] ^= 0x10;
        Bytes decoded(content.size());
        // Counts the flips that a comparison of decoded size alone would let through. Those are
        // the cases that need the check value.
        sameSize += LzDecode(&bad[from], to - from, decoded.data(), decoded.size()) == int32_t(content.size());
        root.Write("PK/FLIP.DAT", bad);
        PackFile pack;
        ASSERT_EQ(pack.Open("PK/FLIP.DAT"), 2);
        Bytes out(content.size());
        EXPECT_EQ(pack.Read(keyA, out.data(), 0, 0), -1) << "byte " << at;
        EXPECT_EQ(pack.Read(keyA, out.data(), 3, 10), -1) << "byte " << at;
        char b3[3];
        EXPECT_EQ(pack.Read(MakePackKey("B.DAT"), b3, 0, 0), 3);
    }
    EXPECT_GT(sameSize, 0) << "no flip kept the decoded size: the fixture shows nothing";
}

// Packs written before the check values (no table, no footer) still read,
// checked only by their decoded size.
TEST_F(PackTest, PacksWithoutCheckValuesStillRead)
{
    const Bytes content = ovtest::TextLike(900, 3);
    Bytes old = ovtest::PackBuilder().Add("A.DAT", content).Add("B.DAT", "bee").Add("C/D.DAT", "").Build();
    // Confirms that the image ends in a footer, so that the cut below removes the table and
    // nothing else.
    ASSERT_EQ(std::string(old.end() - 4, old.end()), "GRCK");
    // Drops the 8-byte footer and three 8-byte pairs, 32 bytes in all.
    old.resize(old.size() - 8 - 3 * 8);
    root.Write("PK/P000.DAT", old);
    GetPackRegistry().AddPack("PK/P000.DAT");
    const PackFile* pack = GetPackRegistry().GetPack(0);
    ASSERT_EQ(pack->GetCount(), 3);
    EXPECT_FALSE(pack->HasCheckValues());
    EXPECT_EQ(ReadText("A.DAT"), std::string(content.begin(), content.end()));
    EXPECT_EQ(ReadText("B.DAT"), "bee");
    EXPECT_EQ(ReadText("C/D.DAT"), "");
}

TEST(PackImage, RefusesNamesThatShareAKey)
{
    std::vector<uint8_t> out;
    std::string error;
    // Case and leading slash do not count towards the key, so both names collide and a lookup
    // could not tell them apart. The build must fail and mention the key in its error.
    EXPECT_FALSE(BuildPackImage({{"ui/a.mnu", {1}}, {"/UI/A.MNU", {2}}}, out, error));
    EXPECT_NE(error.find("key"), std::string::npos);
}

} // namespace
