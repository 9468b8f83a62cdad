// DirectSound 8 as the game's sound code uses it: one device, a primary
// buffer that fixes the output format (44,100 Hz, stereo, 16-bit), secondary
// buffers with volume, pan and frequency, duplicates that share sample data,
// and a two-span Lock for filling rings. Everything is mixed in software;
// the mix is fed to the SDL audio callback, or, with the null output, pulled
// by the caller through a manual clock (RenderFrames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/win32_types.h"

struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct DSBUFFERDESC
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
};

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_ADPCM = 2;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;

namespace ov::host {
// The fixed output of the mixer.
constexpr int DS_OUTPUT_RATE = 44100;
constexpr int DS_OUTPUT_CHANNELS = 2;
}  // namespace ov::host

namespace ov::host::dsound_detail {
class Mixer;
struct BufferState;
} // namespace ov::host::dsound_detail

// One playable buffer (or the primary buffer). Reference counted; the
// creator holds one reference and gives it back with Release.
class IDirectSoundBuffer8
{
public:
    ULONG AddRef();
    ULONG Release();

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor);
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written);
    HRESULT GetVolume(LONG* volume);
    HRESULT GetPan(LONG* pan);
    HRESULT GetFrequency(DWORD* frequency);
    HRESULT GetStatus(DWORD* status);
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                 DWORD flags);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT SetFormat(const WAVEFORMATEX* format);
    HRESULT SetVolume(LONG volume);
    HRESULT SetPan(LONG pan);
    HRESULT SetFrequency(DWORD frequency);
    HRESULT Stop();
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2);

private:
    friend class IDirectSound8;
    friend class ov::host::dsound_detail::Mixer;
    IDirectSoundBuffer8(std::shared_ptr<ov::host::dsound_detail::Mixer> mixer,
                        std::shared_ptr<ov::host::dsound_detail::BufferState> state);
    ~IDirectSoundBuffer8();

    std::shared_ptr<ov::host::dsound_detail::Mixer> m_mixer;
    std::shared_ptr<ov::host::dsound_detail::BufferState> m_state;
    ULONG m_refs = 1;
};
using IDirectSoundBuffer = IDirectSoundBuffer8;

namespace ov::host {

// Where the device sends its mix.
enum class DsOutput
{
    Sdl,  // SDL audio callback (fails when no audio device can be opened)
    Null, // nothing opened: the caller pulls frames with RenderFrames
};

// The output used by devices created from now on (process-wide; Sdl by default).
void DsSetOutput(DsOutput output);
DsOutput DsGetOutput();

}  // namespace ov::host

class IDirectSound8
{
public:
    ULONG AddRef();
    ULONG Release();

    HRESULT SetCooperativeLevel(HWND window, DWORD level);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer8** out, void* outer);
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer8* original, IDirectSoundBuffer8** out);

    // Not DirectSound: the cooperative level last set (0 before any).
    DWORD GetCooperativeLevel() const;
    // Not DirectSound: the manual clock of the null output. Mixes `frames`
    // stereo frames of 16-bit samples into `out` and advances every playing
    // buffer. With the SDL output it does nothing and returns false.
    bool RenderFrames(int16_t* out, size_t frames);
    // Not DirectSound: holds the SDL audio thread (nothing is written) so
    // that several buffers start on the same output frame. Hold and release
    // from the same thread.
    void SetOutputPaused(bool paused);

private:
    friend HRESULT DirectSoundCreate8(const void* device, IDirectSound8** out, void* outer);
    IDirectSound8();
    ~IDirectSound8();
    bool OpenOutput(ov::host::DsOutput output);

    std::shared_ptr<ov::host::dsound_detail::Mixer> m_mixer;
    ov::host::DsOutput m_output = ov::host::DsOutput::Null;
    uint32_t m_sdlDevice = 0;
    bool m_held = false;
    DWORD m_level = 0;
    ULONG m_refs = 1;
};

// Opens the default device with the current output. `device` and `outer`
// must be null. Fails (DSERR_NODRIVER) when no audio device opens.
HRESULT DirectSoundCreate8(const void* device, IDirectSound8** out, void* outer);

namespace ov::host {
// Linear gain of a volume or one side of a pan, in hundredths of a decibel
// (0 = full, -10000 = silence), as a Q16 factor (65536 = unity).
int32_t DsAttenuationToGain(LONG hundredthsDb);
}  // namespace ov::host
