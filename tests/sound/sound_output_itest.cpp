// End to end through SDL's disk audio driver in callback mode: an effect and
// the start of the music stream are mixed by the device and written to a
// file, which must hold exactly the sum of the two decoded sounds.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/sound/bgm_control.h"
#include "engine/sound/ogg_decoder.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/sound_stream.h"
#include "sound_test_util.h"

using namespace ov::sound;
using namespace ov::core;
using namespace ov::host;

namespace {

std::vector<int16_t> DecodeDemo(const std::string& name)
{
    std::vector<uint8_t> pcm;
    int channels = 0;
    long rate = 0;
    EXPECT_TRUE(DecodeOggFile(DemoRoot() + "/" + name, &pcm, &channels, &rate));
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
}

// Drops the leading silent frames (the output ran before the sounds began).
std::vector<int16_t> AfterSilence(const std::vector<int16_t>& s)
{
    size_t frame = 0;
    while (frame * 2 + 1 < s.size() && s[frame * 2] == 0 && s[frame * 2 + 1] == 0)
        ++frame;
    return std::vector<int16_t>(s.begin() + static_cast<long>(frame * 2), s.end());
}

} // namespace

TEST(SoundOutput, EffectAndMusicReachTheDiskDriverByteExact)
{
    const std::string dir =
        std::filesystem::temp_directory_path() / ("ostrevan_disk_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    DsSetOutput(DsOutput::Sdl);
    SetDataRoot(DemoRoot().c_str());

    // One second of the mix is compared: well inside the nine blocks the
    // music stream queues before its ring starts playing.
    constexpr size_t FRAMES = 44100;
    {
        auto manager = std::make_unique<CSoundManager>();
        IDirectSound8* device = CSoundManager::GetDevice();
        ASSERT_NE(device, nullptr);
        // Hold the output while both sounds are started, so they begin on
        // the same output frame.
        device->SetOutputPaused(true);
        manager->LoadEffectBank("/SOUND/SESET.bnk");
        manager->PlayMusic("/BGM/BGM001.at9", 4, 0, 127, 0);
        StreamContext* stream = manager->GetMusicControl()->GetStream();
        ASSERT_NE(stream, nullptr);
        DWORD status = 0;
        for (int i = 0; i < 2000 && !(status & DSBSTATUS_PLAYING); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stream->buffer->GetStatus(&status);
        }
        ASSERT_TRUE(status & DSBSTATUS_PLAYING);
        manager->Play(0, 1, 0, 127, 64);
        const auto before = std::filesystem::file_size(file);
        device->SetOutputPaused(false);
        // The disk driver writes as fast as it can; wait for enough output.
        for (int i = 0; i < 2000 && std::filesystem::file_size(file) < before + FRAMES * 4 * 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        device->SetOutputPaused(true);
        manager->StopMusic();
    } // closing the device flushes the file

    std::vector<uint8_t> raw;
    ASSERT_TRUE(ReadSoundFile(file, &raw));
    std::filesystem::remove_all(dir);
    std::vector<int16_t> written(raw.size() / 2);
    std::memcpy(written.data(), raw.data(), written.size() * 2);

    const std::vector<int16_t> effect = DecodeDemo("SOUND/SE01.OGG");
    const std::vector<int16_t> music = DecodeDemo("BGM/BGM001.OGG");
    std::vector<int16_t> expected(FRAMES * 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        int sum = music[i] + (i < effect.size() ? effect[i] : 0);
        expected[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
    }
    ASSERT_LT(effect.size(), expected.size());
    const std::vector<int16_t> got = AfterSilence(written);
    const std::vector<int16_t> want = AfterSilence(expected);
    ASSERT_GE(got.size(), want.size());
    size_t mismatches = 0, first = want.size();
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i]) {
            ++mismatches;
            first = std::min(first, i);
        }
    EXPECT_EQ(mismatches, 0u) << "first difference at sample " << first;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
