// The demo story run through the real story window by sdrun --window: the
// spoken line plays, the choice is stored, the script ends once, and its
// save record resumes it; the variables and the record as the run leaves them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kStoryBin = std::string(OSTREVAN_BINARY_DIR) + "/bin/sdrun";
const std::string kStoryRoot = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";

// Runs sdrun on the demo data and returns all it printed, errors and log lines included. status
// gets what pclose gives, which is 0 only for a normal exit with code 0; if the command cannot be
// started it keeps the caller's value, so callers set it to -1.
std::string StoryRun(const std::string& args, int* status)
{
    std::string out;
    // The spoken lines are debug lines of the sound front.
    FILE* p = popen(("OSTREVAN_LOG=debug " + kStoryBin + " --root " + kStoryRoot + " " + args + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    // Read to the end before pclose, so the program can write all its output and finish. A line
    // longer than the buffer arrives in pieces and is joined again.
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    *status = pclose(p);
    return out;
}

// Moves on by one character after each match, so overlapping matches count as well.
size_t StoryCount(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(StoryWindowRun, TheDemoStoryPlaysItsVoiceStoresTheChoiceAndEndsOnce)
{
    // Both items are tried, so a stored value that ignores the choice fails for one of them. The
    // single quotes in the command keep the shell from taking the backslash out of the script's
    // name.
    for (int item : {1, 2}) {
        int status = -1;
        const std::string out =
            StoryRun("'main\\maintk' --window --wait 3 --vars --choose " + std::to_string(item), &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(StoryCount(out, "PlayVoice:VOICE\\VOICE001.voi"), 1u) << out;
        EXPECT_NE(out.find("plan=" + std::to_string(item)), std::string::npos) << out;
        EXPECT_EQ(StoryCount(out, "END 0 cleanups=1"), 1u) << out;
        EXPECT_EQ(StoryCount(out, "MESSAGE "), 4u) << out; // greeting, reply, briefing, farewell
    }
}

TEST(StoryWindowRun, ASaveRecordResumesAtItsLastMessage)
{
    const std::string record = std::string(OSTREVAN_BINARY_DIR) + "/story_window_itest.rec";
    int status = -1;
    std::string out =
        StoryRun("'main\\maintk' --window --wait 3 --choose 1 --frames 40 --save-record " + record, &status);
    // The run is cut off after 40 frames, before the script ends, so the record is taken in the
    // middle of the story.
    EXPECT_NE(out.find("TIMEOUT"), std::string::npos) << out;
    // No script is named here: the record has to say which one to go on with.
    out = StoryRun("--window --wait 3 --choose 1 --restore-record " + record, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(StoryCount(out, "END 0 cleanups=1"), 1u) << out;
}

// A script that writes a variable on its last frame: --vars shows the value
// it ended with.
TEST(StoryWindowRun, VariablesAreShownAsTheLastFrameLeftThem)
{
    // A writable array, because mkdtemp puts the real name over the X's.
    char templ[] = "/tmp/ostrevan-sdrun-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string root = templ;
    std::filesystem::create_directories(root + "/DATA/SCRIPT");
    {
        // The block closes the file, so its text is on disk before sdasm reads it.
        std::ofstream src(root + "/last.txt");
        src << ".var last 0\n.entry 0 @start\n\nstart:\n    SCOM_SET $last 42\n    END 0\n";
    }
    int status = -1;
    const std::string build = std::string(OSTREVAN_BINARY_DIR) + "/bin/sdasm build " + root + "/last.txt " +
                              root + "/DATA/SCRIPT/LAST.SD";
    ASSERT_EQ(std::system(build.c_str()), 0);
    std::string out;
    // StoryRun always uses the demo's data root, so this run with its own root is started
    // directly.
    FILE* p = popen((kStoryBin + " --root " + root + " LAST --window --vars 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    // The newline is part of the text looked for, so a value such as 420 would not pass.
    EXPECT_NE(out.find("last=42\n"), std::string::npos) << out;
    std::filesystem::remove_all(root);
}

// --save-record writes into the file's own bytes: what the window does not
// fill keeps its old value.
TEST(StoryWindowRun, ASaveRecordKeepsTheBytesTheWindowDoesNotWrite)
{
    const std::string fresh = std::string(OSTREVAN_BINARY_DIR) + "/story_window_fresh.rec";
    const std::string kept = std::string(OSTREVAN_BINARY_DIR) + "/story_window_kept.rec";
    // With no old file to write into, the bytes the window leaves alone come out as zero in this
    // first record.
    std::filesystem::remove(fresh);
    int status = -1;
    const std::string args = "'main\\maintk' --window --wait 3 --choose 1 --frames 40 --save-record ";
    StoryRun(args + fresh, &status);
    std::ifstream in(fresh, std::ios::binary);
    const std::vector<char> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(written.empty());
    {
        std::ofstream out(kept, std::ios::binary | std::ios::trunc);
        // A file of the same length filled with 0xAB, a value that shows which bytes the second
        // run left alone.
        const std::vector<char> pattern(written.size(), char(0xAB));
        out.write(pattern.data(), std::streamsize(pattern.size()));
    }
    StoryRun(args + kept, &status);
    std::ifstream again(kept, std::ios::binary);
    const std::vector<char> merged((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    // Writing over the file must neither shorten nor lengthen it, and the loop below needs equal
    // lengths.
    ASSERT_EQ(merged.size(), written.size());
    size_t untouched = 0, differing = 0;
    for (size_t i = 0; i < merged.size(); ++i) {
        if (merged[i] == written[i])
            continue;
        // Zero in the fresh record and 0xAB here means that the window did not write this byte.
        // Any other difference means that the two runs wrote different values, or that old bytes
        // were lost.
        if (written[i] == 0 && merged[i] == char(0xAB))
            ++untouched;
        else
            ++differing;
    }
    EXPECT_GT(untouched, 0u) << "bytes the window does not write keep the file's value";
    EXPECT_EQ(differing, 0u) << "every byte the window writes is written as before";
}
