// The sound manager on the null output: the effect bank, channels, the
// duplicate limits, music and voice names, and silent running.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/sound/bgm_control.h"
#include "engine/sound/sound_manager.h"
#include "sound_test_util.h"

using namespace ov::sound;
using namespace ov::core;
using namespace ov::host;

namespace {

class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The output is chosen before the manager is constructed, since the device already exists
        // once the constructor returns.
        DsSetOutput(DsOutput::Null);
        SetDataRoot(DemoRoot().c_str());
        manager = std::make_unique<CSoundManager>();
        ASSERT_NE(CSoundManager::GetDevice(), nullptr);
        manager->LoadEffectBank("/SOUND/SESET.bnk");
    }
    void TearDown() override { manager.reset(); }

    // On the null output time moves only when frames are rendered, so a test steps the clock by
    // hand. The frames are stereo, hence two samples each, and the mix is thrown away.
    void Advance(size_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        CSoundManager::GetDevice()->RenderFrames(out.data(), frames);
    }

    std::unique_ptr<CSoundManager> manager;
};

} // namespace

TEST_F(SoundManagerTest, EffectBankFillsSlotsOneToFortySeven)
{
    EXPECT_EQ(manager->GetSlotBuffer(0), nullptr);
    for (int n = 1; n <= 47; ++n) {
        const SoundSlot* slot = CSoundManager::GetSlot(n);
        ASSERT_TRUE(slot->loaded) << n;
        EXPECT_GT(slot->length, 0u);
        EXPECT_EQ(slot->frequency, n % 2 ? 44100u : 22050u);
    }
    EXPECT_EQ(manager->GetSlotBuffer(48), nullptr);
    EXPECT_EQ(manager->GetSlotBuffer(15000), nullptr);
}

TEST_F(SoundManagerTest, BusyChannelIsCutOffAndRewound)
{
    manager->Play(0, 1, 0, 127, 64);
    EXPECT_TRUE(manager->IsChannelPlaying(0));
    Advance(100);
    // The same channel is given another slot while slot 1 still sounds, 100 frames in, so slot 1
    // must stop and go back to its start.
    manager->Play(0, 3, 0, 127, 64);
    // Position starts at 1 so that the expected 0 can only come from the buffer.
    DWORD status = 0, position = 1;
    manager->GetSlotBuffer(1)->GetStatus(&status);
    manager->GetSlotBuffer(1)->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(position, 0u);
    EXPECT_TRUE(manager->IsChannelPlaying(0));
    manager->GetSlotBuffer(3)->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
}

TEST_F(SoundManagerTest, DuplicatesStopAtThirtyTwoAndFinishedCopiesAreReused)
{
    // The slot's own buffer and 32 duplicates play; a 34th copy is dropped.
    for (int channel = 0; channel < 34; ++channel)
        manager->Play(channel, 1, 0, 127, 64);
    // Channel 0 takes the slot's own buffer and channels 1 to 32 one duplicate each, so channel 33
    // finds none left.
    EXPECT_EQ(CSoundManager::GetSlot(1)->duplicates, 32);
    EXPECT_TRUE(manager->IsChannelPlaying(32));
    EXPECT_FALSE(manager->IsChannelPlaying(33));

    Advance(44100); // every copy has ended
    EXPECT_FALSE(manager->IsChannelPlaying(0));
    manager->Play(100, 1, 0, 127, 64);
    manager->Play(101, 1, 0, 127, 64);
    EXPECT_TRUE(manager->IsChannelPlaying(100));
    EXPECT_TRUE(manager->IsChannelPlaying(101));
    // Both new plays took finished copies, so the count has not grown.
    EXPECT_EQ(CSoundManager::GetSlot(1)->duplicates, 32);
}

TEST_F(SoundManagerTest, OutOfRangeRequestsDoNothing)
{
    // Each row is channel, slot and the third argument of Play, with one of them out of range: 127
    // is already too high for a channel, 48 for a slot and 128 for the third argument.
    const int bad[][3] = {{-1, 1, 0},    {127, 1, 0}, {0, 0, 0}, {0, 48, 0},
                          {0, 15000, 0}, {0, 1, 128}, {0, 1, -1}};
    for (const auto& b : bad) {
        manager->Play(b[0], b[1], b[2], 127, 64);
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c)
            ASSERT_FALSE(manager->IsChannelPlaying(c)) << b[0] << " " << b[1] << " " << b[2];
    }
    manager->StopChannel(-1);
    manager->StopChannel(500);
}

