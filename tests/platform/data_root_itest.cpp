// The program's real entry with no game data: one message names the folder it
// looked in and what is missing, no frame runs, and the entry answers non-zero.
#include "engine/core/data_file.h"
#include "host/window/host_window.h"
#include "platform/frame_hooks.h"
#include "platform/p_system.h"
#include "platform/winmain.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> g_boxes;
int g_frames = 0;

class NoDataRun : public ::testing::Test
{
protected:
    shelltest::TempProgramDir dir;

    void SetUp() override
    {
        HostWindowUseOpenGL(false);
        ShellSetFramePacing(false);
        std::string runtime = (dir.path / "run").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ResetShellHooks();
        g_boxes.clear();
        g_frames = 0;
        ShellSetMessageBoxHook([](HWND, const char* text, const char* caption, UINT) {
            g_boxes.push_back(std::string(caption) + ": " + text);
            return 1;
        });
        ShellAppHooks app;
        app.loaderDone = [] { return ++g_frames, p_request_quit("harness"), true; };
        RegisterAppHooks(app);
    }
    void TearDown() override
    {
        ShellSetMessageBoxHook(nullptr);
        ResetShellHooks();
    }
};

TEST_F(NoDataRun, AnEmptyOrAbsentRootIsReportedOnceAndEndsTheProgram)
{
    struct Case
    {
        std::filesystem::path root;
        std::vector<std::string> said;
    } cases[] = {
        {dir.path / "windowsroot", {"UI/600_LOADING.MNU", "DATA/SLG/LAND.DAT"}}, // empty
        {dir.path / "nowhere", {"the folder itself"}},
    };
    std::filesystem::create_directories(dir.path / "windowsroot");
    for (const Case& c : cases) {
        g_boxes.clear();
        SetDataRoot(c.root.c_str());
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), EXIT_CODE_NO_DATA) << c.root;
        ASSERT_EQ(g_boxes.size(), 1u) << c.root;
        EXPECT_NE(g_boxes[0].find("Looked in: " + c.root.string() + "/"), std::string::npos) << g_boxes[0];
        for (const std::string& s : c.said)
            EXPECT_NE(g_boxes[0].find(s), std::string::npos) << g_boxes[0];
        EXPECT_EQ(g_frames, 0);
    }

    // With the data in place the same entry runs and answers 0.
    SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
    g_boxes.clear();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_GT(g_frames, 0);
}

} // namespace
