// The save-data service: system and game saves, loads, failures, and a save cut
// short by the death of the process.
#include "platform/p_savedata.h"

#include "platform/frame_hooks.h"
#include "platform/winmain.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using namespace ov::platform;
using namespace ov::system;

namespace {

// Polls a request to its end as the save screens do; answers the final value and
// how many polls answered 0.
int Finish(int* zeros = nullptr)
{
    int n = 0;
    // Gives up after 100000 polls with a 100 microsecond sleep after each, at least ten seconds,
    // so a request that never ends comes back as -1 instead of hanging the run.
    for (int i = 0; i < 100000; ++i) {
        int r = p_savedata_update();
        if (r != 0) {
            // Written when the request ends; after a timeout the caller's variable keeps its old
            // value.
            if (zeros)
                *zeros = n;
            return r;
        }
        ++n;
        usleep(100);
    }
    return -1;
}

// The seed shifts each byte, so blocks filled from two different seeds differ at every index: byte
// 1 of the system block is 4 for seed 1 (1 + 3) and 203 for seed 200.
void FillSystemBlocks(uint8_t seed)
{
    for (int i = 0; i < SYSTEM_SAVE_DATA_SIZE; ++i)
        ShellSystemSaveData()[i] = static_cast<uint8_t>(seed + i * 3);
    for (int i = 0; i < GAME_OPTIONS_SIZE; ++i)
        ShellGameOptions()[i] = static_cast<uint8_t>(seed ^ i);
}

// gtest builds a new fixture for each test, so each gets its own fresh save folder. TearDown runs
// before dir is destroyed, so the request is ended before its folder goes.
struct SaveFixture : ::testing::Test
{
    shelltest::TempProgramDir dir;
    void SetUp() override { ResetShellHooks(); }
    void TearDown() override
    {
        // Some tests return with a request still open, or leave early on a failed ASSERT; ending
        // it here keeps that state out of the next test.
        p_savedata_end();
        SetSaveWriteHook(nullptr);
    }
    // Starts the save and returns without waiting for it; the caller polls it with Finish. The
    // bytes are copied into ShellAlloc blocks, so the vectors may be temporaries. A failed ASSERT
    // leaves this helper, not the calling test.
    void SaveGame(int slot, const std::vector<uint8_t>& main, const std::vector<uint8_t>& desc)
    {
        p_savedata_set_slot(slot);
        void* m = ShellAlloc(main.size(), 16);
        std::memcpy(m, main.data(), main.size());
        p_savedata_set_main_data(m, static_cast<long>(main.size()));
        void* d = ShellAlloc(desc.size(), 16);
        std::memcpy(d, desc.data(), desc.size());
        p_savedata_set_data(d, static_cast<long>(desc.size()));
        ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_GAME));
    }
};

TEST_F(SaveFixture, SystemSaveWritesTheTwoBlocksAndReloadsEqual)
{
    FillSystemBlocks(7);
    std::vector<uint8_t> before(ShellSystemSaveData(), ShellSystemSaveData() + SYSTEM_SAVE_DATA_SIZE);
    std::vector<uint8_t> options(ShellGameOptions(), ShellGameOptions() + GAME_OPTIONS_SIZE);
    ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM));
    EXPECT_EQ(Finish(), SAVE_RESULT_DONE);
    p_savedata_end();
    auto file = shelltest::ReadAll(dir.Save("SYSTEM.SAV"));
    ASSERT_EQ(file.size(), 9312u);
    // The system block comes first in the file; the options are checked by the reload below.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), file.begin()));
    EXPECT_FALSE(std::filesystem::exists(dir.Save("SYSTEM.SAV.tmp")));

    // Other contents go in before the load, otherwise the compares below would pass even if it
    // copied nothing.
    FillSystemBlocks(99);
    ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_STARTUP_LOAD, SAVE_KIND_SYSTEM));
    EXPECT_EQ(Finish(), SAVE_RESULT_DONE);
    p_savedata_end();
    EXPECT_EQ(std::memcmp(ShellSystemSaveData(), before.data(), before.size()), 0);
    EXPECT_EQ(std::memcmp(ShellGameOptions(), options.data(), options.size()), 0);
}