TEST_F(SoundManagerTest, ChannelControlsReachThePlayingBuffer)
{
    manager->Play(5, 1, 0, 127, 64);
    manager->SetChannelVolume(5, 64);
    manager->SetChannelPan(5, 0);
    manager->SetChannelPitch(5, 0);
    IDirectSoundBuffer8* b = manager->GetSlotBuffer(1);
    LONG volume = 0, pan = 0;
    DWORD frequency = 0;
    b->GetVolume(&volume);
    b->GetPan(&pan);
    b->GetFrequency(&frequency);
    // Level 64 gives -595, pan level 0 gives -10000 and pitch 0 halves the 44,100 Hz of slot 1 to
    // 22,050. The channel plays on the slot's own buffer because nothing else uses it.
    EXPECT_EQ(volume, -595);
    EXPECT_EQ(pan, -10000);
    EXPECT_EQ(frequency, 22050u);
}

TEST_F(SoundManagerTest, MusicAndVoiceNamesAreRenamedAndKeptInsideTheRoot)
{
    CBGMControl* music = manager->GetMusicControl();
    // Before any music stream the volume cannot be set.
    EXPECT_FALSE(manager->SetMusicVolume(100));
    // The demo data holds this track as BGM001.OGG, so starting it proves that the .at9 ending is
    // replaced.
    manager->PlayMusic("/BGM/BGM001.at9", 4, 0, 127, 0);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_NE(music->GetStream(), nullptr);
    EXPECT_TRUE(manager->SetMusicVolume(100));
    EXPECT_TRUE(manager->StopMusic());
    EXPECT_FALSE(music->IsPlaying());

    manager->PlayMusic("/BGM/BGM099.at9", 4, 0, 127, 0); // missing
    EXPECT_FALSE(music->IsPlaying());
    // A name that climbs above the root with two dots must leave the music stopped.
    manager->PlayMusic("/../BGM/BGM001.at9", 4, 0, 127, 0);
    EXPECT_FALSE(music->IsPlaying());

    manager->PlayVoice("\\voice\\voice001.wav", 127);
    EXPECT_TRUE(manager->GetVoiceControl()->IsPlaying());
    EXPECT_TRUE(manager->StopVoice());
}

TEST_F(SoundManagerTest, MusicThatCannotStartIsNotPlaying)
{
    // A readable file that is no Ogg Vorbis: Play keeps answering true, but
    // the controller is left not playing.
    const std::string dir =
        std::filesystem::temp_directory_path() / ("ostrevan_bgm_" + std::to_string(getpid()));
    // The process id in the name keeps test runs side by side out of each other's files.
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/BROKEN.OGG") << "not an ogg file";
    CBGMControl* music = manager->GetMusicControl();
    EXPECT_TRUE(music->Play(dir + "/BROKEN.OGG", 127, false));
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetStream(), nullptr);
    EXPECT_FALSE(music->Play(dir + "/MISSING.OGG", 127, false));
    std::filesystem::remove_all(dir);
}

TEST(SoundManagerSilent, NoDeviceMeansEveryCallReturns)
{
    // No SDL audio driver can open: the game runs silent.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // Other tests may have chosen the null output; with SDL selected, the missing driver leaves
    // the manager without a device.
    DsSetOutput(DsOutput::Sdl);
    SetDataRoot(DemoRoot().c_str());
    {
        CSoundManager manager;
        EXPECT_TRUE(manager.IsReady());
        EXPECT_EQ(CSoundManager::GetDevice(), nullptr);
        manager.LoadEffectBank("");
        EXPECT_EQ(manager.GetSlotBuffer(1), nullptr);
        manager.Play(0, 1, 0, 127, 64);
        EXPECT_FALSE(manager.IsChannelPlaying(0));
        EXPECT_EQ(manager.PlayMusic("/BGM/BGM001.at9", 4, 0, 127, 0), 0);
        EXPECT_FALSE(manager.StopMusic());
    }
    // Restored only after the inner scope has destroyed the manager; later tests in this process
    // then find a driver that opens.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
