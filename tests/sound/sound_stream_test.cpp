// Ring arithmetic and refill passes of the streams, on the null output.
#include <gtest/gtest.h>

#include "engine/sound/ogg_decoder.h"
#include "engine/sound/sound_stream.h"
#include "sound_test_util.h"

using namespace ov::sound;

TEST(SoundStream, RingArithmetic)
{
    const std::tuple<uint32_t, uint32_t, uint32_t> queued[] = {
        {40960, 0, 40960},  {0, 40960, 368640},  {368640, 0, 368640},
        {100, 100, 409600}, {409599, 0, 409599}, {0, 409599, 1},
    };
    for (auto [write, cursor, bytes] : queued)
        EXPECT_EQ(StreamQueuedBytes(write, cursor), bytes) << write << " " << cursor;

    const std::tuple<uint32_t, bool, int> blocks[] = {
        {0, true, 9},      {40959, true, 9},   {40960, true, 8},
        {368640, true, 0}, {409600, true, -1}, {409600, false, 9},
    };
    for (auto [bytes, started, n] : blocks)
        EXPECT_EQ(StreamBlocksToWrite(bytes, started), n) << bytes << " " << started;
}

TEST(SoundStream, ShortSourceIsPaddedWithSilenceToWholeBlocks)
{
    NullDevice dev;
    auto image = ReadDemo("SOUND/SE02.OGG"); // mono, far shorter than one block
    std::vector<uint8_t> pcm;
    ASSERT_TRUE(DecodeOggImage(&pcm, image.data(), image.size(), nullptr, nullptr));
    ASSERT_LT(pcm.size(), STREAM_BLOCK_BYTES);

    StreamContext c;
    ASSERT_TRUE(c.decoder.Open(image.data(), image.size(), nullptr, nullptr, nullptr));
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, STREAM_RING_BYTES, 0, &f};
    ASSERT_EQ(dev.ds->CreateSoundBuffer(&d, &c.buffer, nullptr), S_OK);
    c.scratch.assign(STREAM_SCRATCH_BYTES, 0);
    // Mark the ring so that written zeros show.
    void* p;
    DWORD n;
    c.buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    std::memset(p, 0x77, n);
    c.buffer->Unlock(p, n, nullptr, 0);

    EXPECT_TRUE(StreamRefillPass(&c)); // nine blocks: the sound, then zeros
    EXPECT_TRUE(c.started);
    EXPECT_EQ(c.writePosition, 9 * STREAM_BLOCK_BYTES);
    EXPECT_EQ(c.decodedTotal, pcm.size());
    EXPECT_EQ(c.waiting, 0u);
    DWORD status = 0;
    c.buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    c.buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    const auto* ring = static_cast<const uint8_t*>(p);
    EXPECT_EQ(std::memcmp(ring, pcm.data(), pcm.size()), 0);
    bool zeros = true;
    for (size_t i = pcm.size(); i < 9 * STREAM_BLOCK_BYTES; ++i)
        zeros = zeros && ring[i] == 0;
    EXPECT_TRUE(zeros);
    EXPECT_EQ(ring[9 * STREAM_BLOCK_BYTES], 0x77); // the tenth block is not written
    c.buffer->Unlock(p, n, nullptr, 0);

    // With nine blocks queued nothing is written; once the cursor has passed
    // one block (40,960 output frames: 20,480 frames of 22,050 Hz mono), one
    // more follows.
    EXPECT_FALSE(StreamRefillPass(&c));
    EXPECT_EQ(c.writePosition, 9 * STREAM_BLOCK_BYTES);
    dev.Render(40960);
    EXPECT_TRUE(StreamRefillPass(&c));
    EXPECT_EQ(c.writePosition, 0u); // wrapped: ten blocks written in all
    c.decoder.Close();
    ReleaseStreamBuffer(&c);
}

TEST(SoundStream, VoiceEndsByItselfAndStoppingItLaterReturns)
{
    NullDevice dev;
    COggData source;
    ASSERT_TRUE(source.LoadFile(DemoRoot() + "/SOUND/SE02.OGG"));
    StreamContext* c = nullptr;
    ASSERT_TRUE(StartStream(nullptr, nullptr, COggData::ReadCallback, COggData::RewindCallback, &source,
                            nullptr, dev.ds, &c, 127, true));
    // Advance the clock until the worker has seen the audio played out; the
    // bound is generous because a loaded machine may starve the worker.
    bool ended = false;
    for (int i = 0; i < 4000 && !ended; ++i) {
        dev.Render(2205);
        ended = c->done.Wait(5);
    }
    EXPECT_TRUE(ended);
    c->done.Signal(); // put the signal back for StopStream
    StopStream(c);

    // A looping stream refuses to start without a rewind callback.
    EXPECT_FALSE(StartStream(nullptr, nullptr, COggData::ReadCallback, nullptr, &source, nullptr, dev.ds, &c,
                             127, false));
    EXPECT_EQ(c, nullptr);
}
