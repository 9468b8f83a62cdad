// Streaming of music and voices: a worker thread decodes an Ogg source and
// keeps a 409,600-byte ring buffer (10 blocks of 40,960 bytes) filled up to
// 9 blocks ahead of the play cursor. Looping streams start the source again
// at its end; play-once streams end by themselves after their audio.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/sound/ogg_decoder.h"
#include "host/dsound/dsound.h"

namespace ov::sound {

constexpr uint32_t STREAM_RING_BYTES = 409600;
constexpr uint32_t STREAM_BLOCK_BYTES = 40960;
constexpr int STREAM_LEAD_BLOCKS = 9;
constexpr uint32_t STREAM_SCRATCH_BYTES = 819200;

// Bytes queued between the play cursor and the write position; equal
// positions count as a full ring.
uint32_t StreamQueuedBytes(uint32_t writePosition, uint32_t playCursor);
// Whole blocks a refill pass writes (below 1: none).
int StreamBlocksToWrite(uint32_t queued, bool started);

// A binary semaphore with the Windows contract (initial count 0, maximum 1).
class StreamSemaphore
{
public:
    void Signal();
    // Takes the count when it is set; true when it was.
    bool TryTake();
    // Waits up to `ms` milliseconds; true when the count was taken.
    bool Wait(int ms);

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_signalled = false;
};

// The main thread's message pump, called while a stream is being waited
// for, so that the window stays responsive. Set by the platform layer.
using SoundMessagePump = void (*)();
void SetSoundMessagePump(SoundMessagePump pump);

// Waits without limit, pumping messages; true when signalled.
bool WaitSemaphorePumping(StreamSemaphore* semaphore);
// Tests without waiting, pumping messages; a signal found is put back.
bool PollSemaphorePumping(StreamSemaphore* semaphore);

using StreamOpenCallback = bool (*)(void* user);
using StreamCloseCallback = void (*)(void* user);

struct StreamContext
{
    IDirectSound8* device = nullptr;
    IDirectSoundBuffer8* buffer = nullptr;
    uint32_t writePosition = 0;
    OggDecoder decoder;
    std::thread worker;
    StreamSemaphore stop;
    StreamSemaphore done;
    StreamOpenCallback open = nullptr;
    StreamCloseCallback close = nullptr;
    OggReadCallback read = nullptr;
    OggRewindCallback rewind = nullptr;
    void* user = nullptr;
    bool started = false;
    bool playOnce = false;
    // Decoded bytes not yet written to the ring, from the start.
    std::vector<uint8_t> scratch;
    uint32_t waiting = 0;
    // Sum of real (decoded) bytes written, for the end of a play-once stream.
    uint64_t decodedTotal = 0;
};

// Starts a stream on `device`; true and the new context when it runs.
bool StartStream(StreamOpenCallback open, StreamCloseCallback close, OggReadCallback read,
                 OggRewindCallback rewind, void* user, HWND window, IDirectSound8* device,
                 StreamContext** out, int level, bool playOnce);
// Stops the worker, waits for it, frees the context. Null is ignored.
void StopStream(StreamContext* context);
bool SetStreamVolume(StreamContext* context, int level);
// Copies bytes into the ring at the write position (two spans at the wrap).
uint32_t WriteStreamData(StreamContext* context, const uint8_t* data, uint32_t bytes);
void ReleaseStreamBuffer(StreamContext* context);
// One refill pass (without the sleep); true when it met the end of the source.
bool StreamRefillPass(StreamContext* context);

}  // namespace ov::sound
