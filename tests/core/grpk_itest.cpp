// The pack tool end to end: a folder tree packs, lists and extracts byte for
// byte, the game's reader reads the pack, and broken input ends with one line
// and a non-zero exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/core/pack.h"
#include "support/pack_builder.h"

using namespace ov::core;

namespace fs = std::filesystem;

namespace grpk_itest {

using Bytes = std::vector<uint8_t>;

// Runs the built grpk binary on a scratch folder and checks its exit code, stdout and stderr,
// which it collects separately. The Grpk method sends both streams to files, reads them back and
// returns them in a ToolRun; code is -1 if the tool did not exit normally. Tests write their
// source files under tree/ and keep packs and extracted files beside it, so the tool's own output
// never becomes input. One test also opens the result through the pack registry, to prove that the
// tool and the engine agree on the format.
struct ToolRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// Makes one shell word of a path with spaces; the text itself must not contain a single quote.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Reads in binary mode so that line ends stay as written; a file that cannot be opened gives an
// empty string.
std::string Slurp(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class GrpkTest : public ::testing::Test
{
protected:
    ovtest::TempDataRoot root; // a scratch folder that cleans itself up
    // Built from root, so it must stay declared after it: members are initialised in order of
    // declaration. The folder itself appears only when a test writes below tree/.
    fs::path dir = fs::path(root.Path()) / "tree";

    ToolRun Grpk(const std::string& args)
    {
        const fs::path out = fs::path(root.Path()) / "stdout.txt";
        const fs::path err = fs::path(root.Path()) / "stderr.txt";
        // args goes in unquoted because it holds several words, so callers quote each path
        // themselves. Both output files are overwritten by every call.
        const std::string cmd = Quote(OSTREVAN_BINARY_DIR "/bin/grpk") + " " + args + " >" +
                                Quote(out.string()) + " 2>" + Quote(err.string());
        ToolRun r;
        const int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    static int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
};

TEST_F(GrpkTest, TreeRoundTripsByteForByte)
{
    Bytes big = ovtest::TextLike(900000, 21);
    const Bytes noise = ovtest::RandomBytes(300000, 22);
    // Repetitive text followed by random bytes gives one file of 1200000 bytes with a part that
    // packs well and a part that hardly does.
    big.insert(big.end(), noise.begin(), noise.end());
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"EMPTY.DAT", {}},
        {"DATA/SLG/LAND.DAT", ovtest::TextLike(12345, 23)},
        {"DATA/SLG/Big.bin", big},
        {"DATA/runs/zeros.raw", Bytes(2 << 20, 0)},
        {"DATA/runs/ff.raw", Bytes(70000, 0xFF)},
        {"UI/a/b/c/deep.mnu", ovtest::RandomBytes(777, 24)},
        {"one.byte", {0x5A}},
    };
    for (const auto& [name, data] : files)
        root.Write("tree/" + name, data);

    const fs::path pack = fs::path(root.Path()) / "P000.DAT";
    ToolRun r = Grpk("create " + Quote(pack.string()) + " " + Quote(dir.string()));
    ASSERT_EQ(r.code, 0) << r.err;

    r = Grpk("list " + Quote(pack.string()));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), static_cast<int>(files.size()));

    for (const auto& [name, data] : files) {
        const fs::path out = fs::path(root.Path()) / "out.bin";
        r = Grpk("extract " + Quote(pack.string()) + " " + Quote(name) + " " + Quote(out.string()));
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        EXPECT_TRUE(ovtest::ReadHostFile(out.string()) == data) << name;
    }

    // The game's reader finds the same bytes, by any case of the name.
    GetPackRegistry().AddHostPack(pack.string().c_str());
    EXPECT_EQ(GetDataFileSize("/data/slg/big.BIN"), static_cast<int32_t>(big.size()));
    Bytes back(big.size());
    ASSERT_EQ(ReadDataFile("DATA/SLG/BIG.BIN", back.data(), 0, 0), static_cast<int32_t>(big.size()));
    EXPECT_TRUE(back == big);
    // A size of 0 means present but empty; a missing file would give -1.
    EXPECT_EQ(GetDataFileSize("EMPTY.DAT"), 0);
}

