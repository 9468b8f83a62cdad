// The capture and display services, the sound front, the achievement front and
// the small platform calls.
#include "engine/core/data_file.h"
#include "host/dsound/dsound.h"
#include "platform/p_achievement.h"
#include "platform/p_bgm_state.h"
#include "platform/p_capture.h"
#include "platform/p_sound_front.h"
#include "platform/p_stubs.h"
#include "platform/startup_dialogs.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::core;
using namespace ov::host;

namespace {

// The capture state and the draw device are set through free functions and outlive a test, so both
// are reset on each side of it. The device is detached in TearDown, before the member it points to
// is destroyed.
struct CaptureFixture : ::testing::Test
{
    shelltest::TempProgramDir dir;
    shelltest::RecordingDevice device;
    void SetUp() override
    {
        ResetCapture();
        SetShellDrawDevice(&device);
    }
    void TearDown() override
    {
        SetShellDrawDevice(nullptr);
        ResetCapture();
    }
};

TEST_F(CaptureFixture, TakenAfterTheCountdownWithTheStoredWindowSize)
{
    device.MakeTarget(1920, 1080);
    WriteWindowSize(1280, 720);
    // A count of 2 lets two frame ends pass and captures at the third; a count of 0, as in the
    // tests below, captures at the next frame end.
    p_request_screen_capture(2);
    p_end_frame();
    p_end_frame();
    int w = 0, h = 0;
    EXPECT_EQ(CaptureBuffer(&w, &h), nullptr);
    p_end_frame(); // the third frame end after the request
    const uint8_t* buf = CaptureBuffer(&w, &h);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Row 719 packed at 5,120 bytes, taken from the target's row 719.
    EXPECT_EQ(std::memcmp(buf + 719 * 5120, device.target.data() + 719 * 1920 * 4, 5120), 0);
}

TEST_F(CaptureFixture, ClampedToTheRenderTargetAndFailedLockDropsTheRequest)
{
    WriteWindowSize(1920, 1080);
    p_request_screen_capture(0);
    p_end_frame(); // no target: "D3D Lock error", request dropped
    EXPECT_EQ(CaptureBuffer(nullptr, nullptr), nullptr);
    // A target exists from here on, yet the next frame end captures nothing: a request whose lock
    // failed is not tried again, and a new one is needed.
    device.MakeTarget(800, 450);
    p_end_frame();
    EXPECT_EQ(CaptureBuffer(nullptr, nullptr), nullptr);
    p_request_screen_capture(0);
    p_end_frame();
    int w = 0, h = 0;
    ASSERT_NE(CaptureBuffer(&w, &h), nullptr);
    // The stored 1920x1080 is larger than the target, so the capture takes the target's own
    // 800x450.
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
}

TEST_F(CaptureFixture, ThumbnailsAverageBlocks)
{
    // 1920 / 384 and 1080 / 216 are both 5, so each thumbnail pixel stands for an even 5x5 block.
    device.MakeTarget(1920, 1080);
    WriteWindowSize(1920, 1080);
    p_request_screen_capture(0);
    p_end_frame();
    std::vector<uint8_t> thumb(384 * 216 * 4);
    uint32_t size = 0;
    p_get_screen_capture(thumb.data(), &size, 384, 216);
    EXPECT_EQ(size, 384u * 216 * 4);
    // Pixel (1, 1) averages the 5x5 block at (5, 5).
    for (int c = 0; c < 3; ++c) {
        uint64_t sum = 0;
        for (int y = 5; y < 10; ++y)
            for (int x = 5; x < 10; ++x)
                sum += device.target[(static_cast<size_t>(y) * 1920 + x) * 4 + c];
        // The average is rounded down by integer division. Pixel (1, 1) lies at index 384 + 1,
        // since the thumbnail's rows are 384 pixels long.
        EXPECT_EQ(thumb[(384 + 1) * 4 + c], sum / 25);
    }
    // Byte 3 is not averaged but set to 255, unlike in the full-size copy below.
    EXPECT_EQ(thumb[(384 + 1) * 4 + 3], 255);

    // A request the size of the capture copies it unchanged, byte 3 included.
    std::vector<uint8_t> whole(1920 * 1080 * 4);
    p_get_screen_capture(whole.data(), &size, 1920, 1080);
    EXPECT_EQ(whole, device.target);
}

TEST_F(CaptureFixture, UnevenWindowGivesWiderAndHigherBlocksFirst)
{
    // The remainder goes to the first blocks. 1366 = 384 * 3 + 214, so 214 columns are 4 wide and
    // the other 170 are 3 wide: 856 + 510 = 1366. 768 = 216 * 3 + 120, so 120 rows are 4 high and
    // 96 are 3 high.
    device.MakeTarget(1366, 768);
    WriteWindowSize(1366, 768);
    p_request_screen_capture(0);
    p_end_frame();
    std::vector<uint8_t> thumb(384 * 216 * 4);
    // The size pointer may be null when the caller does not need it.
    p_get_screen_capture(thumb.data(), nullptr, 384, 216);
    // Column 214 is the first 3-wide block; it starts at 214 * 4 = 856. Row 120 is
    // the first 3-high block; it starts at 120 * 4 = 480.
    uint64_t sum = 0;
    for (int y = 480; y < 483; ++y)
        for (int x = 856; x < 859; ++x)
            sum += device.target[(static_cast<size_t>(y) * 1366 + x) * 4];
    EXPECT_EQ(thumb[(120 * 384 + 214) * 4], sum / 9);
}

// The log is static because the test hands over a factory and holds no pointer to the manager made
// by it. It therefore outlives the manager and has to be cleared by hand.
class RecordingSound : public ShellSoundManager
{
public:
    static inline std::vector<std::string> log;
    void PlayEffect(int ch, int effect, int, int volume, int pan) override
    {
        log.push_back("effect " + std::to_string(ch) + " " + std::to_string(effect) + " " +
                      std::to_string(volume) + " " + std::to_string(pan));
    }
    int PlayMusic(const char* name, int loop, int volume) override
    {
        log.push_back(std::string("music ") + name + " " + std::to_string(loop) + " " +
                      std::to_string(volume));
        return 0;
    }
    int StopMusic() override
    {
        log.push_back("stop music");
        return 0;
    }
};

TEST(SoundFront, VolumesMusicAndEffectsReachTheManager)
{
    RegisterSoundManagerFactory([]() -> ShellSoundManager* { return new RecordingSound; });
    p_sound_init();
    // Cleared after p_sound_init, so that only the calls below count in the compare.
    RecordingSound::log.clear();
    struct Step
    {
        int step, volume;
    };
    // The three pairs fit 127 * step / 19 rounded down: step 10 gives 66.8, hence 66.
    for (Step s : {Step{19, 127}, Step{10, 66}, Step{0, 0}})
        EXPECT_EQ(SoundVolumeFromStep(s.step), s.volume);
    p_se_set_volume(10);
    p_se_play(4, 0);
    p_bgm_play(0, -1);
    p_bgm_play(0, 7);
    p_ui_sound_cue(1, 1);
    p_ui_sound_cue(3, 0);
    // The effect volume of step 10 arrives as 66, while the music stays at 127. Track -1 starts no
    // music; track 7 becomes BGM007. The two cues together add one effect, number 5.
    EXPECT_EQ(RecordingSound::log,
              (std::vector<std::string>{"effect 0 4 66 64", "stop music", "stop music",
                                        "music /BGM/BGM007.at9 1 127", "effect 0 5 66 64"}));
    p_sound_shutdown();
    ResetShellHooks();
}

TEST(SoundFront, MusicStateFollowsTheLinkedManagersStream)
{
    ResetShellHooks();
    DsSetOutput(DsOutput::Null);
    SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
    RegisterDefaultSoundLink();
    // Made directly from the factory, so the test owns the manager and can destroy it while its
    // music is playing.
    std::unique_ptr<ShellSoundManager> sound(SoundManagerFactory()());
    EXPECT_EQ(1, p_bgm_is_stopped());
    sound->PlayMusic("/BGM/BGM001.at9", 1, 127);
    EXPECT_EQ(1, p_bgm_is_playing());
    EXPECT_EQ(0, p_bgm_is_stopped());
    sound->StopMusic();
    EXPECT_EQ(1, p_bgm_is_stopped());
    sound->PlayMusic("/BGM/BGM001.at9", 1, 127);
    sound.reset(); // without the manager nothing plays
    EXPECT_EQ(1, p_bgm_is_stopped());
    ResetShellHooks();
}

TEST(SoundFront, EffectSetSlotsTakeOneSetEach)
{
    // Offsets: table of 5 (20 bytes), parameters at 20, effects at 24 and 28, end 32.
    std::vector<uint8_t> set(32, 0);
    uint32_t offs[5] = {20, 20, 24, 28, 32};
    std::memcpy(set.data(), offs, sizeof offs);
    uint16_t params[2] = {11, 22};
    std::memcpy(set.data() + 20, params, sizeof params);
    EXPECT_EQ(p_se_set_load(2, 2, set.data(), static_cast<long>(set.size()), 0), 0);
    EXPECT_EQ(p_se_set_effect_count(2), 2);
    // Slot 2 is still taken, so the second load is refused and leaves the first set and its count
    // of 2 in place.
    EXPECT_EQ(p_se_set_load(2, 2, set.data(), static_cast<long>(set.size()), 0), -1);
    EXPECT_EQ(p_se_set_effect_count(2), 2);
    EXPECT_EQ(p_se_set_load(8, 2, set.data(), static_cast<long>(set.size()), 0), -1);
    std::vector<uint8_t> bad = set;
    uint32_t far = 4000;
    // Byte 8 holds the third offset, the start of the first effect. At 4000 it points far beyond
    // the 32 bytes of the set, and the load must refuse it.
    std::memcpy(bad.data() + 8, &far, 4);
    EXPECT_EQ(p_se_set_load(3, 3, bad.data(), static_cast<long>(bad.size()), 0), -1);
    p_se_set_free(2);
    // A request to a freed slot is refused with -1.
    EXPECT_EQ(p_se_set_request(2, 2, nullptr), -1);
}

TEST(Achievements, EveryReportQueuesUntilTheQueueIsFull)
{
    ResetAchievements();
    CreateAchievementControl();
    // The queue holds 24 reports: 0 to 23 fill entries 0 to 23, and the last one is dropped.
    for (int i = 0; i < 25; ++i)
        p_achievement_unlock(i % ACHIEVEMENT_COUNT, 1);
    EXPECT_EQ(AchievementQueueEntry(0), 0);
    EXPECT_EQ(AchievementQueueEntry(23), 23); // the 25th report found no room
    // Queueing a report does not by itself mark the achievement as unlocked.
    EXPECT_FALSE(p_achievement_is_unlocked(3));
    EXPECT_EQ(AchievementNoticeState(), 3);
    EXPECT_TRUE(p_achievement_notice_reset());
    EXPECT_EQ(AchievementNoticeState(), 1);
    DeleteAchievementControl();
    EXPECT_EQ(GetAchievementControl(), nullptr);
}

TEST(SmallCalls, CounterPathsLabelsAndTextEntries)
{
    // The counter starts at 0 in the process; another range wraps it to its low end.
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i)
        seen.push_back(NextCounterInRange(1, 3));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    // The counter was left at 3, outside 10 to 12, so the answer is the low end and not 4.
    EXPECT_EQ(NextCounterInRange(10, 12), 10);
    EXPECT_EQ(NextCounterInRange(10, 12), 11);

