// The program's real entry with no game data: one message names the folder it
// looked in and what is missing, no frame runs, and the entry answers non-zero.
// Without a GL context for its window the start ends the same way.
#include "engine/core/data_file.h"
#include "engine/core/lz.h"
#include "engine/core/pack.h"
#include "host/base/le_bytes.h"
#include "host/d3d9/d3d9.h"
#include "host/window/host_window.h"
#include "model/data_access.h"
#include "platform/frame_hooks.h"
#include "platform/p_system.h"
#include "platform/winmain.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::core;
using namespace ov::host;

namespace {

std::vector<std::string> g_boxes;
int g_frames = 0;

class NoDataRun : public ::testing::Test
{
protected:
    shelltest::TempProgramDir dir;

    void SetUp() override
    {
        // No GL driver in the process: the recording device draws.
        HostWindowUseOpenGL(false);
        HostD3DSetBackend(HostD3DBackend::Recording);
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
        HostD3DSetBackend(HostD3DBackend::OpenGL);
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

// A packs-only install whose pack directory is damaged, or whose pack holds a
// start entry of the wrong size, ends at once with the one message (exit 2).
// With the loose files beside the packs the same damage falls back to them: the
// program runs and the damaged entry reads as its loose file.
TEST_F(NoDataRun, ADamagedPackEndsThePackOnlyStartAndFallsBackToLooseFiles)
{
    const std::filesystem::path built = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
    const std::vector<uint8_t> pack = shelltest::ReadAll(built / "PK/P000.DAT");
    ASSERT_GT(pack.size(), 8u);
    const uint32_t titleKey = MakePackKey("UI/TITLE.MNU");
    size_t titleEntry = 0;
    for (size_t at = 8; at + 16 <= pack.size() && at < 8 + 16 * size_t(ov::LoadU32(&pack[4])); at += 16)
        if (ov::LoadU32(&pack[at]) == titleKey)
            titleEntry = at;
    ASSERT_NE(titleEntry, 0u) << "UI/TITLE.MNU is packed";

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* said;
    } cases[] = {
        {"directory", [](auto& b) { ov::StoreU32(&b[4], 0x00FFFFFF); }, "PK/P000.DAT (directory runs past"},
        {"wrong-size entry", [&](auto& b) { ov::StoreU32(&b[titleEntry + 4], ov::LoadU32(&b[titleEntry + 4]) + 1); },
         "UI/TITLE.MNU in PK/P000.DAT"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = pack;
        c.spoil(bad);
        const std::filesystem::path packsOnly = dir.path / (std::string("packs ") + c.what);
        std::filesystem::create_directories(packsOnly / "PK");
        shelltest::WriteAll(packsOnly / "PK/P000.DAT", bad);
        std::filesystem::copy_file(built / "PK/P001.DAT", packsOnly / "PK/P001.DAT");
        g_boxes.clear();
        g_frames = 0;
        SetDataRoot(packsOnly.c_str());
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), EXIT_CODE_NO_DATA) << c.what;
        ASSERT_EQ(g_boxes.size(), 1u) << c.what;
        EXPECT_NE(g_boxes[0].find("damaged"), std::string::npos) << g_boxes[0];
        EXPECT_NE(g_boxes[0].find(c.said), std::string::npos) << g_boxes[0];
        EXPECT_EQ(g_frames, 0) << c.what;

        // The same pack with the loose tree beside it.
        const std::filesystem::path withLoose = dir.path / (std::string("loose ") + c.what);
        std::filesystem::create_directories(withLoose / "PK");
        for (const auto& e : std::filesystem::directory_iterator(built))
            if (e.path().filename() != "PK")
                std::filesystem::create_directory_symlink(e.path(), withLoose / e.path().filename());
        shelltest::WriteAll(withLoose / "PK/P000.DAT", bad);
        std::filesystem::copy_file(built / "PK/P001.DAT", withLoose / "PK/P001.DAT");
        g_boxes.clear();
        g_frames = 0;
        SetDataRoot(withLoose.c_str());
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0) << c.what;
        EXPECT_TRUE(g_boxes.empty()) << c.what;
        EXPECT_GT(g_frames, 0) << c.what;
        std::vector<uint8_t> title;
        EXPECT_TRUE(ov::model::LoadDataFile("UI/TITLE.MNU", title)) << c.what;
        EXPECT_EQ(title, shelltest::ReadAll(built / "UI/TITLE.MNU")) << c.what;
        GetPackRegistry().Clear();
    }
    SetDataRoot(built.c_str());
}

