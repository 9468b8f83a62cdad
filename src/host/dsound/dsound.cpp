// The device and buffer calls of our DirectSound stand-in. Every call that
// touches a buffer's state takes the mixer lock, the same lock the audio
// callback holds while it mixes.
#include "host/dsound/dsound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "host/base/log.h"
#include "host/dsound/ds_mixer.h"

namespace ov::host {

using dsound_detail::BufferState;
using dsound_detail::Mixer;

namespace {

// Implements the sound device and its buffers on top of one shared Mixer. DirectSoundCreate8 opens
// a device on the output selected here, the device makes buffers that hold the mixer and their own
// BufferState, and Play puts that state on the mixer's list. From then on the sound is pulled,
// either by SDL's audio thread through the callback or, with the Null output, by the caller
// through RenderFrames. A cooperative level must be set before buffers can be created. Changing
// the selected output affects devices opened later, since each device keeps the value it was
// opened with.
std::atomic<DsOutput> g_output{DsOutput::Sdl};

void SdlAudioCallback(void* user, Uint8* stream, int len)
{
    auto* mixer = static_cast<Mixer*>(user);
    std::lock_guard<std::mutex> hold(mixer->lock);
    // One output frame is two 16-bit samples, so 4096 bytes ask for 1024 frames.
    mixer->MixLocked(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}

bool ValidPcmFormat(const WAVEFORMATEX& f)
{
    if (f.wFormatTag != WAVE_FORMAT_PCM || (f.nChannels != 1 && f.nChannels != 2))
        return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return false;
    // The mixer steps through the data by nBlockAlign and finds the second channel from the sample
    // width, so the two must agree: 16-bit stereo needs exactly 4. This also rules out zero, by
    // which other calls divide.
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
        return false;
    return f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

} // namespace

void DsSetOutput(DsOutput output)
{
    g_output = output;
}
DsOutput DsGetOutput()
{
    return g_output;
}

}  // namespace ov::host

using namespace ov::host;

// ---------------------------------------------------------------- buffers

IDirectSoundBuffer8::IDirectSoundBuffer8(std::shared_ptr<Mixer> mixer, std::shared_ptr<BufferState> state)
    : m_mixer(std::move(mixer)), m_state(std::move(state))
{
}

IDirectSoundBuffer8::~IDirectSoundBuffer8()
{
    // Taking the lock waits for a mix in progress, and StopLocked then drops the list's reference,
    // so a released buffer falls silent at once. The guard unlocks before the members go, while
    // the mutex still exists.
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    m_mixer->StopLocked(m_state.get());
}

ULONG IDirectSoundBuffer8::AddRef()
{
    return ++m_refs;
}

ULONG IDirectSoundBuffer8::Release()
{
    // The count is kept in a local because the object may be gone by the return.
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT IDirectSoundBuffer8::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (m_state->primary)
        return DSERR_INVALIDCALL;
    // Whole frames turned into bytes, without the resampling fraction: frame 100 of 16-bit stereo
    // reports 400.
    DWORD play = static_cast<DWORD>((m_state->position >> 32) * m_state->format.nBlockAlign);
    if (playCursor)
        *playCursor = play;
    // The mix is made inside the callback, so nothing past the play cursor
    // is committed yet: the write cursor is the play cursor.
    if (writeCursor)
        *writeCursor = play;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!format || size < sizeof(WAVEFORMATEX))
        return DSERR_INVALIDPARAM;
    *format = m_state->format;
    if (written)
        *written = sizeof(WAVEFORMATEX);
    return S_OK;
}

HRESULT IDirectSoundBuffer8::GetVolume(LONG* volume)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!volume)
        return DSERR_INVALIDPARAM;
    if (!(m_state->flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    *volume = m_state->volume;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::GetPan(LONG* pan)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!pan)
        return DSERR_INVALIDPARAM;
    if (!(m_state->flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    *pan = m_state->pan;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::GetFrequency(DWORD* frequency)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!frequency)
        return DSERR_INVALIDPARAM;
    // The primary buffer has no resampling rate of its own, so it refuses this even when created
    // with the flag.
    if (!(m_state->flags & DSBCAPS_CTRLFREQUENCY) || m_state->primary)
        return DSERR_CONTROLUNAVAIL;
    *frequency = m_state->frequency ? m_state->frequency : m_state->format.nSamplesPerSec;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::GetStatus(DWORD* status)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!status)
        return DSERR_INVALIDPARAM;
    *status = 0;
    // The primary buffer never enters the mixer's list, so it reports itself as playing regardless
    // of Play and Stop.
    if (m_state->primary || m_state->playing)
        *status |= DSBSTATUS_PLAYING;
    if (m_state->playing && m_state->looping)
        *status |= DSBSTATUS_LOOPING;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                                  DWORD* bytes2, DWORD flags)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    BufferState& s = *m_state;
    // One lock at a time per buffer: a second one would resize the copy and could leave the first
    // caller's pointers dangling.
    if (s.primary || !part1 || !bytes1 || s.locked)
        return DSERR_INVALIDCALL;
    const DWORD size = static_cast<DWORD>(s.data->size());
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    // Agrees with the write cursor that GetCurrentPosition reports.
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = static_cast<DWORD>((s.position >> 32) * s.format.nBlockAlign);
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // A range past the end wraps to the start: in a 1000-byte buffer, offset 800 with 300 bytes
    // gives parts of 200 and 100. A caller that passes no room for the second part is refused
    // before anything is locked.
    const DWORD first = std::min(bytes, size - offset);
    const DWORD second = bytes - first;
    if (second && (!part2 || !bytes2))
        return DSERR_INVALIDPARAM;
    s.lockCopy.resize(bytes);
    // The copy starts with the current sound, so bytes the caller leaves untouched are written
    // back as they were.
    std::memcpy(s.lockCopy.data(), s.data->data() + offset, first);
    if (second)
        std::memcpy(s.lockCopy.data() + first, s.data->data(), second);
    s.lockOffset = offset;
    s.locked = true;
    *part1 = s.lockCopy.data();
    *bytes1 = first;
    if (part2)
        *part2 = second ? s.lockCopy.data() + first : nullptr;
    if (bytes2)
        *bytes2 = second;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    BufferState& s = *m_state;
    // The first pointer must be the one Lock returned; a mismatch leaves the buffer locked.
    if (!s.locked || part1 != s.lockCopy.data())
        return DSERR_INVALIDPARAM;
    s.locked = false;
    const size_t size = s.data->size();
    // The caller may report fewer bytes than it locked. The other two limits keep the copy inside
    // both blocks: with 200 bytes left before the end, a reported 300 writes 200.
    const size_t first = std::min<size_t>({bytes1, s.lockCopy.size(), size - s.lockOffset});
    std::memcpy(s.data->data() + s.lockOffset, s.lockCopy.data(), first);
    if (part2 && bytes2) {
        if (part2 != s.lockCopy.data() + first)
            return DSERR_INVALIDPARAM;
        const size_t second = std::min<size_t>({bytes2, s.lockCopy.size() - first, size});
        std::memcpy(s.data->data(), s.lockCopy.data() + first, second);
    }
    return S_OK;
}

