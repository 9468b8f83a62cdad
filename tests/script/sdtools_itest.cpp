// The demo scripts through the tools: every compiled demo script dumps to a
// source that builds the same bytes, and sdrun's transcript of each demo run
// equals the stored one (the title script among them).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kBin = std::string(OSTREVAN_BINARY_DIR) + "/bin/";
const std::string kRoot = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
const std::string kScripts = kRoot + "/DATA/SCRIPT/";

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command; its standard output and exit status.
std::string Shell(const std::string& command, int& status)
{
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

TEST(ScriptTools, DemoScriptsDumpAndBuildBackIdentically)
{
    int count = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(kScripts)) {
        if (entry.path().extension() != ".SD")
            continue;
        ++count;
        const std::string dir = testing::TempDir();
        // Named after the process: other test runs share the temporary folder.
        const std::string stem = dir + "/roundtrip_" + std::to_string(getpid());
        const std::string src = stem + ".txt", rebuilt = stem + ".SD";
        int status = 0;
        std::string dump = Shell(kBin + "sdasm dump " + entry.path().string(), status);
        ASSERT_EQ(0, status) << entry.path();
        std::ofstream(src, std::ios::binary) << dump;
        Shell(kBin + "sdasm build " + src + " " + rebuilt, status);
        ASSERT_EQ(0, status) << dump;
        EXPECT_EQ(Slurp(entry.path().string()), Slurp(rebuilt)) << entry.path();
    }
    EXPECT_GE(count, 2);
}

TEST(ScriptTools, DemoTranscripts)
{
    struct Case
    {
        const char* args;
        const char* transcript;
        int status;
    };
    const Case cases[] = {
        {"DEMO_INTRO --choose 1 --vars --corps", "DEMO_INTRO_1.txt", 0},
        {"DEMO_INTRO --choose 2 --vars", "DEMO_INTRO_2.txt", 0},
        {"DEMO_BRIEF --vars --corps", "DEMO_BRIEF.txt", 0},
        {"title\\\\titletk", "TITLETK.txt", 0},
    };
    for (const Case& c : cases) {
        int status = 0;
        std::string out = Shell(kBin + "sdrun --root " + kRoot + " " + c.args, status);
        EXPECT_EQ(c.status, status) << c.args;
        EXPECT_EQ(Slurp(std::string(OSTREVAN_SOURCE_DIR) + "/tests/script/transcripts/" + c.transcript), out)
            << c.args;
    }
    int status = 0;
    std::string out = Shell(kBin + "sdrun --root " + kRoot + " DEMO_INTRO --frames 5", status);
    EXPECT_EQ(3, status);
    EXPECT_NE(std::string::npos, out.find("TIMEOUT"));
    out = Shell(kBin + "sdrun --root " + kRoot + " NO_SUCH_SCRIPT", status);
    EXPECT_EQ(2, status);
    EXPECT_EQ(0u, out.find("ERROR"));
}

// A snapshot taken mid-run resumes at its last message.
TEST(ScriptTools, SnapshotAndRestore)
{
    const std::string snap = testing::TempDir() + "/intro_" + std::to_string(getpid()) + ".snap";
    int status = 0;
    Shell(kBin + "sdrun --root " + kRoot + " DEMO_INTRO --choose 2 --frames 4 --snapshot " + snap, status);
    EXPECT_EQ(3, status);
    EXPECT_EQ(141596u, Slurp(snap).size());
    std::string out =
        Shell(kBin + "sdrun --root " + kRoot + " DEMO_INTRO --choose 2 --vars --restore " + snap, status);
    EXPECT_EQ(0, status) << out;
    // The last message is shown again (a new process has fresh read marks).
    EXPECT_NE(std::string::npos, out.find("1 ShowMessage 1 0")) << out;
    EXPECT_NE(std::string::npos, out.find("visits=1")) << out;
    EXPECT_NE(std::string::npos, out.find("answer=2")) << out;
    EXPECT_NE(std::string::npos, out.find("END 7")) << out;
}

} // namespace
