// The software mixer behind our DirectSound device: the buffers' states and
// the one lock that the game's buffer calls and the audio callback share.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/dsound/dsound.h"

namespace ov::host::dsound_detail {

struct BufferState
{
    DWORD flags = 0;
    bool primary = false;
    WAVEFORMATEX format{};
    // Sample bytes; duplicates of a buffer share the same block.
    std::shared_ptr<std::vector<uint8_t>> data;
    LONG volume = 0;
    LONG pan = 0;
    DWORD frequency = 0; // 0: the format's own rate
    bool playing = false;
    bool looping = false;
    // Play position in sample frames, 32.32 fixed point (the fraction is
    // the resampling phase).
    uint64_t position = 0;
    // Copy handed out by Lock and written back by Unlock, so that the
    // caller never writes the block the mixer reads without the lock.
    std::vector<uint8_t> lockCopy;
    DWORD lockOffset = 0;
    bool locked = false;

    size_t FrameCount() const { return format.nBlockAlign ? data->size() / format.nBlockAlign : 0; }
};

class Mixer
{
public:
    std::mutex lock;
    // Buffers that play; the list keeps them alive until they stop.
    std::vector<std::shared_ptr<BufferState>> playing;

    // Mixes `frames` stereo frames into `out`; the caller holds `lock`.
    void MixLocked(int16_t* out, size_t frames);
    void StartLocked(const std::shared_ptr<BufferState>& state);
    void StopLocked(BufferState* state);

private:
    std::vector<int32_t> m_accumulator;
};

} // namespace ov::host::dsound_detail
