// A game save killed at random instants: a child process saves a game of the
// size of a full campaign save again and again, and is killed. Every time the
// slot then loads, whole, and its description belongs to its body. A program of
// its own under the label save-kill, which the release stage alone runs.
#include "platform/frame_hooks.h"
#include "platform/p_savedata.h"
#include "platform/winmain.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

using namespace ov::platform;

namespace {

constexpr size_t kBodySize = 4386580; // a campaign save's system record
constexpr size_t kDescSize = 393560;
constexpr int kKills = 50;

int FinishRequest()
{
    for (int i = 0; i < 200000; ++i) {
        int r = p_savedata_update();
        if (r != 0)
            return r;
        usleep(100);
    }
    return -1;
}

// One save of generation g: every byte of the body and the description is g.
int SaveGeneration(int slot, uint8_t g)
{
    p_savedata_set_slot(slot);
    void* m = ShellAlloc(kBodySize, 16);
    std::memset(m, g, kBodySize);
    p_savedata_set_main_data(m, static_cast<long>(kBodySize));
    void* d = ShellAlloc(kDescSize, 16);
    std::memset(d, g, kDescSize);
    p_savedata_set_data(d, static_cast<long>(kDescSize));
    if (!p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_GAME))
        return -1;
    int r = FinishRequest();
    p_savedata_end();
    return r;
}

// Loads the game of the slot through the service as the load screen does
// (which first finishes or drops a save cut short), then reads the description
// file beside it. Answers the generation of each, -1 when not whole.
void LoadSlot(int slot, const std::filesystem::path& descPath, int& descGen, int& bodyGen)
{
    descGen = bodyGen = -1;
    p_savedata_set_slot(slot);
    if (p_savedata_init_load(SAVE_MODE_LOAD, SAVE_KIND_GAME) && FinishRequest() == SAVE_RESULT_DONE) {
        const auto* body = static_cast<const uint8_t*>(p_savedata_get_main_data());
        if (body && std::all_of(body, body + kBodySize, [&](uint8_t b) { return b == body[0]; }))
            bodyGen = body[0];
    }
    p_savedata_end();
    const std::vector<uint8_t> desc = shelltest::ReadAll(descPath);
    if (desc.size() == kDescSize && std::all_of(desc.begin(), desc.end(), [&](uint8_t b) { return b == desc[0]; }))
        descGen = desc[0];
}

// The program folder in memory when the machine has one: the kills test the
// order of the writes and renames, not the disk, and 50 rounds stay quick.
struct MemoryProgramDir
{
    std::filesystem::path path;
    MemoryProgramDir()
    {
        std::string templ = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/ostrevan-kill-XXXXXX"
                                                                       : "/tmp/ostrevan-kill-XXXXXX";
        path = mkdtemp(templ.data());
        ShellSetProgramDir(path.string());
        ShellCreateSaveFolder();
    }
    ~MemoryProgramDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path Save(const std::string& name) const { return path / "SAVEDATA" / name; }
};

TEST(SaveKill, AKilledGameSaveLeavesADescriptionThatBelongsToItsBody)
{
    MemoryProgramDir dir;
    ResetShellHooks();
    const int slot = 0;
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(SaveGeneration(slot, 1), SAVE_RESULT_DONE);
    const auto oneSave = std::chrono::steady_clock::now() - t0;
    const long spanUs =
        std::max<long>(2000, 2 * std::chrono::duration_cast<std::chrono::microseconds>(oneSave).count());

    std::mt19937 random(20261215);
    int generation = 1, changed = 0;
    for (int k = 0; k < kKills; ++k) {
        const uint8_t first = static_cast<uint8_t>(generation % 250 + 1);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves new generations until killed.
            for (uint8_t g = first;; g = static_cast<uint8_t>(g % 250 + 1))
                SaveGeneration(slot, g);
        }
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, spanUs)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        generation += 3;

        int descGen = -1, bodyGen = -1;
        LoadSlot(slot, dir.Save("GAMEDATA00.SAV.info"), descGen, bodyGen);
        ASSERT_NE(bodyGen, -1) << "kill " << k << ": the game does not load whole";
        ASSERT_EQ(descGen, bodyGen) << "kill " << k << ": the description is of another save";
        changed += bodyGen != 1;
        for (const char* left : {"GAMEDATA00.SAV.tmp", "GAMEDATA00.SAV.info.tmp", "GAMEDATA00.SAV.commit"})
            EXPECT_FALSE(std::filesystem::exists(dir.Save(left))) << "kill " << k << ": " << left;
    }
    // The kills fell at various instants: some after a new save was in place.
    EXPECT_GT(changed, 0);
    ResetShellHooks();
}

} // namespace
