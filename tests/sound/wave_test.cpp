// RIFF WAVE chunk lists, memory images and the Microsoft ADPCM decoder.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/core/byte_io.h"
#include "engine/sound/wave_data.h"
#include "engine/sound/wave_image.h"
#include "sound_test_util.h"

using namespace ov::sound;
using namespace ov::core;

namespace {

// A chunk to be written into a test image. A sizeOverride of zero or more goes into the chunk
// header instead of the body's real length, to build headers that lie; 64 bits hold both -1 and
// 0xFFFFFFFF.
struct Chunk
{
    std::string id;
    std::vector<uint8_t> body;
    int64_t sizeOverride = -1;
};

// A RIFF WAVE image of the given chunks; the RIFF size covers them all.
std::vector<uint8_t> Riff(std::initializer_list<Chunk> chunks)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        out.insert(out.end(), c.id.begin(), c.id.end());
        ov::core::AppendLE<uint32_t>(out, c.sizeOverride >= 0 ? static_cast<uint32_t>(c.sizeOverride)
                                                        : static_cast<uint32_t>(c.body.size()));
        // No pad byte follows a body of odd length, so such a chunk must come last, as the
        // nine-byte ADPCM block does.
        out.insert(out.end(), c.body.begin(), c.body.end());
    }
    // The RIFF size leaves out its own field and the id before it, 8 bytes together.
    const uint32_t size = static_cast<uint32_t>(out.size() - 8);
    ov::StoreU32(out.data() + 4, size);
    return out;
}

// A format chunk body of 16 bytes plus extra zero bytes. With extra = 2 the zeros are the cbSize
// field of an 18-byte WAVEFORMATEX.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
                         size_t extra = 0)
{
    std::vector<uint8_t> b;
    ov::core::AppendLE(b, tag);
    ov::core::AppendLE(b, channels);
    ov::core::AppendLE(b, rate);
    ov::core::AppendLE(b, rate * align);
    ov::core::AppendLE(b, align);
    ov::core::AppendLE(b, bits);
    b.resize(b.size() + extra, 0);
    return b;
}

const std::vector<uint8_t> PCM = {1, 0, 2, 0, 3, 0, 4, 0};

} // namespace

TEST(WaveData, LoadsChunksAndFindsFormatAndData)
{
    CWaveData wave;
    // The LIST chunk in between shows that the data is found by its id, not by its position.
    auto image = Riff({{"fmt ", Fmt(1, 1, 22050, 2, 16)}, {"LIST", {1, 2, 3, 4}}, {"data", PCM}});
    ASSERT_TRUE(wave.LoadRiff(image.data(), image.size(), "test"));
    EXPECT_EQ(wave.GetChunkCount(), 3);
    EXPECT_EQ(wave.GetFormatTag(), 1);
    EXPECT_EQ(wave.GetChannels(), 1);
    EXPECT_EQ(wave.GetSampleRate(), 22050u);
    EXPECT_EQ(wave.GetAvgBytesPerSec(), 44100u);
    EXPECT_EQ(wave.GetBlockAlign(), 2);
    EXPECT_EQ(wave.GetBitsPerSample(), 16);
    ASSERT_EQ(wave.GetDataSize(), PCM.size());
    EXPECT_EQ(std::vector<uint8_t>(wave.GetData(), wave.GetData() + 8), PCM);
}

