// The Ogg Vorbis decoder: stepwise and whole decoding agree, the minimum
// and the end behave as the streams need, broken sources are refused.
#include <gtest/gtest.h>

#include "engine/sound/ogg_decoder.h"
#include "sound_test_util.h"

using namespace ov::sound;

TEST(OggDecoder, SampleConversionTruncatesAndClamps)
{
    const std::pair<float, int16_t> cases[] = {{1.0f, 32767},   {-1.0f, -32767}, {0.5f, 16383},
                                               {-0.5f, -16383}, {2.0f, 32767},   {-2.0f, -32768},
                                               {0.00002f, 0},   {-0.00004f, -1}, {0.0f / 0.0f, 0}};
    for (auto [x, expected] : cases)
        EXPECT_EQ(OggSampleToInt16(x), expected) << x;
}

TEST(OggDecoder, StepwiseDecodingMatchesWholeDecoding)
{
    auto image = ReadDemo("BGM/BGM001.OGG");
    ASSERT_FALSE(image.empty());
    std::vector<uint8_t> whole;
    int channels = 0;
    long rate = 0;
    ASSERT_TRUE(DecodeOggImage(&whole, image.data(), image.size(), &channels, &rate));
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(whole.size(), 6u * 44100 * 4);

    OggDecoder decoder;
    ASSERT_TRUE(decoder.Open(image.data(), image.size(), nullptr, nullptr, nullptr));
    std::vector<uint8_t> steps;
    std::vector<uint8_t> buffer(40960 + 8192);
    size_t n;
    size_t calls = 0;
    while ((n = decoder.Decode(buffer.data(), 40960, buffer.size())) > 0) {
        // Every call but the last brings at least the minimum, and at most
        // one conversion step (2,048 stereo samples) more.
        if (steps.size() + n < whole.size()) {
            EXPECT_GE(n, 40960u);
            EXPECT_LT(n, 40960u + 8192u);
        }
        steps.insert(steps.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
        ++calls;
    }
    EXPECT_GT(calls, 20u);
    EXPECT_EQ(decoder.Decode(buffer.data(), 40960, buffer.size()), 0u); // after the end
    decoder.Close();
    EXPECT_EQ(steps, whole);
}

TEST(OggDecoder, ReadsThroughCallbacksAndRewinds)
{
    COggData source;
    ASSERT_TRUE(source.LoadFile(DemoRoot() + "/SOUND/SE02.OGG"));
    OggDecoder decoder;
    ASSERT_TRUE(decoder.Open(nullptr, 0, COggData::ReadCallback, COggData::RewindCallback, &source));
    EXPECT_EQ(decoder.Channels(), 1);
    std::vector<uint8_t> a(1 << 20), b(1 << 20);
    size_t na = decoder.Decode(a.data(), a.size() - 16384, a.size());
    decoder.Close();
    source.Rewind();
    ASSERT_TRUE(decoder.Open(nullptr, 0, COggData::ReadCallback, COggData::RewindCallback, &source));
    size_t nb = decoder.Decode(b.data(), b.size() - 16384, b.size());
    decoder.Close();
    EXPECT_GT(na, 0u);
    EXPECT_EQ(na, nb);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<long>(na), b.begin()));
    EXPECT_FALSE(source.LoadFile(DemoRoot() + "/SOUND/NONE.OGG"));
}

TEST(OggDecoder, RefusesBrokenSources)
{
    auto image = ReadDemo("SOUND/SE01.OGG");
    ASSERT_GT(image.size(), 200u);
    std::vector<uint8_t> pcm;
    int channels;
    long rate;
    // The first page holds only the identification header: without the
    // comment and setup headers the file does not open.
    OggDecoder probe;
    ASSERT_TRUE(probe.Open(image.data(), image.size(), nullptr, nullptr, nullptr));
    probe.Close();
    const size_t firstPage = 28 + 30; // page header with one segment, then the 30-byte header
    const std::vector<uint8_t> broken[] = {
        {},
        std::vector<uint8_t>(image.begin(), image.begin() + firstPage),
        std::vector<uint8_t>(image.begin(), image.begin() + 100),
        std::vector<uint8_t>(4096, 0x4F),
    };
    for (const auto& bytes : broken)
        EXPECT_FALSE(DecodeOggImage(&pcm, bytes.data(), bytes.size(), &channels, &rate)) << bytes.size();

    // Damage in the audio pages ends decoding early but cleanly.
    std::vector<uint8_t> damaged = image;
    for (size_t i = damaged.size() / 2; i < damaged.size(); i += 7)
        damaged[i] ^= 0x5A;
    std::vector<uint8_t> full;
    ASSERT_TRUE(DecodeOggImage(&full, image.data(), image.size(), &channels, &rate));
    if (DecodeOggImage(&pcm, damaged.data(), damaged.size(), &channels, &rate)) {
        EXPECT_LE(pcm.size(), full.size() + 8192);
    }
}
