// sysdump on files larger than any save: refused at once by their size, as the
// program's own load would refuse them, without reading them whole.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(SysDump, AFileBeyondTheSaveBufferIsRefusedWithoutReadingIt)
{
    const std::filesystem::path big =
        std::filesystem::temp_directory_path() / ("ov_sysdump_" + std::to_string(getpid()) + ".SAV");
    std::ofstream(big).put('x');
    std::filesystem::resize_file(big, uint64_t(6) << 30); // sparse: 6 GiB that take no room
    for (const std::string& args : {big.string(), "--invest " + big.string()}) {
        int status = 0;
        const std::string out = ov::test::RunBuiltTool("sysdump " + args, status);
        EXPECT_EQ(status, 1) << args << "\n" << out;
        EXPECT_NE(out.find("larger than the 16777200 bytes"), std::string::npos) << out;
    }
    std::filesystem::remove(big);
}

} // namespace