TEST_F(SaveFixture, SystemLoadRefusesAFileOfTheWrongLengthWithItsOwnAnswer)
{
    FillSystemBlocks(1);
    for (int mode : {SAVE_MODE_LOAD, SAVE_MODE_STARTUP_LOAD}) {
        // 9000 bytes instead of 9312. Had they been copied in, byte 1 would read 0xFF and not the
        // 4 that seed 1 put there.
        shelltest::WriteAll(dir.Save("SYSTEM.SAV"), std::vector<uint8_t>(9000, 0xFF));
        ASSERT_TRUE(p_savedata_init_load(mode, SAVE_KIND_SYSTEM));
        EXPECT_EQ(Finish(), SAVE_RESULT_CORRUPT) << "mode " << mode;
        EXPECT_EQ(p_savedata_update(), SAVE_RESULT_CORRUPT) << "the answer stays until the end";
        p_savedata_end();
        EXPECT_EQ(ShellSystemSaveData()[1], static_cast<uint8_t>(1 + 3)); // untouched

        // No SYSTEM.SAV at all is a first start: the request finishes as done.
        std::filesystem::remove(dir.Save("SYSTEM.SAV"));
        ASSERT_TRUE(p_savedata_init_load(mode, SAVE_KIND_SYSTEM));
        EXPECT_EQ(Finish(), SAVE_RESULT_DONE) << "mode " << mode;
        p_savedata_end();
        EXPECT_EQ(ShellSystemSaveData()[1], static_cast<uint8_t>(1 + 3));
    }
}

TEST_F(SaveFixture, GameSaveToSlotThreeWritesBothFilesAndRecordsTheDescription)
{
    std::vector<uint8_t> main(5000), desc(SLOT_DESCRIPTION_SIZE);
    for (size_t i = 0; i < main.size(); ++i)
        main[i] = static_cast<uint8_t>(i * 13);
    desc[0] = 0x42;
    // Two different marks tell the two sources apart: the .info file takes the buffer given to
    // p_savedata_set_data (0x42), the slot's record in memory takes the current description
    // (0x5A).
    ShellCurrentDescription()[0] = 0x5A;
    SaveGame(3, main, desc);
    int zeros = 0;
    EXPECT_EQ(Finish(&zeros), SAVE_RESULT_DONE);
    // The save is spread over several polls, so a caller must keep polling and not expect an
    // answer from the first.
    EXPECT_GE(zeros, 3);
    EXPECT_EQ(shelltest::ReadAll(dir.Save("GAMEDATA03.SAV")), main);
    EXPECT_EQ(shelltest::ReadAll(dir.Save("GAMEDATA03.SAV.info")), desc);
    EXPECT_EQ(ShellSlotDescription(3)[0], 0x5A);
    p_savedata_end();

    // Loaded back into the service's own buffer.
    p_savedata_set_slot(3);
    ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_LOAD, SAVE_KIND_GAME));
    EXPECT_EQ(Finish(), SAVE_RESULT_DONE);
    // The size answered is that of the whole buffer, not the 5000 bytes of the file, so the
    // compare below is limited to main.size().
    EXPECT_EQ(p_savedata_get_main_size(), SAVE_MAIN_BUFFER_SIZE);
    EXPECT_EQ(std::memcmp(p_savedata_get_main_data(), main.data(), main.size()), 0);
}

std::vector<std::string> g_renamed; // final names, in rename order
// The hook lambda captures nothing and leaves its findings in globals. This one is set as the body
// is about to be renamed, and is true if both temporary files exist at that moment.
bool g_infoWrittenBeforeBody = false;

TEST_F(SaveFixture, GameSaveWritesBothFilesFirstAndPutsTheDescriptionInPlaceLast)
{
    g_renamed.clear();
    SetSaveWriteHook([](const char* temp, const char* final) {
        const std::string name = std::filesystem::path(final).filename().string();
        if (name == "GAMEDATA05.SAV")
            g_infoWrittenBeforeBody =
                std::filesystem::exists(temp) && std::filesystem::exists(std::string(final) + ".info.tmp");
        g_renamed.push_back(name);
    });
    SaveGame(5, std::vector<uint8_t>(300, 1), std::vector<uint8_t>(SLOT_DESCRIPTION_SIZE, 2));
    EXPECT_EQ(Finish(), SAVE_RESULT_DONE);
    EXPECT_EQ(g_renamed, (std::vector<std::string>{"GAMEDATA05.SAV", "GAMEDATA05.SAV.info"}));
    EXPECT_TRUE(g_infoWrittenBeforeBody);
    p_savedata_end();
    SetSaveWriteHook(nullptr);

    // A description that cannot be written replaces neither file.
    auto body = shelltest::ReadAll(dir.Save("GAMEDATA05.SAV"));
    // A folder under the temporary name makes the description's write fail, for root as well. The
    // 300-byte body and the description of 2s must then survive, and the new body's temporary file
    // must be gone.
    std::filesystem::create_directories(dir.Save("GAMEDATA05.SAV.info.tmp"));
    SaveGame(5, std::vector<uint8_t>(400, 3), std::vector<uint8_t>(SLOT_DESCRIPTION_SIZE, 4));
    EXPECT_EQ(Finish(), SAVE_RESULT_WRITE_FAILED);
    EXPECT_EQ(shelltest::ReadAll(dir.Save("GAMEDATA05.SAV")), body);
    EXPECT_EQ(shelltest::ReadAll(dir.Save("GAMEDATA05.SAV.info")),
              std::vector<uint8_t>(SLOT_DESCRIPTION_SIZE, 2));
    EXPECT_FALSE(std::filesystem::exists(dir.Save("GAMEDATA05.SAV.tmp")));
}