TEST(WaveData, KeepsTenChunksAndRefusesSizesPastTheEnd)
{
    CWaveData wave;
    // Eleven chunks: data is the tenth and still kept, late is the eleventh and dropped.
    auto many = Riff({{"fmt ", Fmt(1, 1, 22050, 2, 16)},
                      {"aaaa", {}},
                      {"bbbb", {}},
                      {"cccc", {}},
                      {"dddd", {}},
                      {"eeee", {}},
                      {"ffff", {}},
                      {"gggg", {}},
                      {"hhhh", {}},
                      {"data", PCM},
                      {"late", {}}});
    ASSERT_TRUE(wave.LoadRiff(many.data(), many.size(), "many"));
    EXPECT_EQ(wave.GetChunkCount(), 10);

    // A chunk whose size passes the end of the file is not read; the chunks
    // before it are kept.
    auto cut = Riff({{"fmt ", Fmt(1, 1, 22050, 2, 16)}, {"data", PCM}, {"LIST", {1, 2}, 0x7FFFFFF0}});
    ASSERT_TRUE(wave.LoadRiff(cut.data(), cut.size(), "cut"));
    EXPECT_EQ(wave.GetChunkCount(), 2);
    // Here the data chunk itself is refused, so the load fails, and the size and pointer from the
    // load before must be gone.
    auto huge = Riff({{"fmt ", Fmt(1, 1, 22050, 2, 16)}, {"data", PCM, 0xFFFFFFFF}});
    EXPECT_FALSE(wave.LoadRiff(huge.data(), huge.size(), "huge"));
    EXPECT_EQ(wave.GetDataSize(), 0u);
    EXPECT_EQ(wave.GetData(), nullptr);

    // Nothing at all, an image cut after the id, a wrong id, and a RIFF file that is not WAVE.
    const std::vector<uint8_t> notRiff[] = {{},
                                            {'R', 'I', 'F', 'F'},
                                            {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
                                            {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}};
    for (const auto& bytes : notRiff)
        EXPECT_FALSE(wave.LoadRiff(bytes.data(), bytes.size(), "bad"));
}

TEST(WaveData, OggNamesAndOggFilesLoadAsTwoChunks)
{
    // The last three letters decide, in either case; no dot is needed, but something must stand
    // before them.
    const std::pair<const char*, bool> names[] = {{"SE01.ogg", true}, {"a.OGG", true},     {"xogg", true},
                                                  {"ogg", false},     {"SE01.wav", false}, {"", false}};
    for (auto [name, ogg] : names)
        EXPECT_EQ(CWaveData::IsOggName(name), ogg) << name;

    CWaveData wave;
    // Decoding yields plain PCM, presented as a fmt and a data chunk so the same getters work as
    // for a WAVE file.
    ASSERT_TRUE(wave.Load(DemoRoot() + "/SOUND/SE02.OGG"));
    ASSERT_EQ(wave.GetChunkCount(), 2);
    EXPECT_TRUE(wave.GetChunk(0)->IsId("fmt "));
    EXPECT_TRUE(wave.GetChunk(1)->IsId("data"));
    EXPECT_EQ(wave.GetFormatTag(), WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.GetBitsPerSample(), 16);
    EXPECT_EQ(wave.GetChannels(), 1);
    EXPECT_EQ(wave.GetSampleRate(), 22050u);
    EXPECT_GT(wave.GetDataSize(), 0u);
    EXPECT_FALSE(wave.Load(DemoRoot() + "/SOUND/MISSING.OGG"));
}

TEST(WaveImage, PcmImagesAndTheirLimits)
{
    std::vector<uint8_t> data;
    WAVEFORMATEX format{};
    auto good = Riff({{"fmt ", Fmt(1, 2, 44100, 4, 16)}, {"data", PCM}});
    EXPECT_EQ(DecodeSoundImage(good.data(), good.size(), &data, &format), PCM.size());
    EXPECT_EQ(data, PCM);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);

    // A format body longer than 18 bytes gives data but no usable format.
    format = {};
    // The format body is 16 + 6 = 22 bytes, so format keeps the zeros set above and no buffer can
    // be made from it.
    auto longFmt = Riff({{"fmt ", Fmt(1, 2, 44100, 4, 16, 6)}, {"data", PCM}});
    EXPECT_EQ(DecodeSoundImage(longFmt.data(), longFmt.size(), &data, &format), PCM.size());
    EXPECT_EQ(format.wFormatTag, 0);
    NullDevice dev;
    EXPECT_EQ(CreateSoundBufferFromPcm(dev.ds, format, data.data(), data.size()), nullptr);

    // Data said to be 1000 bytes long where 8 follow: a PCM image gives nothing, whereas the ADPCM
    // size is cut to the image.
    auto pastEnd = Riff({{"fmt ", Fmt(1, 2, 44100, 4, 16)}, {"data", PCM, 1000}});
    EXPECT_EQ(DecodeSoundImage(pastEnd.data(), pastEnd.size(), &data, &format), 0u);
    EXPECT_EQ(DecodeSoundImage(nullptr, 10, &data, &format), 0u);
}

