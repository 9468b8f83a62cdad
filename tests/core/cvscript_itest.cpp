// Runs the cvscript tool: a text document and its binary form dump to the
// same element list; bad input exits non-zero with a reason.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the built cvscript binary through a shell and checks its exit code and printed text.
// RunTool returns both, with stderr merged into the output so that error messages can be searched
// there; status is -1 if the pipe cannot be opened or the command does not exit normally. The
// fixture gives each test a scratch folder, Write fills it and returns paths for the command line,
// and TearDown deletes it.
struct ToolRun
{
    int status;
    std::string out;
};

ToolRun RunTool(const std::string& args)
{
    // The shell splits args as they stand, so paths passed in must hold no spaces or shell
    // characters.
    std::string command = std::string(OSTREVAN_BINARY_DIR) + "/bin/cvscript " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, {}};
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 512> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        run.out.append(chunk.data(), n);
    }
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class CvscriptTool : public testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder.
        m_dir = std::filesystem::path(testing::TempDir()) /
                ("cvscript_itest_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Write(const std::string& name, const std::string& content)
    {
        std::filesystem::path p = m_dir / name;
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the tool starts.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    std::filesystem::path m_dir;
};

TEST_F(CvscriptTool, TextAndBinaryDumpTheSameElements)
{
    std::string text = Write("scene.txt", "// battle camera\n"
                                          "[Screen]\n{\n  [View]\n  {\n    :cam_pos 1.5, -2, 30 // eye\n"
                                          "    :name \"main cam\", 2,\n  }\n}\n"
                                          "[Particle]{[#0]{:texture_path \"fx/smoke.png\"\n}}\n");
    std::string bin = (m_dir / "scene.bin").string();
    ToolRun dumpText = RunTool("dump " + text);
    ASSERT_EQ(dumpText.status, 0) << dumpText.out;
    // Numbers come before the bar and strings after it. The space inside "main cam" is dropped,
    // and the comma after 2 adds a further element, 0.
    EXPECT_EQ(dumpText.out, "Screen/View/cam_pos: 1.5 -2 30 |\n"
                            "Screen/View/name: 2 0 | \"maincam\"\n"
                            "Particle/#0/texture_path: | \"fx/smoke.png\"\n");
    ToolRun convert = RunTool("tobinary " + text + " " + bin);
    ASSERT_EQ(convert.status, 0) << convert.out;
    ToolRun dumpBin = RunTool("dump " + bin);
    ASSERT_EQ(dumpBin.status, 0) << dumpBin.out;
    EXPECT_EQ(dumpBin.out, dumpText.out);

    // The binary form is told by its magic whatever the file is called.
    std::filesystem::copy_file(bin, m_dir / "scene.dat");
    EXPECT_EQ(RunTool("dump " + (m_dir / "scene.dat").string()).out, dumpText.out);
}

TEST_F(CvscriptTool, CsvAndErrors)
{
    ToolRun csv = RunTool("dump " + Write("t.csv", "a,b\r\n1,\n"));
    ASSERT_EQ(csv.status, 0) << csv.out;
    // Cells are keyed by row and column and stay strings, even 1. The empty cell after the last
    // comma counts, but the final line break adds no row.
    EXPECT_EQ(csv.out, "#0#0: | \"a\"\n#0#1: | \"b\"\n#1#0: | \"1\"\n#1#1: | \"\"\n");

    ToolRun missing = RunTool("dump " + (m_dir / "missing.txt").string());
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("cannot open"), std::string::npos);

    ToolRun damaged = RunTool("dump " + Write("bad.bin", "Kovalyn8_ScriptBinary1.0\x05"));
    EXPECT_NE(damaged.status, 0);
    EXPECT_NE(damaged.out.find("not a valid binary document"), std::string::npos);

    EXPECT_NE(RunTool("frobnicate").status, 0);
}

} // namespace
