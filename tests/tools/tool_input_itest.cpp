// Every command-line tool given a folder, a missing, an empty or a garbage file
// where it reads one ends with a non-zero status and says why on stderr, never
// with a signal (an uncaught exception or a crash).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct InputRun
{
    int status = -1; // the exit status, or -1 when it ended by a signal
    std::string err;
};

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::string s;
    char c;
    while (in.get(c))
        s += c;
    return s;
}

InputRun RunToolLine(const std::string& tool, const std::string& args, const fs::path& scratch)
{
    const fs::path err = scratch / "stderr.txt";
    // exec: the shell's own status would hide the tool's signal as 128 + N.
    const std::string command = "exec " + std::string(OSTREVAN_BINARY_DIR) + "/bin/" + tool + " " + args +
                                " >/dev/null 2>" + err.string() + " </dev/null";
    const int raw = std::system(command.c_str());
    InputRun r;
    if (WIFEXITED(raw) && WEXITSTATUS(raw) < 128)
        r.status = WEXITSTATUS(raw);
    r.err = Slurp(err);
    return r;
}

std::string Replace(std::string s, const std::string& what, const std::string& with)
{
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

struct ToolLine
{
    const char* tool;
    const char* args; // @ stands for the input under test, OUT for a file to write, DIR for an empty folder
    bool emptyIsValid = false; // an empty file is a valid input (an empty source)
};

// Each tool with each command that reads a file named on its command line.
const ToolLine kLines[] = {
    {"aidump", "@ 0"},
    {"autogame", "@ --seed 1"},
    {"b3drun", "@"},
    {"b3dtab", "build @ OUT"},
    {"cvscript", "dump @"},
    {"cvscript", "tobinary @ OUT"},
    {"evt", "dump @"},
    {"evt", "build @ OUT", true}, // an event file without events dumps to nothing
    {"fontgen", "icons @ OUT"},
    {"grpk", "list @"},
    {"grpk", "extract @ A OUT"},
    {"mapc", "@ OUT"},
    {"mapdump", "@"},
    {"mappics", "@ DIR OUT"},
    {"mapsearch", "@ options"},
    {"mapwin", "@"},
    {"menudump", "@"},
    {"mesg", "dump @"},
    {"mesg", "build @ OUT"},
    {"mnu", "dump @"},
    {"mnu", "build @ OUT"},
    {"orderscript", "MAP1 @"},
    {"playrun", "@"},
    {"ptcl", "dump @"},
    {"qva", "info @"},
    {"qva", "wrap @ OUT"},
    {"respoints", "dump @"},
    {"respoints", "build @ OUT"},
    {"rulecheck", "@ commands 0 0"},
    {"savedump", "@"},
    {"sdasm", "dump @"},
    {"sdasm", "build @ OUT"},
    {"sdasm", "chr dump @"},
    {"sdasm", "chr build @ OUT"},
    {"sdrun", "--restore @"},
    {"sysdump", "@"},
    {"sysdump", "--invest @"},
    {"tabledump", "DIR @"},
    {"tablegen", "text @ OUT"},
    {"tablegen", "skill @ OUT"},
    {"tablegen", "invest @ OUT"},
    {"tacpics", "@ DIR OUT"},
    {"tacrun", "@ --quiet"},
    {"tacview", "--effects @"},
    {"tacview", "@"},
    {"unitinfo", "develop @"},
    {"unitinfo", "desc @"},
    {"unitinfo", "tree @ @ 1"},
    {"vmx", "dump @"},
    {"vmx", "text @"},
    {"vmx", "build @ OUT"},
};

// Test names and messages show the command, not the structure's bytes.
void PrintTo(const ToolLine& line, std::ostream* os)
{
    *os << line.tool << " " << line.args;
}

class ToolInput : public testing::TestWithParam<ToolLine>
{
};

TEST_P(ToolInput, RefusesAFolderAMissingAnEmptyAndAGarbageFile)
{
    const ToolLine& line = GetParam();
    std::string templ = "/tmp/ostrevan-tool-input-" + std::string(line.tool) + "-XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const fs::path scratch = templ;
    fs::create_directory(scratch / "folder");
    fs::create_directory(scratch / "empty-dir");
    std::ofstream(scratch / "empty.bin").flush();
    {
        std::ofstream g(scratch / "garbage.bin", std::ios::binary);
        for (int i = 0; i < 700; ++i)
            g.put(char((i * 151 + 7) & 0xff));
    }
    const struct
    {
        const char* what;
        fs::path input;
    } inputs[] = {
        {"a folder", scratch / "folder"},
        {"a missing file", scratch / "missing.bin"},
        {"an empty file", scratch / "empty.bin"},
        {"a garbage file", scratch / "garbage.bin"},
    };
    for (const auto& in : inputs) {
        if (line.emptyIsValid && in.input == scratch / "empty.bin")
            continue;
        std::string args = Replace(line.args, "@", in.input.string());
        args = Replace(args, "OUT", (scratch / "out").string());
        args = Replace(args, "DIR", (scratch / "empty-dir").string());
        args = Replace(args, "MAP1", std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/MAP1.JQM");
        const InputRun r = RunToolLine(line.tool, args, scratch);
        EXPECT_GT(r.status, 0) << line.tool << " " << line.args << " with " << in.what
                               << (r.status < 0 ? " ended by a signal" : " succeeded") << "; stderr: " << r.err;
        EXPECT_NE(r.err.find_first_not_of(" \n"), std::string::npos)
            << line.tool << " " << line.args << " with " << in.what << " said nothing on stderr";
        std::error_code ec;
        fs::remove_all(scratch / "out", ec);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

std::string LineName(const testing::TestParamInfo<ToolLine>& info)
{
    std::string name = std::string(info.param.tool) + "_" + info.param.args;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(ToolInput, ToolInput, testing::ValuesIn(kLines), LineName);

// A map missing from a data root's Map folder (a root without tables, too):
// the first line the map tools print names the map, before anything about
// the tables.
TEST(ToolInput, AMissingMapIsNamedFirst)
{
    char templ[] = "/tmp/ostrevan-missing-map-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const fs::path scratch = templ;
    fs::create_directory(scratch / "Map");
    const std::string map = (scratch / "Map" / "NOSUCHMAP.JQM").string();
    const ToolLine lines[] = {
        {"aidump", "@ 0"},
        {"autogame", "@ --seed 1"},
        {"mapsearch", "@ options"},
        {"rulecheck", "@ commands 0 0"},
        {"orderscript", "@ /dev/null"},
        {"tacrun", "NOSUCHMAP --quiet --root ROOT"},
        {"mapdump", "@"},
        {"mapwin", "@"},
    };
    for (const auto& line : lines) {
        const std::string args = Replace(Replace(line.args, "@", map), "ROOT", scratch.string());
        const InputRun r = RunToolLine(line.tool, args, scratch);
        EXPECT_GT(r.status, 0) << line.tool << ": " << r.err;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find("NOSUCHMAP"), std::string::npos) << line.tool << " began with: " << r.err;
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

} // namespace

namespace {

// tacrun on a map the program would refuse: it names the map and ends with 1
// before the program starts, rather than play nothing and report success.
TEST(ToolInput, TacrunRefusesAMapTheProgramWouldRefuse)
{
    char templ[] = "/tmp/ostrevan-tacrun-bad-map-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const fs::path scratch = templ;
    fs::create_directory(scratch / "Map");
    {
        std::ofstream bad(scratch / "Map" / "BADMAP.JQM", std::ios::binary);
        bad << "not a scenario map, just text long enough to be read as one\n";
    }
    const InputRun r = RunToolLine("tacrun", "BADMAP --quiet --root " + scratch.string(), scratch);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("BADMAP.JQM"), std::string::npos) << r.err;
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

} // namespace
