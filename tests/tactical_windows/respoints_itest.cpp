// The tool respoints: a source builds to records that dump back, a bad line
// is refused naming it, and eval rates as the results screen does.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

TEST(RespointsTool, BuildDumpAndEval)
{
    // The process id in the name keeps runs that share the temporary directory from overwriting
    // each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("respoints-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string csv = (dir / "points.csv").string(), out = (dir / "POINTS.DAT").string();
    // The unnamed stream closes at the end of the statement, so the tool reads a complete file.
    // The first record leaves out its third field, which dumps as 0.
    std::ofstream(csv) << "# weapons and a base\n3854,400\n10031,1000,7\n";
    int status = -1;
    ov::test::RunBuiltTool("respoints build " + csv + " " + out, status);
    EXPECT_EQ(status, 0);
    // Two records of 38 bytes; the comment line yields none.
    EXPECT_EQ(std::filesystem::file_size(out), 76u);
    EXPECT_EQ(ov::test::RunBuiltTool("respoints dump " + out, status), "count 2\n3854 400 0\n10031 1000 7\n");
    std::ofstream(csv) << "3854,400\n3855,lots\n";
    const std::string refused = ov::test::RunBuiltTool("respoints build " + csv + " " + out, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(refused.find(":2:"), std::string::npos) << refused;
    // 27000 of 30000 is 0.9, which earns 1.50, and 27000 * 1.5 is 40500. Mask 1 holds no ally,
    // hence DEF_LINE.
    EXPECT_EQ(ov::test::RunBuiltTool("respoints eval 27000,0,0,0 30000,0,0,0 --mask 1", status),
              "ranks S D DEF_LINE D S\nscore 27000 maximum 30000\nmultiplier 1.50\nbonus 40500\n");
    // Three scores against four maxima are refused with no output.
    EXPECT_EQ(ov::test::RunBuiltTool("respoints eval 1,2,3 4,5,6,7", status, false), "");
    EXPECT_EQ(status, 2);
    std::filesystem::remove_all(dir);
}

} // namespace