TEST(WaveImage, AdpcmBlockSizes)
{
    // A mono block has a 7-byte header holding two samples, which decode to 4 bytes; each byte
    // after it holds two nibbles and gives 4 more. 256 bytes give 249 x 4 + 4 = 1000. Stereo
    // doubles the header to 14 bytes and its samples to 8. In the 300-byte case 44 bytes remain,
    // 37 after the header, adding 152.
    struct Case
    {
        size_t data;
        int align, channels;
        size_t bytes;
    } cases[] = {
        {256, 256, 1, (256 - 7) * 4 + 4},            // one mono block
        {512, 256, 1, 2 * ((256 - 7) * 4 + 4)},      // two blocks
        {300, 256, 1, (249 * 4 + 4) + (37 * 4 + 4)}, // a short last block
        {260, 256, 1, 249 * 4 + 4},                  // a tail shorter than its header ends the walk
        {512, 512, 2, (512 - 14) * 4 + 8},           // one stereo block
        {10, 256, 2, 0},                             // shorter than a stereo header
        {256, 0, 1, 0},                              // no block alignment
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdpcmDecodedSize(c.data, c.align, c.channels), c.bytes) << c.data << " " << c.align;
}

TEST(WaveImage, DecodesAdpcmBlocks)
{
    // One mono block of 9 bytes: predictor 0 (256, 0), delta 16, sample 1
    // = 100, sample 2 = 50, then nibbles 1, 0, 15 and 8.
    std::vector<uint8_t> block = {0, 16, 0, 100, 0, 50, 0, 0x10, 0xF8};
    auto image = Riff({{"fmt ", Fmt(2, 1, 22050, 9, 4, 2)}, {"fact", {0, 0, 0, 0}}, {"data", block}});
    ASSERT_TRUE(IsAdpcmWave(image.data(), image.size()));
    // Nine bytes less the 7 of the header leave two, so 2 x 4 + 4 = 12 bytes, six samples.
    EXPECT_EQ(GetAdpcmDecodedSize(image.data(), image.size()), 12u);
    std::vector<uint8_t> pcm;
    WAVEFORMATEX format{};
    ASSERT_EQ(DecodeSoundImage(image.data(), image.size(), &pcm, &format), 12u);
    // Sample 2 is the older one and comes out first, so 50 precedes 100. Nibbles are read high
    // half first and are signed: 15 is -1 and 8 is -8.
    const int16_t* s = reinterpret_cast<const int16_t*>(pcm.data());
    // 100 + 1 x 16 = 116 (delta 16 x 230 / 256 -> 16); 116 + 0 = 116;
    // 116 - 1 x 16 = 100; 100 - 8 x 16 = -28.
    EXPECT_EQ(std::vector<int16_t>(s, s + 6), (std::vector<int16_t>{50, 100, 116, 116, 100, -28}));
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.wBitsPerSample, 16);

    // Too little room for the next block: nothing.
    WaveInfo info{};
    // The array has room for 4 bytes, but the block decodes to 12.
    int16_t small[2];
    EXPECT_EQ(DecodeAdpcmWave(small, sizeof small, &info, image.data(), image.size()), 0u);
    // A data length past the end of the image is cut to the image.
    auto cut = Riff({{"fmt ", Fmt(2, 1, 22050, 9, 4, 2)}, {"data", block, 900}});
    EXPECT_EQ(GetAdpcmDecodedSize(cut.data(), cut.size()), 12u);
}
