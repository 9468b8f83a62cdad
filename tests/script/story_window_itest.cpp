// The demo story run through the real story window by sdrun --window: the
// spoken line plays, the choice is stored, the script ends once, and its
// save record resumes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const std::string kStoryBin = std::string(OSTREVAN_BINARY_DIR) + "/bin/sdrun";
const std::string kStoryRoot = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";

std::string StoryRun(const std::string& args, int* status)
{
    std::string out;
    FILE* p = popen((kStoryBin + " --root " + kStoryRoot + " " + args + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    *status = pclose(p);
    return out;
}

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
    for (int item : {1, 2}) {
        int status = -1;
        const std::string out =
            StoryRun("'main\\maintk' --window --wait 3 --vars --choose " + std::to_string(item), &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(StoryCount(out, "PlayVoice:VOICE\\VOICE001.voi"), 1u) << out;
        EXPECT_NE(out.find("plan=" + std::to_string(item)), std::string::npos) << out;
        EXPECT_EQ(StoryCount(out, "END 0 cleanups=1"), 1u) << out;
        EXPECT_EQ(StoryCount(out, "MESSAGE "), 3u) << out;
    }
}

TEST(StoryWindowRun, ASaveRecordResumesAtItsLastMessage)
{
    const std::string record = std::string(OSTREVAN_BINARY_DIR) + "/story_window_itest.rec";
    int status = -1;
    std::string out =
        StoryRun("'main\\maintk' --window --wait 3 --choose 1 --frames 40 --save-record " + record, &status);
    EXPECT_NE(out.find("TIMEOUT"), std::string::npos) << out;
    out = StoryRun("--window --wait 3 --choose 1 --restore-record " + record, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(StoryCount(out, "END 0 cleanups=1"), 1u) << out;
}
