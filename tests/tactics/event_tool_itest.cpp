// The tool evt: the demo's event files dump and build back to their bytes;
// damaged files and sources are refused with a reason on stderr.
#include "support/tool_run.h"
#include "tactics/screen/scenario_event_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace ov::tactics;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a caller comparing two files should check the size of one first.
std::string EvtRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The length is passed explicitly, so zero bytes are written too, and
// the stream is closed before the next statement runs the tool.
void EvtWrite(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct EvtToolTest : ::testing::Test
{
    void SetUp() override
    {
        char tmpl[] = "/tmp/ov_evt_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(EvtToolTest, DemoFilesDumpAndBuildBackToTheSameBytes)
{
    const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/DATA/SLG/";
    for (const char* name : {"MAP1.DAT", "EVENTCOMMON.DAT"}) {
        const std::string original = EvtRead(root + name);
        // Without this check two unreadable files would both read as empty and compare equal.
        ASSERT_EQ(original.size(), evrec::FILE_SIZE) << name;
        int status = -1;
        const std::string dump = ov::test::RunBuiltTool("evt dump " + root + name, status, false);
        ASSERT_EQ(status, 0) << name;
        EvtWrite(dir + "/src.txt", dump);
        // Both passes write the same again.DAT. The status has to be checked before comparing, or
        // a failed second build would leave the first pass's file to be read.
        ov::test::RunBuiltTool("evt build " + dir + "/src.txt " + dir + "/again.DAT", status);
        ASSERT_EQ(status, 0) << name;
        EXPECT_EQ(EvtRead(dir + "/again.DAT"), original) << name;
    }
    int status = -1;
    const std::string map1 = ov::test::RunBuiltTool("evt dump " + root + "MAP1.DAT", status);
    // The dump writes out even the zero and empty fields that hand-written sources leave out, and
    // adds a label in brackets ("at turn start") after the trigger number. The build accepts that
    // label, as the round trip above feeds it back.
    EXPECT_EQ(map1, "slot 0 trigger 1 [ターン開始時] 1 -1 0 0 condition 0 0 0 if -1 0 result \"\" 0 "
                    "script EVENT\\EV_MAP1_WIN action 1 0 0 0 0 0 action2 0 0 0 0 0 0\n");
}

TEST_F(EvtToolTest, RefusalsGoToStderr)
{
    int status = -1;
    EvtWrite(dir + "/bad.txt", "slot 1\ntrigger 1 2\n");
    std::string out = ov::test::RunBuiltTool("evt build " + dir + "/bad.txt " + dir + "/x.DAT", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
    // A refused build must leave no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.DAT"));

    // A short file: its whole records, and the shortness named.
    EvtWrite(dir + "/good.txt", "slot 0 trigger 2 -1 -1 0 0\n");
    ov::test::RunBuiltTool("evt build " + dir + "/good.txt " + dir + "/good.DAT", status);
    ASSERT_EQ(status, 0);
    // The cut at 600 bytes leaves the record of slot 0 whole, so the dump can still print it while
    // returning status 1.
    EvtWrite(dir + "/short.DAT", EvtRead(dir + "/good.DAT").substr(0, 600));
    const std::string dumped = ov::test::RunBuiltTool("evt dump " + dir + "/short.DAT", status, false);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(dumped.rfind("slot 0 trigger 2", 0), 0u) << dumped;
    out = ov::test::RunBuiltTool("evt dump " + dir + "/short.DAT", status);
    EXPECT_NE(out.find("600 bytes"), std::string::npos) << out;

    // An unknown command has a status of its own, 2, apart from the 1 of refused data.
    out = ov::test::RunBuiltTool("evt frobnicate", status);
    EXPECT_EQ(status, 2);
}

} // namespace
