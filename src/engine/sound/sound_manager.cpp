// The sound manager: slots, channels, the duplicate pool and the device.
// Play, StopChannel and ReleaseAll hold the sound lock while they touch the
// channel table, the slot chains and the pool (the lock is recursive: Play
// stops a channel inside its own lock).
#include "engine/sound/sound_manager.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sound/bgm_control.h"
#include "engine/sound/sound_files.h"
#include "engine/sound/sound_levels.h"
#include "engine/sound/wave_data.h"
#include "engine/sound/wave_image.h"
#include "host/base/log.h"

namespace ov::sound {

namespace {

// One process-wide block behind the static accessors. A null device means the game is silent, and
// the functions that need the device test for that first.
struct SoundState
{
    IDirectSound8* device = nullptr;
    IDirectSoundBuffer8* primary = nullptr;
    HWND window = nullptr;
    bool once = false;
    // Non-zero once sounds are loaded. At 0 Play, FreeSlot and StopChannelLocked return at once,
    // and ReleaseAll has nothing to release.
    uint32_t soundsActive = 0;
    SoundSlot slots[SOUND_SLOT_COUNT];
    SoundBufferEntry pool[SOUND_POOL_COUNT];
    // Borrowed pointers to a slot's own entry or to a pool entry. A sound that runs out by itself
    // keeps its channel until the channel is stopped or the entry is reused or freed.
    SoundBufferEntry* channels[SOUND_CHANNEL_COUNT] = {};
    // The lock named "sounddeive_win" in the game.
    std::recursive_mutex lock;
    std::unique_ptr<CBGMControl> music;
    std::unique_ptr<CBGMControl> voice;
};

SoundState& S()
{
    // Allocated once and not deleted, so the state and its lock outlive the destructors of static
    // objects at exit.
    static SoundState* state = new SoundState();
    return *state;
}

bool InRange(int v, int count)
{
    return v >= 0 && v < count;
}

// `ok` is false for a null buffer or a failed status call; callers need it to tell a stopped
// buffer from one whose state is unknown.
bool IsPlaying(IDirectSoundBuffer8* buffer, bool* ok)
{
    DWORD status = 0;
    *ok = buffer && SUCCEEDED(buffer->GetStatus(&status));
    return *ok && (status & DSBSTATUS_PLAYING);
}

void StopAndRewind(IDirectSoundBuffer8* buffer)
{
    bool ok;
    if (IsPlaying(buffer, &ok)) {
        buffer->Stop();
        buffer->SetCurrentPosition(0);
    }
}

// Drops the entry's buffer reference. Play takes a pool entry with a null buffer as free, so this
// is also how a duplicate returns to the pool.
void ClearEntry(SoundBufferEntry* e)
{
    if (e->buffer)
        e->buffer->Release();
    e->buffer = nullptr;
    e->next = nullptr;
    e->channel = -1;
}

// Overwrites the pointers without releasing anything, so live buffers must go through ClearEntry
// first.
void ResetPoolAndChannels()
{
    SoundState& s = S();
    for (auto& e : s.pool)
        e = SoundBufferEntry{};
    std::fill(std::begin(s.channels), std::end(s.channels), nullptr);
}

} // namespace

// Below 8192 the frequency falls linearly to half, above it rises to almost double. With f =
// 44100, pitch 0 gives 22050, 4096 gives 33075 and 12288 gives 66150. The 64-bit pitch makes the
// products 64-bit too, so they cannot overflow.
uint32_t SoundPitchToFrequency(uint32_t f, int pitch)
{
    const uint64_t p = static_cast<uint64_t>(std::clamp(pitch, 0, 16383));
    if (p < 8192)
        return static_cast<uint32_t>(f - (f / 2) * (8192 - p) / 8192);
    return static_cast<uint32_t>(f + (p - 8192) * f / 8192);
}

CSoundManager::CSoundManager()
{
    SoundState& s = S();
    // The device is tried once, even if it fails; the destructor clears the flag so that a later
    // manager tries again.
    if (!s.once) {
        if (!InitDevice())
            ov::Log(ov::LogLevel::Warning, "sound", "no sound device; the game runs silent");
        s.once = true;
    }
    m_ready = true;
    ReleaseAll();
}

// Buffers go before the device that created them.
CSoundManager::~CSoundManager()
{
    ReleaseAll();
    ReleaseDevice();
    S().once = false;
}

bool CSoundManager::InitDevice()
{
    SoundState& s = S();
    if (s.device)
        return true;
    if (FAILED(DirectSoundCreate8(nullptr, &s.device, nullptr)) || !s.device) {
        s.device = nullptr;
        return false;
    }
    // Falls back to the normal level when priority is refused.
    if (FAILED(s.device->SetCooperativeLevel(s.window, DSSCL_PRIORITY)) &&
        FAILED(s.device->SetCooperativeLevel(s.window, DSSCL_NORMAL))) {
        ReleaseDevice();
        return false;
    }
    // A primary buffer is described without size or format, so its format is set afterwards: 44100
    // samples x 4 bytes = 176400 bytes a second.
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    if (FAILED(s.device->CreateSoundBuffer(&desc, &s.primary, nullptr)) ||
        FAILED(s.primary->SetFormat(&format))) {
        ReleaseDevice();
        return false;
    }
    s.music = std::make_unique<CBGMControl>(s.window, s.device, 0);
    s.voice = std::make_unique<CBGMControl>(s.window, s.device, 1);
    ResetPoolAndChannels();
    return true;
}

// The stream controllers were given the device pointer, so they are destroyed before the device is
// released. Also used to undo a half-finished InitDevice, hence the test of the primary buffer.
void CSoundManager::ReleaseDevice()
{
    SoundState& s = S();
    if (!s.device)
        return;
    s.music.reset();
    s.voice.reset();
    if (s.primary)
        s.primary->Release();
    s.primary = nullptr;
    s.device->Release();
    s.device = nullptr;
}

IDirectSound8* CSoundManager::GetDevice()
{
    return S().device;
}
IDirectSoundBuffer8* CSoundManager::GetPrimaryBuffer()
{
    return S().primary;
}
void CSoundManager::SetMainWindow(HWND window)
{
    S().window = window;
}
const SoundSlot* CSoundManager::GetSlot(int slot)
{
    return InRange(slot, SOUND_SLOT_COUNT) ? &S().slots[slot] : nullptr;
}
CBGMControl* CSoundManager::GetMusicControl() const
{
    return S().music.get();
}
CBGMControl* CSoundManager::GetVoiceControl() const
{
    return S().voice.get();
}

// The bank name is ignored: slots 1 to 47 get SOUND\SE01.OGG to SOUND\SE47.OGG. Music is stopped
// and all earlier slots are dropped first. A file that fails leaves its own slot empty and the
// loop goes on.
int CSoundManager::LoadEffectBank(const char*)
{
    StopMusic();
    ReleaseAll();
    ResetPoolAndChannels();
    char name[32];
    for (int n = 1; n <= SOUND_EFFECT_COUNT; ++n) {
        std::snprintf(name, sizeof name, "SOUND\\SE%02d.OGG", n);
        LoadSlot(n, name, false, false, nullptr, 0);
    }
    S().soundsActive = 1;
    return 0;
}

// Returns 1 only when the slot holds a playable buffer. The old sound is freed before the new one
// is read, so a failed load leaves the slot empty, and a null name simply unloads it.
int CSoundManager::LoadSlot(int index, const char* name, bool looped, bool fromMemory, const void* image,
                            size_t length)
{
    SoundState& s = S();
    if (!s.device || !InRange(index, SOUND_SLOT_COUNT))
        return 0;
    FreeSlot(index);
    if (!name)
        return 0;
    SoundSlot& slot = s.slots[index];
    slot.flags = looped ? SOUND_SLOT_LOOPED : 0;
    slot.own = SoundBufferEntry{};
    slot.length = 0;

    IDirectSoundBuffer8* buffer = nullptr;
    uint32_t dataLength = 0;
    if (!fromMemory) {
        std::string path;
        if (!MakeSoundDiskPath(name, &path))
            return 0;
        CWaveData wave;
        if (wave.Load(path)) {
            dataLength = wave.GetDataSize();
            buffer = CreateSoundBufferFromWave(s.device, wave);
        }
    } else {
        std::vector<uint8_t> data;
        WAVEFORMATEX format{};
        size_t n = DecodeSoundImage(static_cast<const uint8_t*>(image), length, &data, &format);
        if (n > 0) {
            dataLength = static_cast<uint32_t>(n);
            buffer = CreateSoundBufferFromPcm(s.device, format, data.data(), n);
        }
    }
    // A load that gave no bytes counts as failed even if a buffer was made, so that buffer is
    // released here.
    if (dataLength == 0 || !buffer) {
        if (buffer)
            buffer->Release();
        ov::Log(ov::LogLevel::Warning, "sound", "slot %d left empty: %s", index, name);
        return 0;
    }
    slot.loaded = 1;
    slot.own.buffer = buffer;
    slot.length = dataLength;
    DWORD frequency = 0;
    // Play and SetChannelPitch start from this value. If it cannot be read it stays 0, which
    // DirectSound takes as the buffer's original frequency.
    slot.frequency = SUCCEEDED(buffer->GetFrequency(&frequency)) ? frequency : 0;
    s.soundsActive = 1;
    return 1;
}

int CSoundManager::FreeSlot(int index)
{
    SoundState& s = S();
    if (!s.soundsActive || !s.device || !InRange(index, SOUND_SLOT_COUNT) || !s.slots[index].loaded)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    SoundSlot& slot = s.slots[index];
    // Channels let go first, so that none is left pointing at an entry whose buffer is released
    // below.
    for (auto& channel : s.channels)
        if (channel && channel->slot == index)
            channel = nullptr;
    for (SoundBufferEntry* e = slot.own.next; e;) {
        // ClearEntry wipes the link, so the next entry is read beforehand.
        SoundBufferEntry* next = e->next;
        StopAndRewind(e->buffer);
        ClearEntry(e);
        e = next;
    }
    StopAndRewind(slot.own.buffer);
    ClearEntry(&slot.own);
    slot.loaded = 0;
    slot.duplicates = 0;
    return 0;
}

// Frees all slots and duplicates but keeps the device and the streams. After it, sounds can be
// played again only once something is loaded.
int CSoundManager::ReleaseAll()
{
    SoundState& s = S();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.soundsActive) {
        // StopChannel takes the lock again and does nothing when soundsActive is 0, so the flag is
        // cleared only at the end.
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c)
            StopChannel(c);
        for (auto& e : s.pool)
            ClearEntry(&e);
        for (auto& slot : s.slots) {
            ClearEntry(&slot.own);
            slot.loaded = 0;
            slot.duplicates = 0;
            slot.length = 0;
        }
        ResetPoolAndChannels();
    }
    s.soundsActive = 0;
    return 0;
}