HRESULT IDirectSoundBuffer8::Play(DWORD reserved, DWORD, DWORD flags)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    if (m_state->primary)
        return S_OK;
    // Playing a buffer that already plays just updates the looping flag; the position is not
    // touched, so it does not restart.
    m_state->looping = (flags & DSBPLAY_LOOPING) != 0;
    m_mixer->StartLocked(m_state);
    return S_OK;
}

HRESULT IDirectSoundBuffer8::SetCurrentPosition(DWORD position)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (m_state->primary)
        return DSERR_INVALIDCALL;
    if (position >= m_state->data->size())
        return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame and clears the fraction: byte 10 of 16-bit stereo becomes frame
    // 2, reported back as 8.
    m_state->position = static_cast<uint64_t>(position / m_state->format.nBlockAlign) << 32;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::SetFormat(const WAVEFORMATEX* format)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!m_state->primary)
        return DSERR_INVALIDCALL;
    if (!format || !ValidPcmFormat(*format))
        return DSERR_BADFORMAT;
    // The mix is always made at the fixed output format; the primary
    // buffer only remembers what was asked.
    m_state->format = *format;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::SetVolume(LONG volume)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!(m_state->flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    // MixLocked reads the volume once per block, so the change is heard from the next block on.
    m_state->volume = volume;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::SetPan(LONG pan)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!(m_state->flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    m_state->pan = pan;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::SetFrequency(DWORD frequency)
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    if (!(m_state->flags & DSBCAPS_CTRLFREQUENCY) || m_state->primary)
        return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    // DSBFREQUENCY_ORIGINAL is zero, which the mixer and GetFrequency read as the format's own
    // rate.
    m_state->frequency = frequency;
    return S_OK;
}

HRESULT IDirectSoundBuffer8::Stop()
{
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    // The position stays where it is, so a later Play resumes there; only reaching the end
    // rewinds.
    m_mixer->StopLocked(m_state.get());
    return S_OK;
}

// ---------------------------------------------------------------- device

IDirectSound8::IDirectSound8() : m_mixer(std::make_shared<Mixer>()) {}

IDirectSound8::~IDirectSound8()
{
    if (m_sdlDevice) {
        // A held device lock would keep the audio thread from finishing, and closing waits for
        // that thread. The close must also come before the mixer member goes, because the callback
        // uses it through a raw pointer.
        SetOutputPaused(false);
        SDL_CloseAudioDevice(m_sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool IDirectSound8::OpenOutput(DsOutput output)
{
    m_output = output;
    // Nothing is opened for Null; the sound advances only when RenderFrames is called.
    if (output == DsOutput::Null)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ov::Log(ov::LogLevel::Warning, "dsound", "no audio subsystem: %s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = DS_OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = DS_OUTPUT_CHANNELS;
    want.samples = 1024;
    want.callback = SdlAudioCallback;
    want.userdata = m_mixer.get();
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert to the hardware's format itself, so the callback can
    // count on 16-bit stereo at the output rate.
    m_sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_sdlDevice == 0) {
        ov::Log(ov::LogLevel::Warning, "dsound", "no audio device: %s", SDL_GetError());
        // Balances the init here, because the destructor quits the subsystem only when a device
        // was opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; without this the callback would never run.
    SDL_PauseAudioDevice(m_sdlDevice, 0);
    return true;
}

ULONG IDirectSound8::AddRef()
{
    return ++m_refs;
}

ULONG IDirectSound8::Release()
{
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT IDirectSound8::SetCooperativeLevel(HWND, DWORD level)
{
    if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY)
        return DSERR_INVALIDPARAM;
    // CreateSoundBuffer takes a level of zero as not yet set and refuses to work.
    m_level = level;
    return S_OK;
}

DWORD IDirectSound8::GetCooperativeLevel() const
{
    return m_level;
}

HRESULT IDirectSound8::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer8** out, void* outer)
{
    if (!desc || !out || outer || desc->dwSize != sizeof(DSBUFFERDESC))
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (m_level == 0)
        return DSERR_PRIOLEVELNEEDED;
    auto state = std::make_shared<BufferState>();
    state->flags = desc->dwFlags;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        // The primary buffer takes neither size nor format from the caller; SetFormat changes its
        // format afterwards.
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
            return DSERR_INVALIDPARAM;
        state->primary = true;
        // 22,050 Hz, 16-bit stereo is what GetFormat reports until SetFormat replaces it.
        state->format = {WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
        state->data = std::make_shared<std::vector<uint8_t>>();
    } else {
        if (!desc->lpwfxFormat || !ValidPcmFormat(*desc->lpwfxFormat))
            return DSERR_BADFORMAT;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        state->format = *desc->lpwfxFormat;
        state->format.cbSize = 0;
        const DWORD align = state->format.nBlockAlign;
        // Rounds down to whole frames, so 1001 bytes at 4 per frame become 1000, and fills with
        // silence, which is 128 for unsigned 8-bit samples.
        state->data = std::make_shared<std::vector<uint8_t>>(desc->dwBufferBytes / align * align,
                                                             state->format.wBitsPerSample == 8 ? 128 : 0);
    }
    *out = new IDirectSoundBuffer8(m_mixer, std::move(state));
    return S_OK;
}

HRESULT IDirectSound8::DuplicateSoundBuffer(IDirectSoundBuffer8* original, IDirectSoundBuffer8** out)
{
    if (!original || !out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    // The original's settings are read under the lock, as another thread may be changing them.
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    const BufferState& from = *original->m_state;
    if (from.primary || original->m_mixer != m_mixer)
        return DSERR_INVALIDCALL;
    // Position, playing and looping are not copied: the duplicate starts stopped at the beginning,
    // and later changes of volume, pan or frequency affect one buffer alone.
    auto state = std::make_shared<BufferState>();
    state->flags = from.flags;
    state->format = from.format;
    state->data = from.data;
    state->volume = from.volume;
    state->pan = from.pan;
    state->frequency = from.frequency;
    *out = new IDirectSoundBuffer8(m_mixer, std::move(state));
    return S_OK;
}

bool IDirectSound8::RenderFrames(int16_t* out, size_t frames)
{
    // With SDL output the callback already consumes the mix; a second reader would advance the
    // positions and take sound away from it.
    if (m_output != DsOutput::Null || !out)
        return false;
    std::lock_guard<std::mutex> hold(m_mixer->lock);
    m_mixer->MixLocked(out, frames);
    return true;
}

void IDirectSound8::SetOutputPaused(bool paused)
{
    // Holding SDL's device lock stops the audio thread before its next
    // callback, so nothing at all is written meanwhile (a paused SDL device
    // would go on writing silence).
    if (!m_sdlDevice || paused == m_held)
        return;
    // SDL runs the callback under this lock, so once it is taken no mix is in progress and the
    // mixer's own lock stays free for buffer calls. The thread that pauses must also be the one
    // that resumes, as the lock belongs to it.
    if (paused)
        SDL_LockAudioDevice(m_sdlDevice);
    else
        SDL_UnlockAudioDevice(m_sdlDevice);
    m_held = paused;
}

HRESULT DirectSoundCreate8(const void* device, IDirectSound8** out, void* outer)
{
    if (!out || device || outer)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    auto* ds = new IDirectSound8();
    if (!ds->OpenOutput(DsGetOutput())) {
        ds->Release();
        return DSERR_NODRIVER;
    }
    *out = ds;
    return S_OK;
}
