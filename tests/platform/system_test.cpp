// The system object: callback slots, the mode switch, whole files and offset tables.
#include "platform/p_system.h"

#include "engine/core/data_file.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::platform;
using namespace ov::core;

namespace {

std::vector<int> g_ran;
int Slot10()
{
    g_ran.push_back(10);
    // Registering a higher slot from a running callback: it runs in this pass.
    GetPSystem()->RegisterFrameCallback(31, [] {
        g_ran.push_back(31);
        return 0;
    });
    // A lower slot runs from the next pass on.
    GetPSystem()->RegisterFrameCallback(5, [] {
        g_ran.push_back(5);
        return 0;
    });
    GetPSystem()->ClearFrameCallback(10); // clearing itself does not stop the pass
    return 0;
}

struct SystemFixture : ::testing::Test
{
    PSystem sys;
    void SetUp() override
    {
        ResetShellHooks();
        SetPSystem(&sys);
        g_ran.clear();
    }
    void TearDown() override
    {
        SetPSystem(nullptr);
        ResetShellHooks();
    }
};

TEST_F(SystemFixture, CallbacksRunInSlotOrderWithinOnePass)
{
    sys.RegisterFrameCallback(10, Slot10);
    sys.RunFrameCallbacks();
    EXPECT_EQ(g_ran, (std::vector<int>{10, 31}));
    g_ran.clear();
    sys.RunFrameCallbacks();
    EXPECT_EQ(g_ran, (std::vector<int>{5, 31}));
}

TEST_F(SystemFixture, SuspendedSlotIsSkippedUntilRegisteredAgain)
{
    auto cb = [] {
        g_ran.push_back(7);
        return 0;
    };
    sys.RegisterFrameCallback(7, cb);
    sys.slots[7].flags = FRAME_SLOT_ACTIVE | FRAME_SLOT_SUSPENDED;
    sys.RunFrameCallbacks();
    EXPECT_TRUE(g_ran.empty());
    sys.RegisterFrameCallback(7, cb);
    EXPECT_EQ(sys.slots[7].flags, FRAME_SLOT_ACTIVE);
    sys.RunFrameCallbacks();
    EXPECT_EQ(g_ran, std::vector<int>{7});

    sys.slots[8] = {FRAME_SLOT_ACTIVE | FRAME_SLOT_KEEP, cb};
    sys.ClearFrameCallbacks();
    EXPECT_EQ(sys.slots[7].flags, 0u);
    EXPECT_EQ(sys.slots[8].flags, FRAME_SLOT_ACTIVE | FRAME_SLOT_KEEP);
}

int g_started = 0;
TEST_F(SystemFixture, ModeOneIsAdoptedOnFirstFrameAndStartsTheGameOnTheSecond)
{
    ShellAppHooks app;
    g_started = 0;
    app.startGame = [] { return ++g_started, 0; };
    RegisterAppHooks(app);
    sys.currentMode = -1;
    sys.requestedMode = 1;
    p_update_mode();
    EXPECT_EQ(sys.currentMode, 1);
    EXPECT_EQ(sys.previousMode, -1);
    EXPECT_EQ(g_started, 0);
    p_update_mode();
    EXPECT_EQ(g_started, 1);
    EXPECT_EQ(sys.switchPhase, 0);
    p_update_mode();
    EXPECT_EQ(g_started, 1);

    // A system-dialog mode never reports done: the switch stays in its phase and a
    // new request waits.
    sys.requestedMode = 8;
    p_update_mode();
    p_update_mode();
    sys.requestedMode = 1;
    p_update_mode();
    EXPECT_EQ(sys.currentMode, 8);
    EXPECT_EQ(sys.switchPhase, 1);
}

bool g_loaderDone = false;
int g_appSteps = 0;
TEST_F(SystemFixture, DefaultStartWatchesTheLoaderInSlot10ThenRunsTheAppInSlot31)
{
    ShellAppHooks app;
    g_loaderDone = false;
    g_appSteps = 0;
    app.loaderDone = [] { return g_loaderDone; };
    app.appStep = [] { return ++g_appSteps, 0; };
    RegisterAppHooks(app);
    DefaultStartGame();
    sys.RunFrameCallbacks();
    EXPECT_EQ(sys.slots[FRAME_SLOT_LOADER].flags, FRAME_SLOT_ACTIVE);
    EXPECT_EQ(g_appSteps, 0);
    g_loaderDone = true;
    sys.RunFrameCallbacks(); // slot 31 registered by slot 10 runs in the same pass
    EXPECT_EQ(sys.slots[FRAME_SLOT_LOADER].flags, 0u);
    EXPECT_EQ(g_appSteps, 1);
}

std::vector<uint8_t> Table(std::initializer_list<uint32_t> offsets, size_t total)
{
    std::vector<uint8_t> t(total, 0xAB);
    size_t i = 0;
    for (uint32_t o : offsets) {
        std::memcpy(&t[i], &o, 4);
        i += 4;
    }
    return t;
}

TEST(OffsetTable, ResolvesPartsAndRefusesOffsetsOutsideTheData)
{
    struct Case
    {
        std::vector<uint8_t> table;
        int count;
        std::vector<int> starts; // -1 for an empty part
    };
    std::vector<Case> cases = {
        {Table({12, 12, 20}, 20), 2, {-1, 12}}, {Table({12, 16, 20}, 20), 2, {12, 16}},
        {Table({16, 16, 0, 24}, 24), 1, {-1}}, // a zero offset ends the table
        {Table({12, 16, 99}, 20), -1, {}},     // past the data
        {Table({64, 16, 20}, 20), -1, {}},     // table longer than the data
    };
    for (const Case& c : cases) {
        const uint8_t* parts[8] = {};
        int n = PSystem::ResolveOffsetTable(c.table.data(), c.table.size(), parts, 8);
        ASSERT_EQ(n, c.count);
        for (size_t k = 0; k < c.starts.size(); ++k)
            EXPECT_EQ(parts[k], c.starts[k] < 0 ? nullptr : c.table.data() + c.starts[k]);
    }
}

TEST(OffsetTable, SixtyFourBitFormIsSizedFromTheFirstOffset)
{
    // Six offsets with an empty first part: the walk gives six entries, one more than
    // the second offset would make room for.
    auto t = Table({24, 24, 28, 28, 32, 36}, 40);
    int count = 0;
    uint64_t* e = PSystem::ResolveOffsetTable64(t.data(), t.size(), &count);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(e[0], 0u); // 24 equals the offset after it
    EXPECT_EQ(e[1], reinterpret_cast<uint64_t>(t.data() + 24));
    EXPECT_EQ(e[5], reinterpret_cast<uint64_t>(t.data() + 36));
    delete[] e;

    auto bad = Table({24, 12, 99, 28, 32, 36}, 40);
    count = 0;
    EXPECT_EQ(PSystem::ResolveOffsetTable64(bad.data(), bad.size(), &count), nullptr);
    EXPECT_EQ(PSystem::ResolveOffsetTable64(bad.data(), 3, &count), nullptr);
}

TEST(SystemFiles, LoadFileIntoCopiesWhatFitsAndAnswersTheFileSize)
{
    shelltest::TempProgramDir dir;
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    shelltest::WriteAll(dir.path / "windowsroot" / "DATA" / "X.BIN", bytes);
    SetDataRoot((dir.path / "windowsroot").c_str());
    uint8_t buf[101];
    buf[100] = 0xEE;
    EXPECT_EQ(PSystem::LoadFileInto("/DATA/X.BIN", buf, 100), 300);
    EXPECT_EQ(std::memcmp(buf, bytes.data(), 100), 0);
    EXPECT_EQ(buf[100], 0xEE);

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(PSystem::LoadFile("DATA/MISSING.BIN", &out), 0);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
}

} // namespace