TEST_F(GrpkTest, SkipLeavesOutTopFoldersAndNamedFiles)
{
    for (const char* name : {"SOUND/a.ogg", "Map/MAP3.JQM", "Map/MAP3W.JQM", "DATA/Map/MAP3W.JQM", "top.dat"})
        root.Write(std::string("tree/") + name, ovtest::TextLike(100, 26));
    const fs::path pack = fs::path(root.Path()) / "P000.DAT";
    // The skip names are in lower case while the files are not, so matching must ignore case. Of
    // five files two go, one by folder and one by path.
    ToolRun r = Grpk("create " + Quote(pack.string()) + " " + Quote(dir.string()) +
                     " --skip sound --skip map/map3w.jqm");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Grpk("list " + Quote(pack.string()));
    ASSERT_EQ(r.code, 0) << r.err;
    // Only the file at that path goes: the same name deeper down stays.
    EXPECT_EQ(Lines(r.out), 3) << r.out;
    // Looks a file up by its key: the first 8 characters of the hash output are the hex key
    // without the line break, and the list output is searched for that key and a space. Running
    // the tool again is harmless, as r already holds the list text in memory.
    auto listed = [&](const char* name) {
        const std::string key = Grpk(std::string("hash ") + name).out.substr(0, 8);
        return r.out.find(key + " ") != std::string::npos;
    };
    EXPECT_FALSE(listed("SOUND/a.ogg"));
    EXPECT_FALSE(listed("Map/MAP3W.JQM"));
    EXPECT_TRUE(listed("Map/MAP3.JQM"));
    EXPECT_TRUE(listed("DATA/Map/MAP3W.JQM"));
    EXPECT_TRUE(listed("top.dat"));
}

TEST_F(GrpkTest, HashPrintsPackKeys)
{
    ToolRun r = Grpk("hash --raw abc");
    // With --raw the name is hashed as given; without it the name is normalised first, so /abc and
    // ABC share a key that differs from the raw one.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "CA6598D0\n");
    r = Grpk("hash /abc");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, Grpk("hash ABC").out); // upper-cased, one separator dropped
    EXPECT_NE(r.out, "CA6598D0\n");
}

TEST_F(GrpkTest, BrokenInputEndsWithOneLineAndFailure)
{
    const Bytes good =
        ovtest::PackBuilder().Add("A.DAT", ovtest::TextLike(4000, 25)).Add("B.DAT", "b").Build();
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes badStream = good;
    // Entries are 16 bytes long, begin with the key and start at byte 8. A.DAT may be first or
    // second, so its key decides between 8 and 24; the stream offset read next is 8 bytes into the
    // entry.
    const size_t dirA = (ovtest::GetU32(good, 8) == MakePackKey("A.DAT")) ? 8 : 24;
    badStream[ovtest::GetU32(good, dirA + 8) + 2] |= 0xC0;
    Bytes badDir = good;
    // Overwrites the word just ahead of the first entry with 5000, in a pack that holds two files.
    ovtest::PutU32(badDir, 4, 5000);
    const std::string t = root.Write("t.dat", truncated);
    const std::string s = root.Write("s.dat", badStream);
    const std::string d = root.Write("d.dat", badDir);
    const std::string g = root.Write("g.dat", good);
    const std::string o = root.Path() + "o.bin";

    // Covers bad commands, missing files, each kind of damage, an absent name, an output folder
    // that does not exist and a missing source tree. The damaged stream must fail in list as well
    // as in extract.
    const std::vector<std::string> cases = {
        "",
        "frobnicate",
        "list " + Quote(root.Path() + "none.dat"),
        "list " + Quote(t),
        "list " + Quote(s),
        "list " + Quote(d),
        "extract " + Quote(t) + " A.DAT " + Quote(o),
        "extract " + Quote(s) + " A.DAT " + Quote(o),
        "extract " + Quote(g) + " C.DAT " + Quote(o),
        "extract " + Quote(g) + " A.DAT " + Quote(root.Path() + "no/such/folder/o.bin"),
        "create " + Quote(root.Path() + "x.dat") + " " + Quote(root.Path() + "missing"),
    };
    for (const std::string& args : cases) {
        const ToolRun r = Grpk(args);
        EXPECT_NE(r.code, 0) << args;
        EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err;
    }
    // Three of the cases name this output path, and none of those failed extractions may leave a
    // file there.
    EXPECT_FALSE(fs::exists(o));
}

} // namespace grpk_itest
