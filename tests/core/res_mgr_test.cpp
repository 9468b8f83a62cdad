/*
 * Loads files from a temporary root through the file manager, the resource manager and the script
 * reader, and checks what each hands back. A resource is shared by name under a use count, a
 * container is split into one resource per entry, and a script is parsed from text or binary. The
 * file and resource managers are process-wide instances, so the fixture sets the root path before
 * each test and clears resources and hooks after it. The last test replaces disk access with hook
 * functions that keep one open file in static storage.
 */
#include "engine/core/byte_io.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/core/cv_script.h"
#include "engine/core/data_file.h"
#include "engine/core/res_mgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ov::core;

namespace {

// A "KOVAPACK" container of (name, data) entries.
std::vector<uint8_t> MakePack(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The 8-byte tag is followed by a 4-byte count, then per entry a 4-byte size, a fixed name
    // field and the data. The first size therefore starts at byte 12 and the first name at byte
    // 16, which the damage test relies on when it patches bytes.
    std::vector<uint8_t> out = {'K', 'O', 'V', 'A', 'P', 'A', 'C', 'K'};
    ov::core::AppendLE<uint32_t>(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [name, data] : entries) {
        ov::core::AppendLE<uint32_t>(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> field(KOVAPACK_NAME_SIZE, 0);
        std::memcpy(field.data(), name.data(), name.size());
        out.insert(out.end(), field.begin(), field.end());
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// Files written under a fresh root, read back through the file manager.
class ResMgrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run in parallel out of each other's
        // directories.
        m_root = std::filesystem::path(testing::TempDir()) /
                 ("resmgr_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root / "sub");
        CVFileMgr::ClearHooks();
        CVFileMgr::GetInstance().SetRootPath((m_root.string() + "/").c_str());
    }
    void TearDown() override
    {
        // The shared manager outlives the test, and resources left in it would upset the counts of
        // the next one.
        CVResMgr::GetInstance().RemoveAll();
        CVFileMgr::GetInstance().SetRootPath("");
        CVFileMgr::ClearHooks();
        std::filesystem::remove_all(m_root);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(m_root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& name, const std::string& text)
    {
        Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::filesystem::path m_root;
};

TEST_F(ResMgrTest, SameNameIsSharedAndFreedAtLastRelease)
{
    Write("a.txt", std::string("hello"));
    CVResMgr& mgr = CVResMgr::GetInstance();
    CVRes* first = mgr.Add(0, CVPath("a.txt"), -1, 64, 0, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSize(), 5u);
    // The block carries a NUL past the data for the text readers.
    EXPECT_EQ(static_cast<const char*>(first->GetData())[5], '\0');
    // A second request returns the same object and raises its count to 2, so it takes two releases
    // to drop the name.
    EXPECT_EQ(mgr.Add(0, CVPath("a.txt"), -1, 64, 0, 0, 0), first);
    EXPECT_EQ(first->GetUseCount(), 2);
    mgr.Release(first);
    EXPECT_EQ(mgr.Find(CVPath("a.txt")), first);
    mgr.Release(first);
    EXPECT_EQ(mgr.Find(CVPath("a.txt")), nullptr);
    EXPECT_EQ(mgr.Add(0, CVPath("missing.txt"), -1, 64, 0, 0, 0), nullptr);
    EXPECT_EQ(mgr.GetCount(), 0);
}

TEST_F(ResMgrTest, ContainerEntriesBecomeResources)
{
    Write("pack.vpk", MakePack({{"one", "1"}, {"two", "22"}, {"three", "333"}}));
    CVResMgr& mgr = CVResMgr::GetInstance();
    // With kind 1 the file is unpacked: its entries are listed, the container's own name is not,
    // and the call returns the last entry.
    CVRes* last = mgr.Add(0, CVPath("pack.vpk"), 1, 64, 0, 0, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName().GetString(), "three");
    EXPECT_EQ(mgr.GetCount(), 3);
    EXPECT_EQ(mgr.Find(CVPath("pack.vpk")), nullptr);
    CVRes* two = mgr.Find(CVPath("two"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetSize(), 2u);
    EXPECT_EQ(std::memcmp(two->GetData(), "22", 2), 0);
    EXPECT_NE(two->GetData(), mgr.Find(CVPath("one"))->GetData());
    // Another reader asking for an entry by name and letting it go leaves
    // it to the pack's loader.
    EXPECT_EQ(mgr.Add(0, CVPath("two"), 0, 64, 0, 0, 0), two);
    mgr.Release(two);
    EXPECT_EQ(mgr.Find(CVPath("two")), two);
    EXPECT_EQ(two->GetUseCount(), 1);

    Write("empty.vpk", MakePack({}));
    EXPECT_EQ(mgr.Add(0, CVPath("empty.vpk"), 1, 64, 0, 0, 0), nullptr);
    EXPECT_EQ(mgr.GetCount(), 3);
}

TEST_F(ResMgrTest, DamagedContainersAreRefusedWhole)
{
    std::vector<uint8_t> good = MakePack({{"a", "abc"}, {"b", "de"}});
    std::vector<uint8_t> longName = good;
    std::memset(longName.data() + 16, 'n', KOVAPACK_NAME_SIZE); // no terminator in the field
    std::vector<uint8_t> bigSize = good;
    // The sizes are little-endian, so this turns the first entry's 3 into 255.
    bigSize[12] = 0xFF;
    std::vector<uint8_t> bigCount = good;
    bigCount[8] = 3;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int listed;
    };
    // A container that does not add up is refused as a whole: losing just the last byte of "de"
    // gives 0 resources, not the intact first entry. The header case keeps 10 bytes and so ends
    // inside the count, which occupies bytes 8 to 11.
    const Case cases[] = {
        {"count beyond data", bigCount, 0},
        {"entry size beyond data", bigSize, 0},
        {"cut in the last entry", std::vector<uint8_t>(good.begin(), good.end() - 1), 0},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 10), 0},
        {"unterminated name is held cut", longName, 2},
    };
    for (const auto& c : cases) {
        CVResMgr mgr;
        auto* buffer = static_cast<uint8_t*>(CVMemory::GetInstance().Alloc(0, c.bytes.size() + 1, 64));
        std::memcpy(buffer, c.bytes.data(), c.bytes.size());
        mgr.AddFromMemory(0, buffer, static_cast<uint32_t>(c.bytes.size()), 1, CVPath("c"), 64);
        EXPECT_EQ(mgr.GetCount(), c.listed) << c.name;
    }
}

TEST_F(ResMgrTest, ReleaseAtByKind)
{
    CVResMgr mgr;
    auto add = [&](const char* name, int kind) {
        void* block = CVMemory::GetInstance().Alloc(0, 2, 64);
        std::memcpy(block, "x", 2);
        return mgr.AddFromMemory(0, block, 1, kind, CVPath(name), 64);
    };
    add("a", 1);
    add("b", 2);
    add("c", 1)->AddUse(); // two uses
    // One use is dropped from each resource of kind 1: a goes from 1 to 0 and disappears, c goes
    // from 2 to 1 and stays, and b is of another kind.
    mgr.ReleaseAt(-1, 1);
    EXPECT_EQ(mgr.Find(CVPath("a")), nullptr);
    ASSERT_NE(mgr.Find(CVPath("c")), nullptr);
    EXPECT_EQ(mgr.Find(CVPath("c"))->GetUseCount(), 1);
    EXPECT_NE(mgr.Find(CVPath("b")), nullptr);
    mgr.ReleaseAt(0, 2);
    EXPECT_EQ(mgr.Find(CVPath("b")), nullptr);
}

TEST_F(ResMgrTest, ScriptLoadsTextAndFallsBackToBinary)
{
    Write("sub/cam.txt", std::string(":fovy 45\n"));
    CVScript doc;
    ASSERT_EQ(doc.Load("sub/cam.txt", 0), 1);
    EXPECT_EQ(doc.GetFloat("fovy", 0, 0), 45.0f);
    // The script keeps what it parsed; no resource for the text stays behind.
    EXPECT_EQ(CVResMgr::GetInstance().GetCount(), 0);

    // Without a text form the binary one is read from the path whose
    // extension was changed after its first '.'.
    std::string dir = m_root.string();
    // A '.' in the directory would be the first one in the path and the change would start there,
    // so this part is skipped then. Otherwise model.lod.txt turns into model.bin.
    if (dir.find('.') == std::string::npos) {
        std::string bin = dir + "/model.bin";
        ASSERT_EQ(doc.WriteBinary(bin.c_str()), 1);
        CVScript other;
        ASSERT_EQ(other.Load((dir + "/model.lod.txt").c_str(), 0), 1);
        EXPECT_EQ(other.GetFloat("fovy", 0, 0), 45.0f);
        EXPECT_EQ(other.Load((dir + "/none.txt").c_str(), 0), 0);
    }

    Write("table.csv", std::string("a,7\n"));
    ASSERT_EQ(doc.LoadCSV("table.csv"), 1);
    EXPECT_EQ(doc.GetCellFloat(0, 1, 0), 7.0f);
    EXPECT_EQ(doc.LoadCSV("nope.csv"), 0);
    EXPECT_EQ(doc.LoadText("nope.txt"), 0);
    // The failed loads leave the table read before them in place.
    EXPECT_EQ(doc.GetCellFloat(0, 1, 0), 7.0f);
}

TEST_F(ResMgrTest, FileManagerReadsAndRefusesEscapingNames)
{
    Write("forty.dat", std::string(40, 'f'));
    CVFileMgr& files = CVFileMgr::GetInstance();
    char buffer[128] = {};
    EXPECT_EQ(files.ReadFile("forty.dat", buffer, 100), 40);
    // A limit of 0 reads the whole file, so the buffer must have room for it; a limit of 10 cuts
    // the 40 bytes to 10.
    EXPECT_EQ(files.ReadFile("forty.dat", buffer, 0), 40);
    EXPECT_EQ(files.ReadFile("forty.dat", buffer, 10), 10);
    EXPECT_EQ(files.ReadFile("../forty.dat", buffer, 0), 0);
    EXPECT_EQ(files.ReadFile("sub/../../forty.dat", buffer, 0), 0);
    EXPECT_EQ(files.ReadFile("missing.dat", buffer, 0), 0);
    EXPECT_EQ(files.ReadFile("/forty.dat", buffer, 0), 40); // inside the root
    files.SetRootPath("");
    // Without a root, even the full path of an existing file reads nothing.
    EXPECT_EQ(files.ReadFile((m_root / "forty.dat").string().c_str(), buffer, 0), 0);
    files.SetRootPath((m_root.string() + "/").c_str());
    EXPECT_EQ(files.WriteFile("sub/out.dat", "xyz", 3), 3);
    EXPECT_EQ(files.ReadFile("sub/out.dat", buffer, 0), 3);
    CVFileHandle none;
    EXPECT_EQ(files.Close(&none), -1);
    EXPECT_EQ(IsBattleFileUsable("effect/b.txt"), 0);
    EXPECT_EQ(IsBattleFileUsable("forty.dat"), 1);
    EXPECT_EQ(IsBattleFileUsable("missing.dat"), 0);
}

// Hooks that read whole files through the data files, as the application's
// file object does.
struct HookedFile
{
    // The hooks are plain functions with no object of their own to carry state, so the open file
    // lives in statics; a later successful open replaces the data of an earlier one.
    static inline std::vector<std::string> opened;
    static inline std::vector<char> data;
    static void* Open(CVFileHandle*, const char* path, int, int32_t)
    {
        opened.push_back(path);
        int32_t size = GetDataFileSize(path);
        if (size < 0) {
            return nullptr;
        }
        data.assign(static_cast<size_t>(size), 0);
        ReadDataFile(path, data.data(), 0, 0);
        return &data;
    }
    static int32_t Read(CVFileHandle* h, void* buffer, int32_t count)
    {
        // Clips to what is left: with 5 bytes of data and position 3, a request for 10 gives 2.
        int32_t n = std::min<int32_t>(count, static_cast<int32_t>(data.size()) - h->position);
        std::memcpy(buffer, data.data() + h->position, static_cast<size_t>(n));
        h->position += n;
        return n;
    }
    static int32_t Seek(CVFileHandle* h, int32_t offset, int origin)
    {
        // Origin 2 counts from the end, so offset 0 gives the file size; any other origin takes
        // the offset as the position.
        h->position = origin == 2 ? static_cast<int32_t>(data.size()) + offset : offset;
        return 0;
    }
    static int32_t Close(CVFileHandle*) { return 0; }
};

TEST_F(ResMgrTest, HooksServeOpensAndRefuseContainers)
{
    std::string savedRoot = GetDataRoot();
    SetDataRoot(m_root.string().c_str());
    std::filesystem::create_directories(m_root / "ZEZOZOVEV" / "info");
    Write("ZEZOZOVEV/info/cam.txt", std::string(":k 3\n"));
    HookedFile::opened.clear();
    CVFileMgr::SetHooks(HookedFile::Open, HookedFile::Read, HookedFile::Seek, HookedFile::Close);
    CVFileMgr& files = CVFileMgr::GetInstance();
    files.SetRootPath("/ZEZOZOVEV/");
    CVFileHandle handle;
    // Upper-case container extensions, even with a letter added, are turned down before the open
    // hook runs, as the empty list shows.
    EXPECT_EQ(files.Open(&handle, "x/SCENE.VPK", 0, 0, nullptr), nullptr);
    EXPECT_EQ(files.Open(&handle, "x/SCENE.VPKX", 0, 0, nullptr), nullptr);
    EXPECT_TRUE(HookedFile::opened.empty());
    CVScript doc;
    ASSERT_EQ(doc.LoadText("info\\cam.txt"), 1);
    EXPECT_EQ(doc.GetFloat("k", 0, 0), 3.0f);
    // The load opens once, and the hook sees the root joined to the name with its backslash
    // unchanged.
    EXPECT_EQ(HookedFile::opened, (std::vector<std::string>{"/ZEZOZOVEV/info\\cam.txt"}));
    EXPECT_EQ(doc.LoadText("info/none.txt"), 0);
    // None of the four hooks writes, and with them set a write gives 0.
    EXPECT_EQ(files.WriteFile("w.dat", "x", 1), 0);
    SetDataRoot(savedRoot.c_str());
}

} // namespace
