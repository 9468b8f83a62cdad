// Level tables: volume and pan levels 0-127 in hundredths of a decibel, and
// the pitch of a channel relative to its slot's frequency.
#include <gtest/gtest.h>

#include "engine/sound/sound_levels.h"
#include "engine/sound/sound_manager.h"

using namespace ov::sound;

// Levels outside 0 to 127 are clamped: -5 gives the same as 0, and 300 the same as 127.
TEST(SoundLevels, VolumeTable)
{
    const std::pair<int, LONG> cases[] = {{0, -10000}, {1, -4207},   {64, -595}, {126, -6},
                                          {127, 0},    {-5, -10000}, {300, 0}};
    for (auto [level, volume] : cases)
        EXPECT_EQ(SoundLevelToVolume(level), volume) << level;
}

TEST(SoundLevels, PanTable)
{
    // 64 is the centre, and clamping works as for volume.
    const std::pair<int, LONG> cases[] = {{0, -10000},  {63, -6},     {64, 0},     {126, 3253},
                                          {127, 10000}, {-1, -10000}, {500, 10000}};
    for (auto [level, pan] : cases)
        EXPECT_EQ(SoundLevelToPan(level), pan) << level;
}

TEST(SoundLevels, PitchTable)
{
    // 8192 leaves the frequency alone, 0 halves it and 12288 makes it one and a half times as
    // high. The result is cut to whole hertz: 44100 x 16383 / 8192 = 88194.6 gives 88194.
    const std::tuple<uint32_t, int, uint32_t> cases[] = {
        {44100, 8192, 44100}, {44100, 0, 22050},     {44100, 16383, 88194},
        {44100, 4096, 33075}, {22050, 12288, 33075}, {0, 100, 0},
    };
    for (auto [f, pitch, expected] : cases)
        EXPECT_EQ(SoundPitchToFrequency(f, pitch), expected) << f << " " << pitch;
}