    // Filled with x and no early terminator, so the compare below shows that the call writes the
    // terminator too.
    char path[8] = "xxxxxxx";
    EXPECT_EQ(p_get_base_path(nullptr, path, sizeof path), 0);
    EXPECT_STREQ(path, "\\");

    TextLabel label;
    label.Init();
    label.SetText(0, 0, "abc", 0, 5);
    EXPECT_EQ(label.flags, 1u | 8u);
    label.SetText(0, 0, "abc", -1, 0);
    // The flags are replaced, not added to: nothing of the earlier 1 and 8 remains.
    EXPECT_EQ(label.flags, 4u);
    EXPECT_EQ(label.image, nullptr);

    TextEntry table[2] = {{1, 0, "a", nullptr}, {2, 0, "b", nullptr}};
    // Both lookups answer nullptr here, so the result does not tell a listed entry from a missing
    // one.
    EXPECT_EQ(p_text_set(table, 2, 2, "x"), nullptr);
    EXPECT_EQ(p_text_set(table, 2, 3, "x"), nullptr); // not in the table: not searched past it

    ResetObjectRecord(5);
    EXPECT_EQ(GetObjectRecord(5)->visible, 1);
    EXPECT_EQ(GetObjectRecord(5)->scale[2], 1.0f);
    // The two calls are not interchangeable: ResetObjectRecord leaves the record visible,
    // InitObjectRecord leaves it hidden.
    InitObjectRecord(5);
    EXPECT_EQ(GetObjectRecord(5)->visible, 0);

    EXPECT_EQ(p_offscreen_create(1920, 1080), nullptr);
}

} // namespace
