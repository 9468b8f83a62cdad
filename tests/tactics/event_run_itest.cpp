// Scenario events in a whole headless battle (the tool tacrun): a turn-start
// event of the player's side ends the first map in victory, with or without
// a message of the adjutant first; every start request the events kept is
// signalled once.
#include "support/tool_run.h"
#include "tactics/screen/scenario_event_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ov::tactics;

namespace {

namespace fs = std::filesystem;

// Splits at newlines and drops them. A last line without a newline still counts, so "a\nb" and
// "a\nb\n" both give two lines, and empty output gives none.
std::vector<std::string> RunLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Compares whole lines, so a count of "turn 2" does not take in "turn 20".
int CountLines(const std::vector<std::string>& lines, const std::string& line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

// The search is pinned to position 0, so a line matches only at its start: "event 100 3 4 no
// script" does not count as a "script " line.
bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// A data root that is the build's loose data (no packs) with MAP1's event
// file replaced.
struct EventRunTest : ::testing::Test
{
    // Builds the root one level at a time. A name skipped at one level becomes a real directory at
    // the next, while its siblings are links into the build's data. PK stays out altogether, and
    // MAP1.DAT stays out so that WriteEvents creates a new file here; through a link it would
    // overwrite the build's own copy.
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/ov_evrun_XXXXXX";
        dir = mkdtemp(tmpl);
        const fs::path from = fs::path(OSTREVAN_BINARY_DIR) / "windowsroot";
        Link(from, dir, {"PK", "DATA"});
        Link(from / "DATA", fs::path(dir) / "DATA", {"SLG"});
        Link(from / "DATA" / "SLG", fs::path(dir) / "DATA" / "SLG", {"MAP1.DAT"});
    }
    // remove_all deletes the links themselves and does not follow them, so the build's data
    // survives. The error_code form reports a failure there instead of throwing out of the
    // teardown.
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void Link(const fs::path& from, const fs::path& to, std::initializer_list<const char*> skip)
    {
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from)) {
            const std::string name = e.path().filename().string();
            if (std::find(skip.begin(), skip.end(), name) == skip.end())
                fs::create_symlink(e.path(), to / name);
        }
    }
    // A failed ASSERT returns from this helper only; the calling test runs on, with the failure
    // recorded. The temporary stream closes at the end of its statement, so the file is complete
    // before the tool starts.
    void WriteEvents(const std::string& source)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildScenarioEventFile(source, bytes, error)) << error;
        std::ofstream(fs::path(dir) / "DATA" / "SLG" / "MAP1.DAT", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The extra text lands at the end of the command line, after --events, so it can be empty or
    // hold further options.
    std::vector<std::string> Run(const std::string& extra, int& status)
    {
        return RunLines(ov::test::RunBuiltTool(
            "tacrun MAP1 --seed 1 --quiet --no-think --timeout 60 --root " + dir + " --human 0 --events " + extra, status,
            false));
    }
    static void ExpectVictory(const std::vector<std::string>& lines)
    {
        EXPECT_EQ(CountLines(lines, "action 1 0 0 0 0 0"), 1);
        EXPECT_EQ(CountLines(lines, "end 5"), 1);
        EXPECT_EQ(CountLines(lines, "side 0 words 0 4"), 1);
        // The victory came at turn 1: no second turn was played out.
        EXPECT_LE(CountLines(lines, "turn 2"), 1);
        // Equality alone would also hold for zero and zero, so the next check asks for at least
        // one kept request.
        EXPECT_EQ(CountLines(lines, "kept 1211"), CountLines(lines, "signalled 1211"));
        EXPECT_GE(CountLines(lines, "kept 1211"), 1);
        EXPECT_EQ(CountLines(lines, "main menu"), 1);
    }
    std::string dir;
};

TEST_F(EventRunTest, ATurnStartEventWinsTheBattle)
{
    // The six numbers after "action" come back in the tool's output as the line "action 1 0 0 0 0
    // 0", which ExpectVictory counts.
    WriteEvents("slot 0 trigger 1 -1 -1 0 0 action 1 0 0 0 0 0\n");
    int status = -1;
    const std::vector<std::string> lines = Run("", status);
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    EXPECT_EQ(status, 0) << all;
    // Slot 100 is the scenario file's first event: triggered, run, done.
    EXPECT_EQ(CountLines(lines, "event 100 0 1 trigger 1"), 1) << all;
    // The two numbers after the slot chain from line to line: 0 to 1, 1 to 3, then 3 to 4.
    EXPECT_EQ(CountLines(lines, "event 100 1 3 process"), 1) << all;
    EXPECT_EQ(CountLines(lines, "event 100 3 4 no script"), 1) << all;
    EXPECT_FALSE(HasPrefix(lines, "script "));
    ExpectVictory(lines);
}

TEST_F(EventRunTest, TheAdjutantsMessageShowsBeforeTheVictory)
{
    // The doubled backslash is C++ escaping; the source text holds a single one.
    WriteEvents("slot 0 trigger 1 -1 -1 0 0 script EVENT\\EV_MAP1_WIN action 1 0 0 0 0 0\n");
    int status = -1;
    const std::vector<std::string> lines = Run("--advance 30", status);
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    EXPECT_EQ(status, 0) << all;
    EXPECT_EQ(CountLines(lines, "script EVENT\\EV_MAP1_WIN"), 1) << all;
    EXPECT_EQ(CountLines(lines, "event 100 3 4 script ended"), 1) << all;
    // Compares positions in the output. A missing script line gives end() and fails the
    // comparison; a missing action line would pass it, and is caught by the count in
    // ExpectVictory.
    const auto script = std::find(lines.begin(), lines.end(), "script EVENT\\EV_MAP1_WIN");
    const auto action = std::find(lines.begin(), lines.end(), "action 1 0 0 0 0 0");
    EXPECT_LT(script, action);
    ExpectVictory(lines);
}

TEST_F(EventRunTest, TheDemoMapEndsTheSameWay)
{
    int status = -1;
    // No --root here, so the run does not use the replaced event file. The demo's own MAP1 event
    // names the same script and the same action, hence the same expected lines.
    const std::vector<std::string> lines = RunLines(ov::test::RunBuiltTool(
        "tacrun MAP1 --seed 1 --quiet --no-think --timeout 60 --human 0 --events --advance 30", status, false));
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    EXPECT_EQ(status, 0) << all;
    EXPECT_EQ(CountLines(lines, "script EVENT\\EV_MAP1_WIN"), 1) << all;
    ExpectVictory(lines);
}

} // namespace
