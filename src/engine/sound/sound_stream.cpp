// The stream workers and their ring arithmetic.
#include "engine/sound/sound_stream.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/sound/sound_levels.h"
#include "host/base/log.h"

namespace ov::sound {

namespace {

// Atomic because one thread may set the pump while another reads it.
std::atomic<SoundMessagePump> g_pump{nullptr};

void Pump()
{
    if (SoundMessagePump pump = g_pump.load())
        pump();
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Last step of both workers. The decoder is closed before its source, and `done` is signalled last
// because StopStream may free the context after that.
void FinishWorker(StreamContext* c)
{
    if (c->buffer)
        c->buffer->Stop();
    c->decoder.Close();
    if (c->close)
        c->close(c->user);
    ReleaseStreamBuffer(c);
    c->done.Signal();
}

// Every 10 ms tops up the ring until told to stop. At the end of the source the buffer keeps
// playing what is queued while the decoder starts over.
void LoopingStreamWorker(StreamContext* c)
{
    while (true) {
        Sleep(10);
        if (PollSemaphorePumping(&c->stop))
            break;
        if (StreamRefillPass(c)) {
            // Start the music again from its beginning.
            c->decoder.Close();
            // The source must be back at its start before the decoder opens, since Open reads the
            // Vorbis headers again.
            if (c->rewind)
                c->rewind(c->user);
            c->decoder.Open(nullptr, 0, c->read, c->rewind, c->user);
        }
    }
    FinishWorker(c);
}

// Runs in two phases: fill the ring until the source has ended and nothing waits, then watch the
// play cursor until the last real byte has been played.
void OnceStreamWorker(StreamContext* c)
{
    bool stopped = false;
    bool sourceEnded = false;
    while (true) {
        Sleep(10);
        if (PollSemaphorePumping(&c->stop)) {
            stopped = true;
            break;
        }
        if (sourceEnded && c->waiting == 0)
            break;
        if (StreamRefillPass(c) && !sourceEnded) {
            sourceEnded = true;
            c->decoder.Close();
        }
    }
    if (!stopped && c->buffer) {
        // Writing began at ring position 0, so the audio ends at the decoded total modulo the
        // ring: 1,000,000 bytes end at 180,800. The silence added at the end is not counted.
        const uint32_t end = static_cast<uint32_t>(c->decodedTotal % STREAM_RING_BYTES);
        // How far the cursor is past the end, around the ring. It grows while the cursor
        // approaches and drops to about 0 on passing: with end 100,000, cursor 50,000 gives
        // 359,600, 99,999 gives 409,599 and 100,000 gives 0.
        auto distance = [end](uint32_t cursor) {
            return (cursor + STREAM_RING_BYTES - end) % STREAM_RING_BYTES;
        };
        DWORD cursor = 0;
        c->buffer->GetCurrentPosition(&cursor, nullptr);
        uint32_t d0 = distance(cursor);
        // The cursor is exactly at the end; a full ring as the start value makes the first check
        // below finish.
        if (d0 == 0)
            d0 = STREAM_RING_BYTES;
        while (true) {
            Sleep(1);
            if (PollSemaphorePumping(&c->stop))
                break;
            DWORD status = 0;
            // A buffer that no longer plays has a cursor that no longer moves, so waiting on would
            // not end.
            if (FAILED(c->buffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING))
                break;
            if (FAILED(c->buffer->GetCurrentPosition(&cursor, nullptr)) || distance(cursor) < d0)
                break;
        }
    }
    FinishWorker(c);
}

} // namespace

// Both positions must be below the ring size. Write 40,960 with cursor 368,640 gives 81,920, two
// blocks across the wrap.
uint32_t StreamQueuedBytes(uint32_t writePosition, uint32_t playCursor)
{
    if (playCursor < writePosition)
        return writePosition - playCursor;
    return writePosition + STREAM_RING_BYTES - playCursor;
}

// The division rounds down: 368,639 queued bytes count as 8 blocks, so one is written, making
// 409,599. The queue thus stays short of a full ring and does not overwrite unplayed data. Before
// the start both positions are 0, which would read as full, so the full lead is asked for
// directly.
int StreamBlocksToWrite(uint32_t queued, bool started)
{
    if (!started)
        return STREAM_LEAD_BLOCKS;
    return STREAM_LEAD_BLOCKS - static_cast<int>(queued / STREAM_BLOCK_BYTES);
}

// Signals do not add up: two before a take count as one.
void StreamSemaphore::Signal()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_signalled = true;
    }
    m_cv.notify_all();
}

bool StreamSemaphore::TryTake()
{
    std::lock_guard<std::mutex> hold(m_lock);
    bool was = m_signalled;
    m_signalled = false;
    return was;
}

bool StreamSemaphore::Wait(int ms)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The condition covers both a signal given before the wait and a wake-up without one.
    if (!m_cv.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_signalled; }))
        return false;
    m_signalled = false;
    return true;
}

void SetSoundMessagePump(SoundMessagePump pump)
{
    g_pump = pump;
}

// Waits in steps of 5 ms and runs the pump on the calling thread between them.
bool WaitSemaphorePumping(StreamSemaphore* semaphore)
{
    while (!semaphore->Wait(5))
        Pump();
    return true;
}

bool PollSemaphorePumping(StreamSemaphore* semaphore)
{
    if (semaphore->TryTake()) {
        // Put back so that `stop` stays set for later tests.
        semaphore->Signal();
        return true;
    }
    return false;
}

