// Every command-line tool explains itself: --help prints its usage on stdout
// and ends with 0, an option it does not know prints the usage on stderr and
// ends with 2. The tools are the folders of tools/ that build one, so a new
// tool is covered without touching this file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct ToolRun
{
    int status = -1;
    std::string out, err;
};

std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ToolRun RunTool(const std::string& tool, const std::string& args, const std::filesystem::path& scratch)
{
    const std::filesystem::path out = scratch / (tool + ".out"), err = scratch / (tool + ".err");
    const std::string command = std::string(OSTREVAN_BINARY_DIR) + "/bin/" + tool + " " + args + " >" +
                                out.string() + " 2>" + err.string() + " </dev/null";
    ToolRun r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
}

std::vector<std::string> ToolNames()
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::string(OSTREVAN_SOURCE_DIR) + "/tools"))
        if (e.is_directory() && std::filesystem::exists(e.path() / "CMakeLists.txt"))
            names.push_back(e.path().filename().string());
    return names;
}

// One test per tool, so the tools are asked side by side.
class EveryTool : public testing::TestWithParam<std::string>
{
};

TEST_P(EveryTool, AnswersHelpAndRefusesAnUnknownOption)
{
    const std::string& tool = GetParam();
    std::string templ = "/tmp/ostrevan-tool-help-" + tool + "-XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const std::filesystem::path scratch = templ;
    const ToolRun help = RunTool(tool, "--help", scratch);
    EXPECT_EQ(help.status, 0) << tool << ": " << help.err;
    EXPECT_EQ(help.out.rfind("usage: " + tool, 0), 0u) << tool << " printed: " << help.out;

    const ToolRun wrong = RunTool(tool, "--no-such-option", scratch);
    EXPECT_EQ(wrong.status, 2) << tool << ": " << wrong.err;
    EXPECT_NE(wrong.err.find("usage: " + tool), std::string::npos) << tool << " printed: " << wrong.err;
    EXPECT_EQ(wrong.out, "") << tool;
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

INSTANTIATE_TEST_SUITE_P(ToolHelp, EveryTool, testing::ValuesIn(ToolNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(ToolHelp, TheToolsFolderListsTools)
{
    EXPECT_FALSE(ToolNames().empty());
}

} // namespace

// A map file outside a data root's Map folder: the map tools say so rather
// than report the file as missing.
TEST(ToolHelp, MapToolsNameAMapOutsideAMapFolder)
{
    char templ[] = "/tmp/ostrevan-stray-map-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::filesystem::path scratch = templ;
    const std::filesystem::path stray = scratch / "MAP1.JQM";
    std::filesystem::copy_file(std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/MAP1.JQM", stray);
    const std::string map = stray.string();
    const struct
    {
        const char* tool;
        std::string args;
    } cases[] = {
        {"aidump", map + " 0"},
        {"autogame", map + " --seed 1"},
        {"mapsearch", map + " options"},
        {"rulecheck", map + " commands 0 0"},
        {"orderscript", map + " /dev/null"},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(c.tool, c.args, scratch);
        EXPECT_EQ(r.status, 1) << c.tool << ": " << r.err;
        EXPECT_NE(r.err.find("not inside a data root's Map folder"), std::string::npos) << c.tool << ": " << r.err;
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}