TEST_F(SaveFixture, ASaveFolderThatCannotBeMadeIsReported)
{
    // The fixture has already made SAVEDATA, so it has to go before a file can take its name.
    std::filesystem::remove_all(dir.path / "SAVEDATA");
    shelltest::WriteAll(dir.path / "SAVEDATA", {1, 2, 3}); // a file where the folder belongs
    EXPECT_FALSE(ShellCreateSaveFolder());
    std::filesystem::remove(dir.path / "SAVEDATA");
    EXPECT_TRUE(ShellCreateSaveFolder());
    EXPECT_TRUE(ShellCreateSaveFolder()) << "an existing folder is fine";
}

TEST_F(SaveFixture, DescriptionOfAnEmptySlotAnswersMissingAndClearsEightBytes)
{
    // Sixteen marked bytes frame the edge of the clearing: index 7 is the last byte cleared, index
    // 8 the first one kept.
    std::memset(ShellCurrentDescription(), 0x77, 16);
    p_savedata_set_slot(9);
    p_savedata_set_data(ShellAlloc(SLOT_DESCRIPTION_SIZE, 16), SLOT_DESCRIPTION_SIZE);
    ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_LOAD, SAVE_KIND_DESCRIPTION));
    EXPECT_EQ(Finish(), SAVE_RESULT_MISSING);
    EXPECT_EQ(ShellCurrentDescription()[7], 0);
    EXPECT_EQ(ShellCurrentDescription()[8], 0x77);
}

TEST_F(SaveFixture, RequestsThatGoNowhere)
{
    // A save of a description never leaves its first state.
    ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_DESCRIPTION));
    // Polled by hand, since Finish would go through all its 100000 polls before giving up.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(p_savedata_update(), 0);
        usleep(100);
    }
    EXPECT_EQ(p_savedata_request_state(), 1);
    p_savedata_end();
    // A load of an unknown kind is refused with a log line.
    EXPECT_FALSE(p_savedata_init_load(SAVE_MODE_LOAD, 9));
    EXPECT_EQ(p_savedata_request_state(), 0);
}

TEST_F(SaveFixture, UnwritableSaveReportsFailureAndKeepsTheLoopFree)
{
    if (geteuid() == 0) {
        // Root writes anywhere: make the file name a folder instead.
        std::filesystem::create_directories(dir.Save("SYSTEM.SAV"));
    } else {
        // Save("") names the folder itself. Mode 0500 lets it be listed and entered, but no file
        // can be created or renamed in it.
        chmod(dir.Save("").c_str(), 0500);
    }
    ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM));
    EXPECT_EQ(Finish(), SAVE_RESULT_WRITE_FAILED);
    EXPECT_FALSE(p_is_keep_running());
    // Write permission comes back for the next save and for the fixture, which could not remove
    // the folder's contents without it.
    chmod(dir.Save("").c_str(), 0755);

    // A file cannot be renamed over a folder, so the description cannot reach its final name.
    std::filesystem::create_directories(dir.Save("GAMEDATA04.SAV.info"));
    SaveGame(4, std::vector<uint8_t>(10, 1), std::vector<uint8_t>(10, 2));
    EXPECT_EQ(Finish(), SAVE_RESULT_WRITE_FAILED);
    EXPECT_EQ(p_savedata_update(), SAVE_RESULT_WRITE_FAILED);
}

TEST_F(SaveFixture, DeathBetweenWriteAndRenameLeavesThePreviousSaveIntact)
{
    FillSystemBlocks(5);
    ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM));
    ASSERT_EQ(Finish(), SAVE_RESULT_DONE);
    p_savedata_end();
    auto previous = shelltest::ReadAll(dir.Save("SYSTEM.SAV"));

    // The first request is ended before the fork, because only the calling thread lives on in the
    // child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies after the new data is on disk and before it is renamed.
        SetSaveWriteHook([](const char*, const char*) { _exit(42); });
        FillSystemBlocks(200);
        p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM);
        Finish();
        // Reached only if the hook never ran; the check for 42 then fails. _exit skips
        // destructors, so the child does not delete the temporary folder it shares with the
        // parent.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_EQ(shelltest::ReadAll(dir.Save("SYSTEM.SAV")), previous);
    EXPECT_EQ(shelltest::ReadAll(dir.Save("SYSTEM.SAV.tmp")).size(), 9312u); // the cut-short copy

    // The next save goes through and replaces the leftover.
    ASSERT_TRUE(p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM));
    EXPECT_EQ(Finish(), SAVE_RESULT_DONE);
    EXPECT_FALSE(std::filesystem::exists(dir.Save("SYSTEM.SAV.tmp")));
}

} // namespace
