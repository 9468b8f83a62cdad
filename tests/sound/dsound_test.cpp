// The software mixer behind our DirectSound device, driven by the null
// output's manual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "sound_test_util.h"

using namespace ov::host;

// Plays short 16-bit buffers on a null output that moves on only when a test renders, so every
// expected sample can be worked out by hand. Rendered sound is interleaved stereo at 44,100 Hz:
// Render(n) gives 2n values, with frame k at 2k and 2k + 1. Each test makes its own device, then
// creates, plays and renders buffers to check levels, looping, locking, shared samples and
// refusals.
TEST(DirectSound, MixesVolumePanAndFrequency)
{
    NullDevice dev;
    // Stereo 44,100 Hz plays sample for sample at full volume.
    IDirectSoundBuffer8* plain = MakeBuffer(dev.ds, 2, 44100, {1000, -1000, 2000, -2000});
    ASSERT_NE(plain, nullptr);
    plain->Play(0, 0, 0);
    EXPECT_EQ(dev.Render(3), (std::vector<int16_t>{1000, -1000, 2000, -2000, 0, 0}));
    plain->Release();

    // Mono at half the output rate: each source frame lands on both sides,
    // with the linear midpoint in between.
    IDirectSoundBuffer8* slow = MakeBuffer(dev.ds, 1, 22050, {0, 1000, 2000});
    slow->Play(0, 0, 0);
    // The source moves on half a frame per output frame: positions 0, 0.5, 1 and 1.5 give 0, 500,
    // 1000 and 1500.
    EXPECT_EQ(dev.Render(4), (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 1500, 1500}));
    slow->Release();

    struct Case
    {
        // Both are in hundredths of a decibel, so the gain is 10^(value / 2000): -600 gives about
        // 0.501, or 5012 of 10000. A positive pan lowers the left side and a negative one the
        // right.
        LONG volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 10000, 10000},
        {-600, 0, 10000 * std::pow(10.0, -0.3), 10000 * std::pow(10.0, -0.3)},
        {-10000, 0, 0, 0},
        {0, 10000, 0, 10000},
        {0, -10000, 10000, 0},
        {0, 3253, 10000 * std::pow(10.0, -3253 / 2000.0), 10000},
        {0, -6, 10000, 10000 * std::pow(10.0, -6 / 2000.0)},
    };
    for (const Case& c : cases) {
        IDirectSoundBuffer8* b = MakeBuffer(dev.ds, 1, 44100, {10000, 10000});
        ASSERT_EQ(b->SetVolume(c.volume), S_OK);
        ASSERT_EQ(b->SetPan(c.pan), S_OK);
        b->Play(0, 0, 0);
        auto out = dev.Render(1);
        EXPECT_NEAR(out[0], c.left, 1.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 1.0) << c.volume << " " << c.pan;
        b->Release();
    }
}

TEST(DirectSound, LoopsOrStopsAndRewindsAtTheEnd)
{
    NullDevice dev;
    IDirectSoundBuffer8* b = MakeBuffer(dev.ds, 1, 44100, {1, 2, 3});
    b->Play(0, 0, DSBPLAY_LOOPING);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(dev.Render(5), (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2}));
    b->Stop();
    // Stop keeps the play position, which is inside the sound after five frames of a three-frame
    // loop, so it is set back by hand.
    b->SetCurrentPosition(0);
    b->Play(0, 0, 0);
    EXPECT_EQ(dev.Render(4), (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 0, 0}));
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Starts at a value other than 0, so the check proves that the call wrote the position.
    DWORD play = 99;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u); // a finished buffer starts again from the beginning
    b->Release();
}

TEST(DirectSound, LockHandsOutTwoSpansAcrossTheEnd)
{
    NullDevice dev;
    IDirectSoundBuffer8* b = MakeBuffer(dev.ds, 1, 44100, std::vector<int16_t>(8, 0));
    void *p1, *p2;
    DWORD n1, n2;
    // The buffer has 16 bytes. Eight bytes from offset 12 run 4 past the end, so the first span
    // covers samples 6 and 7 and the second wraps round to samples 0 and 1.
    ASSERT_EQ(b->Lock(12, 8, &p1, &n1, &p2, &n2, 0), S_OK);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    const int16_t tail[2] = {5, 6}, head[2] = {7, 8};
    std::memcpy(p1, tail, 4);
    std::memcpy(p2, head, 4);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
    b->Play(0, 0, 0);
    auto out = dev.Render(8);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 8);
    EXPECT_EQ(out[12], 5);
    EXPECT_EQ(out[14], 6);
    // Spans outside the buffer are refused.
    EXPECT_NE(b->Lock(16, 2, &p1, &n1, &p2, &n2, 0), S_OK);
    EXPECT_NE(b->Lock(0, 17, &p1, &n1, &p2, &n2, 0), S_OK);
    b->Release();
}

TEST(DirectSound, DuplicatesShareSamplesButNotPlayState)
{
    NullDevice dev;
    IDirectSoundBuffer8* a = MakeBuffer(dev.ds, 1, 44100, {100, 100});
    IDirectSoundBuffer8* b = nullptr;
    ASSERT_EQ(dev.ds->DuplicateSoundBuffer(a, &b), S_OK);
    void* p;
    DWORD n;
    // With DSBLOCK_ENTIREBUFFER the zero offset and size are ignored.
    a->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    static_cast<int16_t*>(p)[0] = 300;
    a->Unlock(p, n, nullptr, 0);
    b->Play(0, 0, 0);
    DWORD status = 0;
    a->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(dev.Render(1)[0], 300);
    a->Release();
    EXPECT_EQ(dev.Render(1)[0], 100); // the duplicate outlives the original
    b->Release();
}

TEST(DirectSound, RefusesWhatTheDeviceDoesNotOffer)
{
    DsSetOutput(DsOutput::Null);
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), S_OK);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 64, 0, &f};
    IDirectSoundBuffer8* b = nullptr;
    // A cooperative level has to be set before buffers can be made; the same call succeeds after
    // it.
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_PRIOLEVELNEEDED);
    ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL);
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), S_OK);
    // The buffer was created with volume control only. Volume 1 fails because 0, full level, is
    // the maximum.
    EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    b->Release();
    WAVEFORMATEX bad = f;
    // One channel of 16 bits needs a block of 2 bytes, so 3 contradicts the format.
    bad.nBlockAlign = 3;
    d.lpwfxFormat = &bad;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_BADFORMAT);
    ds->Release();
}