// Returns the bytes copied, or 0 on failure. `bytes` must not exceed the ring, as one subtraction
// handles the wrap: 81,920 bytes at 368,640 are split into 40,960 and 40,960, and the position
// becomes 40,960.
uint32_t WriteStreamData(StreamContext* c, const uint8_t* data, uint32_t bytes)
{
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (!c->buffer || FAILED(c->buffer->Lock(c->writePosition, bytes, &part1, &bytes1, &part2, &bytes2, 0)))
        return 0;
    std::memcpy(part1, data, bytes1);
    if (part2 && bytes2)
        std::memcpy(part2, data + bytes1, bytes2);
    const uint32_t copied = bytes1 + bytes2;
    c->writePosition += copied;
    if (c->writePosition >= STREAM_RING_BYTES)
        c->writePosition -= STREAM_RING_BYTES;
    if (FAILED(c->buffer->Unlock(part1, bytes1, part2, bytes2)))
        return 0;
    return copied;
}

bool StreamRefillPass(StreamContext* c)
{
    DWORD cursor = 0;
    if (!c->buffer || FAILED(c->buffer->GetCurrentPosition(&cursor, nullptr)))
        return false;
    const int blocks = StreamBlocksToWrite(StreamQueuedBytes(c->writePosition, cursor), c->started);
    if (blocks < 1)
        return false;
    const uint32_t bytes = static_cast<uint32_t>(blocks) * STREAM_BLOCK_BYTES;
    bool ended = false;
    // The decoder may deliver more than needed. The surplus stays in the scratch buffer, goes out
    // first in the next pass and reduces what that pass decodes.
    if (bytes > c->waiting) {
        const uint32_t needed = bytes - c->waiting;
        size_t n =
            c->decoder.Decode(c->scratch.data() + c->waiting, needed, STREAM_SCRATCH_BYTES - c->waiting);
        c->waiting += static_cast<uint32_t>(n);
        c->decodedTotal += n;
        // A source that ends exactly on the last needed byte is noticed only by the next pass,
        // which then writes silence.
        if (n < needed) {
            // The source has ended: silence completes the last block.
            std::memset(c->scratch.data() + c->waiting, 0, needed - n);
            c->waiting += static_cast<uint32_t>(needed - n);
            ended = true;
        }
    }
    WriteStreamData(c, c->scratch.data(), bytes);
    std::memmove(c->scratch.data(), c->scratch.data() + bytes, c->waiting - bytes);
    c->waiting -= bytes;
    // Playback starts only after the first 9 blocks are in the ring, and loops because the buffer
    // is used as a ring.
    if (!c->started) {
        c->started = true;
        c->buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    return ended;
}

void ReleaseStreamBuffer(StreamContext* c)
{
    if (c->buffer) {
        c->buffer->Release();
        c->buffer = nullptr;
    }
}

bool SetStreamVolume(StreamContext* c, int level)
{
    return c && c->buffer && SUCCEEDED(c->buffer->SetVolume(SoundLevelToVolume(level)));
}

// Prepares everything on the caller's thread and starts the worker last. After that, read, rewind
// and close run on the worker, so `user` must stay valid until StopStream returns. On failure
// `out` stays null.
bool StartStream(StreamOpenCallback open, StreamCloseCallback close, OggReadCallback read,
                 OggRewindCallback rewind, void* user, HWND window, IDirectSound8* device,
                 StreamContext** out, int level, bool playOnce)
{
    *out = nullptr;
    // A looping stream needs rewind to start its source again; a play-once stream can do without.
    if (!read || (!playOnce && !rewind) || !device)
        return false;
    auto* c = new StreamContext();
    c->device = device;
    c->open = open;
    c->close = close;
    c->read = read;
    c->rewind = rewind;
    c->user = user;
    auto fail = [c](const char* why) {
        ov::Log(ov::LogLevel::Warning, "sound", "stream not started: %s", why);
        c->decoder.Close();
        ReleaseStreamBuffer(c);
        delete c;
        return false;
    };
    if (open && !open(user))
        return fail("source did not open");
    if (!c->decoder.Open(nullptr, 0, read, rewind, user))
        return fail("no Vorbis headers");
    if (FAILED(device->SetCooperativeLevel(window, DSSCL_PRIORITY)))
        return fail("cooperative level refused");
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(c->decoder.Channels());
    format.nSamplesPerSec = static_cast<DWORD>(c->decoder.SampleRate());
    format.wBitsPerSample = 16;
    // Two bytes a sample: stereo at 44100 Hz gives 4 bytes a frame and 176,400 a second, so the
    // ring holds about 2.3 seconds.
    format.nBlockAlign = static_cast<WORD>(2 * format.nChannels);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    // Volume control is needed by SetStreamVolume, and global focus keeps the stream audible when
    // another window is active.
    desc.dwFlags =
        DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = STREAM_RING_BYTES;
    desc.lpwfxFormat = &format;
    if (FAILED(device->CreateSoundBuffer(&desc, &c->buffer, nullptr)))
        return fail("streaming buffer refused");
    c->writePosition = 0;
    SetStreamVolume(c, level);
    if (FAILED(c->buffer->SetCurrentPosition(0)))
        return fail("position refused");
    c->scratch.assign(STREAM_SCRATCH_BYTES, 0);
    c->started = false;
    c->playOnce = playOnce;
    c->worker = std::thread(playOnce ? OnceStreamWorker : LoopingStreamWorker, c);
    *out = c;
    return true;
}

// Also needed for a play-once stream that ended by itself: its worker has signalled `done`, but
// only this frees the context. It must not be called from the worker, which would wait for itself.
void StopStream(StreamContext* c)
{
    if (!c)
        return;
    c->stop.Signal();
    WaitSemaphorePumping(&c->done);
    // `done` can be seen while the worker is still leaving Signal, so the thread is joined before
    // the context is deleted.
    if (c->worker.joinable())
        c->worker.join();
    delete c;
}

}  // namespace ov::sound