// One flipped byte in a packed font, layout or script, even where the damaged
// stream still unpacks to the entry's size, and a start entry that no pack
// holds: a packs-only start ends with the one message (exit 2).
TEST_F(NoDataRun, AFlippedByteOrAMissingStartEntryEndsThePackOnlyStart)
{
    const std::filesystem::path built = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
    const std::vector<uint8_t> pack = shelltest::ReadAll(built / "PK/P000.DAT");
    ASSERT_GT(pack.size(), 16u);
    const size_t count = ov::LoadU32(&pack[4]);
    auto entryOf = [&](const char* name) {
        for (size_t at = 8; at < 8 + 16 * count; at += 16)
            if (ov::LoadU32(&pack[at]) == MakePackKey(name))
                return at;
        ADD_FAILURE() << name << " is not packed";
        return size_t{0};
    };
    // A byte inside the entry's stream whose flip keeps the unpacked size but
    // changes the bytes.
    auto quietFlip = [&](std::vector<uint8_t>& b, const char* name) {
        const size_t e = entryOf(name);
        const size_t from = ov::LoadU32(&b[e + 8]) + 2, size = ov::LoadU32(&b[e + 12]);
        std::vector<uint8_t> was(ov::LoadU32(&b[e + 4])), out(was.size());
        LzDecode(&b[from], size, was.data(), was.size());
        for (size_t at = from + size / 2; at < from + size; ++at) {
            b[at] ^= 0x01;
            if (LzDecode(&b[from], size, out.data(), out.size()) == int32_t(out.size()) && out != was)
                return;
            b[at] ^= 0x01;
        }
        ADD_FAILURE() << "no quiet flip in " << name;
    };
    struct Case
    {
        const char* entry;
        bool flip; // else the entry goes missing from the pack
        const char* said;
    } cases[] = {
        {"UI/FONT/FONT_BIG.QVA", true, "Damaged: UI/FONT/FONT_BIG.QVA in PK/P000.DAT"},
        {"UI/101_KYOTEN_MENU.MNU", true, "Damaged: UI/101_KYOTEN_MENU.MNU in PK/P000.DAT"},
        {"DATA/SCRIPT/MAIN/MAINTK.SD", true, "Damaged: DATA/SCRIPT/MAIN/MAINTK.SD in PK/P000.DAT"},
        {"DATA/SCRIPT/MAIN/MAINTK.SD", false, "Missing: DATA/SCRIPT/MAIN/MAINTK.SD"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = pack;
        if (c.flip) {
            quietFlip(bad, c.entry);
        } else {
            // Its key moved by one, in the directory and the check table alike.
            const size_t e = entryOf(c.entry);
            const uint32_t key = ov::LoadU32(&bad[e]);
            ASSERT_TRUE(e + 16 == 8 + 16 * count || ov::LoadU32(&bad[e + 16]) > key + 1);
            ov::StoreU32(&bad[e], key + 1);
            for (size_t at = bad.size() - 8 - 8 * count; at < bad.size() - 8; at += 8)
                if (ov::LoadU32(&bad[at]) == key)
                    ov::StoreU32(&bad[at], key + 1);
        }
        const std::filesystem::path packsOnly = dir.path / (std::string("flip ") + (c.flip ? "" : "gone ") +
                                                            std::filesystem::path(c.entry).stem().string());
        std::filesystem::create_directories(packsOnly / "PK");
        shelltest::WriteAll(packsOnly / "PK/P000.DAT", bad);
        std::filesystem::copy_file(built / "PK/P001.DAT", packsOnly / "PK/P001.DAT");
        g_boxes.clear();
        g_frames = 0;
        SetDataRoot(packsOnly.c_str());
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), EXIT_CODE_NO_DATA) << c.said;
        ASSERT_EQ(g_boxes.size(), 1u) << c.said;
        EXPECT_NE(g_boxes[0].find(c.said), std::string::npos) << g_boxes[0];
        EXPECT_EQ(g_frames, 0) << c.said;
    }
    SetDataRoot(built.c_str());
}

// A window that cannot take a GL context (as when the driver cannot load for
// want of memory): the start ends with one message and its own exit code
// instead of running on with nothing drawn.
TEST_F(NoDataRun, NoGlContextEndsTheStartWithOneMessage)
{
    HostD3DSetBackend(HostD3DBackend::OpenGL); // on windows made without GL
    SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), EXIT_CODE_NO_DISPLAY);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("OpenGL 3.3"), std::string::npos) << g_boxes[0];
    EXPECT_EQ(g_frames, 0);
}

} // namespace