// Starts a slot on a channel, replacing what the channel played. The slot's own buffer is used if
// idle, then an idle duplicate, then a new duplicate. When none can be had the request is dropped
// without a message, but the channel's previous sound has already been stopped. `reserved` only
// has to lie in 0-127.
void CSoundManager::Play(int channel, int index, int reserved, int volume, int pan)
{
    SoundState& s = S();
    if (!s.soundsActive || !InRange(channel, SOUND_CHANNEL_COUNT) || !InRange(reserved, 128) || !s.device ||
        !InRange(index, SOUND_SLOT_COUNT) || !s.slots[index].loaded)
        return;
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    SoundSlot& slot = s.slots[index];
    if (s.channels[channel])
        StopChannelLocked(channel);

    SoundBufferEntry* chosen = nullptr;
    // Walks the slot's own entry, then its duplicates, and takes the first that is not playing.
    for (SoundBufferEntry* e = &slot.own; e; e = e->next) {
        bool ok;
        bool playing = IsPlaying(e->buffer, &ok);
        if (!ok)
            return;
        if (!playing) {
            chosen = e;
            break;
        }
    }
    // The idle entry may still be tied to the channel it last ran out on. If channel 3 played this
    // slot to its end and channel 5 now reuses the entry, channel 3 must be emptied, or stopping
    // it would cut off channel 5.
    if (chosen && chosen->channel >= 0) {
        s.channels[chosen->channel] = nullptr;
        chosen->channel = -1;
    }
    if (!chosen) {
        // With the limit of 32 duplicates, a slot can sound at most 33 times at once.
        if (slot.duplicates >= SOUND_MAX_DUPLICATES)
            return;
        SoundBufferEntry* free = nullptr;
        for (auto& e : s.pool)
            if (!e.buffer) {
                free = &e;
                break;
            }
        if (!free || FAILED(s.device->DuplicateSoundBuffer(slot.own.buffer, &free->buffer)) ||
            !free->buffer) {
            // A null buffer keeps the pool entry marked as free.
            if (free)
                free->buffer = nullptr;
            return;
        }
        // The duplicate goes in directly behind the slot's own entry, which stays the head of the
        // chain; FreeSlot finds it there.
        free->next = slot.own.next;
        slot.own.next = free;
        free->channel = -1;
        ++slot.duplicates;
        chosen = free;
    }
    // Buffers are reused, so volume, pan and frequency are set each time to clear what the last
    // play or SetChannelPitch left behind.
    IDirectSoundBuffer8* b = chosen->buffer;
    if (FAILED(b->SetVolume(SoundLevelToVolume(volume))) || FAILED(b->SetPan(SoundLevelToPan(pan))) ||
        FAILED(b->SetFrequency(slot.frequency)) ||
        FAILED(b->Play(0, 0, (slot.flags & SOUND_SLOT_LOOPED) ? DSBPLAY_LOOPING : 0)))
        return;
    // The entry and the channel are tied both ways, and only after the buffer has started.
    // FreeSlot relies on `slot` to find the channels of a slot.
    s.channels[channel] = chosen;
    chosen->channel = static_cast<int16_t>(channel);
    chosen->slot = static_cast<int16_t>(index);
}

