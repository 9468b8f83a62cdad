// Small helpers shared by the sound suites.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/sound/sound_files.h"
#include "host/dsound/dsound.h"

inline std::string DemoRoot()
{
    return std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
}

inline std::vector<uint8_t> ReadDemo(const std::string& name)
{
    std::vector<uint8_t> bytes;
    ov::sound::ReadSoundFile(DemoRoot() + "/" + name, &bytes);
    return bytes;
}

// A device on the null output: nothing plays until RenderFrames.
struct NullDevice
{
    IDirectSound8* ds = nullptr;
    NullDevice()
    {
        // Set before the device is created, so that it opens on the null output.
        ov::host::DsSetOutput(ov::host::DsOutput::Null);
        DirectSoundCreate8(nullptr, &ds, nullptr);
        ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    }
    ~NullDevice()
    {
        if (ds)
            ds->Release();
    }
    // Returns the mixed output as interleaved stereo, two samples a frame; the call also moves the
    // play positions of playing buffers on.
    std::vector<int16_t> Render(size_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        ds->RenderFrames(out.data(), frames);
        return out;
    }
};

// Makes a 16-bit PCM buffer filled with the given samples, which are interleaved when there are
// two channels. Stereo at 44,100 Hz gives 4 bytes a frame and 176,400 a second. Returns null when
// the buffer cannot be created; otherwise the caller owns it and must release it.
inline IDirectSoundBuffer8*
MakeBuffer(IDirectSound8* ds, int channels, int rate, const std::vector<int16_t>& samples,
           DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY)
{
    WAVEFORMATEX f{WAVE_FORMAT_PCM,
                   static_cast<WORD>(channels),
                   static_cast<DWORD>(rate),
                   static_cast<DWORD>(rate * channels * 2),
                   static_cast<WORD>(channels * 2),
                   16,
                   0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), flags, static_cast<DWORD>(samples.size() * 2), 0, &f};
    IDirectSoundBuffer8* b = nullptr;
    if (FAILED(ds->CreateSoundBuffer(&d, &b, nullptr)))
        return nullptr;
    void* p1;
    DWORD n1;
    // The entire-buffer flag ignores the size given; the lock starts at 0, so nothing wraps into a
    // second part.
    b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    std::memcpy(p1, samples.data(), n1);
    b->Unlock(p1, n1, nullptr, 0);
    return b;
}
