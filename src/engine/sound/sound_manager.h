// The process-wide sound manager: the DirectSound device and its primary
// buffer, 15,000 sound slots held in memory, 127 play channels fed from the
// slots' buffers and a pool of 1,024 duplicates, and the music and voice
// stream controllers. The platform's sound front owns the one instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/dsound/dsound.h"

namespace ov::sound {

class CBGMControl;

constexpr int SOUND_SLOT_COUNT = 15000;
constexpr int SOUND_CHANNEL_COUNT = 127;
constexpr int SOUND_POOL_COUNT = 1024;
constexpr int SOUND_MAX_DUPLICATES = 32;
constexpr int SOUND_EFFECT_COUNT = 47;
constexpr uint32_t SOUND_SLOT_LOOPED = 2;

struct SoundBufferEntry
{
    IDirectSoundBuffer8* buffer = nullptr;
    SoundBufferEntry* next = nullptr;
    int16_t channel = -1;
    int16_t slot = 0;
};

struct SoundSlot
{
    uint8_t loaded = 0;
    int16_t duplicates = 0;
    uint32_t frequency = 0;
    uint32_t flags = 0;
    SoundBufferEntry own;
    uint32_t length = 0;
};

class CSoundManager
{
public:
    CSoundManager();
    virtual ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Set by the constructor whether or not a device opened; the sound front
    // loads the effect bank only when it is set.
    bool IsReady() const { return m_ready; }

    int LoadEffectBank(const char* bankName);
    int LoadSlot(int slot, const char* name, bool looped, bool fromMemory, const void* image, size_t length);
    int FreeSlot(int slot);
    int ReleaseAll();
    void Play(int channel, int slot, int reserved, int volume, int pan);
    void StopChannel(int channel, uint8_t ignored = 0);
    int PlayMusic(const char* name, int ignored1, int ignored2, int level, int ignored3);
    bool StopMusic();
    bool SetMusicVolume(int level);
    void PlayVoice(const char* name, int level);
    bool StopVoice();
    void Update() {}

    IDirectSoundBuffer8* GetSlotBuffer(int slot) const;
    bool IsChannelPlaying(int channel) const;
    void SetChannelVolume(int channel, int level);
    void SetChannelPan(int channel, int level);
    void SetChannelPitch(int channel, int pitch);
    bool SetStreamVolumes(int level);

    // The open device (null when the game runs silent); the platform's
    // p_get_direct_sound and the movie player use it.
    static IDirectSound8* GetDevice();
    static IDirectSoundBuffer8* GetPrimaryBuffer();
    // The main window the device and the streams cooperate with; the draw
    // device stores it when it creates the window.
    static void SetMainWindow(HWND window);
    // Inspection for tools and tests.
    static const SoundSlot* GetSlot(int slot);
    CBGMControl* GetMusicControl() const;
    CBGMControl* GetVoiceControl() const;

private:
    static bool InitDevice();
    static void ReleaseDevice();
    static void StopChannelLocked(int channel);

    bool m_ready = false;
};

// Frequency for a pitch 0-16383 relative to the slot frequency f (8192 = f).
uint32_t SoundPitchToFrequency(uint32_t frequency, int pitch);

}  // namespace ov::sound
