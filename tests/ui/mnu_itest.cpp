// The layout tools and demo layouts: mnu build then dump round-trips, bad
// sources are refused, and the installed loading layout loads as the program
// uses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/name_hash.h"
#include "engine/ui/ui_layout_format.h"
#include "engine/ui/ui_player.h"

using namespace ov::ui;
using namespace ov::core;

namespace fs = std::filesystem;

namespace {

// Runs the built mnu tool through the shell and judges it by exit status and by the files it
// writes, then loads an installed layout in process through UIPlayer. The tool tests keep their
// files in a Temp directory that goes away with the test, while the layout test reads the data
// root in the build directory.
const std::string kBin = std::string(OSTREVAN_BINARY_DIR) + "/bin/";
const std::string kRoot = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";

std::string ReadAll(const fs::path& p)
{
    // Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an
    // empty string, so callers have to rule out empty contents themselves.
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

int Shell(const std::string& cmd)
{
    // Hides the tool's error text, since several cases are meant to fail. The raw system() result
    // is returned, so callers compare it only with 0.
    return std::system((cmd + " 2>/dev/null").c_str());
}

struct Temp
{
    // The process id keeps test programs running at the same time apart. Within one process the
    // name is the same each time, so only one Temp may exist at once.
    fs::path dir = fs::temp_directory_path() / ("ov_mnu_" + std::to_string(::getpid()));
    Temp() { fs::create_directories(dir); }
    ~Temp() { fs::remove_all(dir); }
};

TEST(MnuTool, BuildDumpBuildGivesTheSameBytes)
{
    Temp t;
    for (const char* src : {"gallery.layout", "600_loading.layout"}) {
        const std::string source = std::string(OSTREVAN_SOURCE_DIR) + "/data/ui/" + src;
        const fs::path a = t.dir / "a.MNU", dumped = t.dir / "a.layout", b = t.dir / "b.MNU";
        ASSERT_EQ(Shell(kBin + "mnu build " + source + " " + a.string()), 0) << src;
        ASSERT_EQ(Shell(kBin + "mnu dump " + a.string() + " > " + dumped.string()), 0) << src;
        // Each step needs the file of the step before, hence the asserts. The two binaries are
        // compared rather than the texts, because a dump need not repeat the source's layout to
        // carry the same data.
        ASSERT_EQ(Shell(kBin + "mnu build " + dumped.string() + " " + b.string()), 0) << src;
        const std::string bytes = ReadAll(a);
        EXPECT_EQ(bytes, ReadAll(b)) << src;
        std::vector<UILayoutRecord> records;
        // Decoding also shows that the equal contents above are a real layout and not two empty
        // reads.
        ASSERT_TRUE(
            DecodeUILayout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &records, nullptr));
        EXPECT_GT(records.size(), 4u);
    }
}

TEST(MnuTool, RefusesBadSourcesAndFiles)
{
    Temp t;
    struct Case
    {
        const char* what;
        const char* text;
    };
    // Each text breaks one rule of the source format. In the fourth key case, for example, the
    // track gives time 10 before time 5, and in the first, A names B as parent before B is
    // defined.
    const Case cases[] = {
        {"parent after child", "object GROUP A\n parent B\nend\nobject GROUP B\nend\n"},
        {"unknown kind", "object BUTTON A\nend\n"},
        {"missing end", "object GROUP A\n"},
        {"state 6", "object GROUP A\n state 6 0 1\nend\n"},
        {"keys out of order", "object GROUP A\n track x 10:0 5:1\nend\n"},
        {"track without keys", "object GROUP A\n track x\nend\n"},
    };
    for (const Case& c : cases) {
        const fs::path src = t.dir / "bad.layout";
        std::ofstream(src) << c.text;
        EXPECT_NE(Shell(kBin + "mnu build " + src.string() + " " + (t.dir / "bad.MNU").string()), 0)
            << c.what;
    }
    const fs::path junk = t.dir / "junk.MNU";
    std::ofstream(junk) << "UIOJ\x01\x00\x05\x00";
    EXPECT_NE(Shell(kBin + "mnu dump " + junk.string()), 0);
}

TEST(DemoLayouts, LoadingLayoutHasItsObjects)
{
    const std::string bytes = ReadAll(kRoot + "UI/600_LOADING.MNU");
    ASSERT_FALSE(bytes.empty());
    UIPlayer p;
    ASSERT_TRUE(p.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    UIBaseObject* push = p.FindObject(CalcNameHash("LOAD_CNT_PUSH"));
    // A failed lookup is recognised by the shared null object, not by nullptr, so a plain null
    // check would not catch a missing name.
    ASSERT_NE(push, GetNullUIObject());
    UIBaseObject* loading = p.FindObject(CalcNameHash("LOAD_CNT_NOW_LOADING"));
    ASSERT_NE(loading, GetNullUIObject());
    // The start-up step: hide the push prompt and its subtree, not its siblings.
    SetUITreeVisible(push, false, true);
    EXPECT_FALSE(push->IsVisible());
    EXPECT_TRUE(loading->IsVisible());
    EXPECT_EQ(push->GetKind(), UI_KIND_TEXT);
}

} // namespace