void CSoundManager::StopChannel(int channel, uint8_t)
{
    SoundState& s = S();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    StopChannelLocked(channel);
}

// The caller must hold the lock. The buffer is rewound so that its next play begins at the start,
// and a sound that has already run out just has its channel link undone.
void CSoundManager::StopChannelLocked(int channel)
{
    SoundState& s = S();
    if (!s.soundsActive || !s.device || !InRange(channel, SOUND_CHANNEL_COUNT) || !s.channels[channel])
        return;
    SoundBufferEntry* e = s.channels[channel];
    bool ok;
    bool playing = IsPlaying(e->buffer, &ok);
    if (!ok)
        return;
    if (playing) {
        e->buffer->Stop();
        e->buffer->SetCurrentPosition(0);
    }
    e->channel = -1;
    s.channels[channel] = nullptr;
}

// The slot keeps its reference, so the pointer is borrowed and ends with FreeSlot or ReleaseAll.
IDirectSoundBuffer8* CSoundManager::GetSlotBuffer(int index) const
{
    const SoundSlot* slot = GetSlot(index);
    return slot && slot->loaded ? slot->own.buffer : nullptr;
}

bool CSoundManager::IsChannelPlaying(int channel) const
{
    SoundState& s = S();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (!InRange(channel, SOUND_CHANNEL_COUNT) || !s.channels[channel])
        return false;
    bool ok;
    return IsPlaying(s.channels[channel]->buffer, &ok);
}

