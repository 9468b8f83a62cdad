// A thin decoder over libogg and libvorbis that turns an Ogg Vorbis byte
// source into interleaved 16-bit PCM, step by step (streams) or whole
// (effects), and the in-memory Ogg source that feeds a stream.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::sound {

// Source callbacks: read up to `count` bytes (the number read, 0 at the
// end) and rewind to the start. `user` is the source object.
using OggReadCallback = size_t (*)(void* buffer, size_t count, void* user);
using OggRewindCallback = void (*)(void* user);

struct OggDecoder
{
    // Bytes asked of the source at a time.
    static constexpr size_t READ_SIZE = 4096;

    // True when the three Vorbis headers were read and synthesis is ready.
    // The source is the memory block when no read callback is given.
    bool Open(const void* memory, size_t length, OggReadCallback read, OggRewindCallback rewind, void* user);
    // Decodes at least `minimum` bytes (fewer only at the end of the
    // stream), writing at most `capacity`; 0 once the stream has ended.
    size_t Decode(void* out, size_t minimum, size_t capacity);
    // Clears every libogg and libvorbis state; safe to call twice.
    void Close();
    size_t ReadSource(void* buffer, size_t count);

    int Channels() const { return m_info.channels; }
    long SampleRate() const { return m_info.rate; }

    OggReadCallback m_read = nullptr;
    OggRewindCallback m_rewind = nullptr;
    void* m_user = nullptr;

private:
    enum State
    {
        NEEDS_PACKETS = 0,
        IN_PACKET = 1,
        ENDED = 2
    };
    bool ReadIntoSync();
    // Converts what libvorbis has ready; true once `minimum` is reached.
    bool Drain(uint8_t* out, size_t minimum, size_t capacity);

    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    ogg_sync_state m_sync{};
    ogg_page m_page{};
    ogg_stream_state m_stream{};
    ogg_packet m_packet{};
    const uint8_t* m_memory = nullptr;
    size_t m_memoryLength = 0;
    size_t m_memoryPos = 0;
    int m_samplesPerStep = 0;
    int m_state = NEEDS_PACKETS;
    bool m_ended = false;
    bool m_pageWasLast = false;
    size_t m_produced = 0;
    // Which states are initialised, so Close clears only those.
    bool m_syncReady = false, m_streamReady = false, m_infoReady = false, m_dspReady = false,
         m_blockReady = false;
};

// Decodes a whole Ogg Vorbis image; the decoder is closed afterwards but
// keeps the channel count and rate in `channels` and `rate`.
bool DecodeOggImage(std::vector<uint8_t>* pcm, const void* image, size_t length, int* channels, long* rate);
// Reads the file whole and decodes it; false when it cannot be read.
bool DecodeOggFile(const std::string& path, std::vector<uint8_t>* pcm, int* channels, long* rate);

// One float sample as the game hears it: x 32767 truncated toward zero,
// limited to -32768 .. 32767.
int16_t OggSampleToInt16(float x);

struct StreamContext;

// One Ogg file held whole in memory, served to a stream as its byte source.
class COggData
{
public:
    COggData() = default;
    virtual ~COggData();
    COggData(const COggData&) = delete;
    COggData& operator=(const COggData&) = delete;

    bool LoadFile(const std::string& path);
    size_t Read(void* buffer, size_t count);
    void Rewind() { m_position = 0; }

    StreamContext* GetStream() const { return m_stream; }
    void SetStream(StreamContext* stream) { m_stream = stream; }
    void ForgetStream() { m_stream = nullptr; }

    // Callbacks for OggDecoder and StartStream; `user` is the COggData.
    static size_t ReadCallback(void* buffer, size_t count, void* user);
    static void RewindCallback(void* user);

private:
    std::vector<uint8_t> m_image;
    StreamContext* m_stream = nullptr;
    size_t m_position = 0;
};

}  // namespace ov::sound