// Acts on the sound now playing and does nothing on an idle channel; the next Play sets its own
// level.
void CSoundManager::SetChannelVolume(int channel, int level)
{
    if (IsChannelPlaying(channel))
        S().channels[channel]->buffer->SetVolume(SoundLevelToVolume(level));
}

void CSoundManager::SetChannelPan(int channel, int level)
{
    if (IsChannelPlaying(channel))
        S().channels[channel]->buffer->SetPan(SoundLevelToPan(level));
}

void CSoundManager::SetChannelPitch(int channel, int pitch)
{
    if (!IsChannelPlaying(channel))
        return;
    // The pitch is applied to the slot's loaded frequency, not the buffer's present one, so
    // repeated calls do not add up.
    SoundBufferEntry* e = S().channels[channel];
    const SoundSlot* slot = GetSlot(e->slot);
    if (slot)
        e->buffer->SetFrequency(SoundPitchToFrequency(slot->frequency, pitch));
}

// Reaches the music only; a voice keeps its level.
bool CSoundManager::SetStreamVolumes(int level)
{
    return SetMusicVolume(level);
}

// Returns 0 in every case, so the result does not tell whether music started. The name's last
// three letters become OGG whatever extension the caller gave.
int CSoundManager::PlayMusic(const char* name, int, int, int level, int)
{
    SoundState& s = S();
    if (!s.device || !s.music)
        return 0;
    std::string path;
    if (!MakeSoundDiskPath(name, &path))
        return 0;
    ReplaceLastThree(&path, "OGG");
    s.music->Play(path, level, false);
    return 0;
}

bool CSoundManager::StopMusic()
{
    return S().music ? S().music->Stop() : false;
}

bool CSoundManager::SetMusicVolume(int level)
{
    return S().music ? S().music->SetVolume(level) : false;
}

// Has its own controller, so a voice and music each have a stream to themselves.
void CSoundManager::PlayVoice(const char* name, int level)
{
    SoundState& s = S();
    if (!s.device || !s.voice)
        return;
    std::string path;
    if (!MakeSoundDiskPath(name, &path))
        return;
    ReplaceLastThree(&path, "OGG");
    s.voice->Play(path, level, true);
}

bool CSoundManager::StopVoice()
{
    return S().voice ? S().voice->Stop() : false;
}

}  // namespace ov::sound
