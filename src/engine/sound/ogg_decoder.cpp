// Ogg Vorbis decoding through libogg's sync, page, stream and packet calls
// and libvorbis' header, synthesis, block and PCM calls. Samples are
// converted as the game always heard them: x 32767, truncated toward zero.
#include "engine/sound/ogg_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/sound/sound_files.h"
#include "engine/sound/sound_stream.h"

namespace ov::sound {

// Turns Ogg Vorbis bytes into interleaved 16-bit PCM on demand. Open reads the headers; Decode
// then pulls data through sync, pages and packets into Drain, which converts and copies it, with
// m_state remembering samples left over between calls. A failed Open leaves some library states
// initialised, and the ready flags tell Close which to clear. DecodeOggImage runs the decoder to
// the end, while COggData serves its bytes to a stream through callbacks. In OggSampleToInt16, NaN
// becomes 0 and the limits are tested before the cast, since casting an out-of-range float is
// undefined.
int16_t OggSampleToInt16(float x)
{
    float f = x * 32767.0f;
    if (!(f == f))
        return 0;
    if (f >= 32767.0f)
        return 32767;
    if (f <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(f);
}

// A read callback takes precedence over the memory block. The block is not copied, so it must
// outlive decoding.
size_t OggDecoder::ReadSource(void* buffer, size_t count)
{
    if (m_read)
        return m_read(buffer, count, m_user);
    if (!m_memory || m_memoryPos >= m_memoryLength)
        return 0;
    size_t n = std::min(count, m_memoryLength - m_memoryPos);
    std::memcpy(buffer, m_memory + m_memoryPos, n);
    m_memoryPos += n;
    return n;
}

bool OggDecoder::ReadIntoSync()
{
    // The buffer belongs to the sync state, which learns from ogg_sync_wrote how many of the
    // requested bytes are real.
    char* buffer = ogg_sync_buffer(&m_sync, READ_SIZE);
    if (!buffer)
        return false;
    size_t n = ReadSource(buffer, READ_SIZE);
    ogg_sync_wrote(&m_sync, static_cast<long>(n));
    return n > 0;
}

bool OggDecoder::Open(const void* memory, size_t length, OggReadCallback read, OggRewindCallback rewind,
                      void* user)
{
    // Closing first allows reuse of the decoder and leaves the state at ENDED, so Decode returns 0
    // if this Open fails.
    Close();
    if (!read && (!memory || length == 0))
        return false;
    m_memory = static_cast<const uint8_t*>(memory);
    m_memoryLength = length;
    m_memoryPos = 0;
    m_read = read;
    m_rewind = rewind;
    m_user = user;
    ogg_sync_init(&m_sync);
    m_syncReady = true;

    ReadIntoSync();
    // The first page must come whole out of this first read of up to 4096 bytes; no second read is
    // tried for it.
    if (ogg_sync_pageout(&m_sync, &m_page) != 1)
        return false;
    ogg_stream_init(&m_stream, ogg_page_serialno(&m_page));
    m_streamReady = true;
    vorbis_info_init(&m_info);
    vorbis_comment_init(&m_comment);
    m_infoReady = true;
    if (ogg_stream_pagein(&m_stream, &m_page) < 0 || ogg_stream_packetout(&m_stream, &m_packet) != 1 ||
        vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) < 0)
        return false;

    int headers = 1;
    while (headers < 3) {
        // A negative result means bytes were skipped to find a page start; neither branch below
        // applies and the loop asks again.
        int r = ogg_sync_pageout(&m_sync, &m_page);
        if (r == 1) {
            if (ogg_stream_pagein(&m_stream, &m_page) < 0)
                continue; // a page of another stream
            while (headers < 3) {
                int p = ogg_stream_packetout(&m_stream, &m_packet);
                if (p == 0)
                    break;
                if (p < 0 || vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) < 0)
                    return false;
                ++headers;
            }
        } else if (r == 0 && !ReadIntoSync()) {
            return false;
        }
    }
    if (m_info.channels <= 0)
        return false;
    // One step must fit the 4096 samples of the buffer in Drain: stereo gives 2048 frames, or 8192
    // bytes.
    m_samplesPerStep = 4096 / m_info.channels;
    if (m_samplesPerStep == 0 || vorbis_synthesis_init(&m_dsp, &m_info) != 0)
        return false;
    m_dspReady = true;
    vorbis_block_init(&m_dsp, &m_block);
    m_blockReady = true;
    m_state = NEEDS_PACKETS;
    m_ended = false;
    m_pageWasLast = false;
    m_produced = 0;
    return true;
}

bool OggDecoder::Drain(uint8_t* out, size_t minimum, size_t capacity)
{
    float** pcm = nullptr;
    int ready;
    int16_t converted[4096];
    const int channels = m_info.channels;
    while ((ready = vorbis_synthesis_pcmout(&m_dsp, &pcm)) > 0) {
        int m = std::min(ready, m_samplesPerStep);
        for (int i = 0; i < m; ++i)
            for (int c = 0; c < channels; ++c)
                converted[i * channels + c] = OggSampleToInt16(pcm[c][i]);
        size_t bytes = static_cast<size_t>(m) * channels * 2;
        size_t room = capacity > m_produced ? capacity - m_produced : 0;
        // All m frames are consumed below even if the copy is cut short, so the caller should
        // offer room for the minimum plus one step of up to 8192 bytes.
        size_t copy = std::min(bytes, room);
        std::memcpy(out + m_produced, converted, copy);
        m_produced += copy;
        vorbis_synthesis_read(&m_dsp, m);
        // libvorbis may still hold samples here; IN_PACKET makes the next Decode drain them before
        // it takes a new packet.
        if (m_produced >= minimum) {
            m_state = IN_PACKET;
            return true;
        }
    }
    m_state = NEEDS_PACKETS;
    return false;
}

size_t OggDecoder::Decode(void* outVoid, size_t minimum, size_t capacity)
{
    auto* out = static_cast<uint8_t*>(outVoid);
    m_produced = 0;
    if (m_state == ENDED || !m_dspReady)
        return 0;
    if (m_state == IN_PACKET && Drain(out, minimum, capacity))
        return m_produced;
    for (;;) {
        int p = ogg_stream_packetout(&m_stream, &m_packet);
        if (p == 1) {
            // Packets that synthesis rejects are skipped and decoding goes on with the next one.
            if (vorbis_synthesis(&m_block, &m_packet) == 0) {
                vorbis_synthesis_blockin(&m_dsp, &m_block);
                if (Drain(out, minimum, capacity))
                    return m_produced;
            }
            continue;
        }
        if (p < 0)
            continue; // a hole in the data
        // The last-page mark takes effect only once that page's packets are used up, so its sound
        // is still decoded.
        if (m_pageWasLast)
            m_ended = true;
        // The page is used up: take the next one.
        for (;;) {
            if (m_ended) {
                // The flags are dropped with the states so that Close does not clear them again.
                // The final call may return fewer bytes than the minimum, and later calls return
                // 0.
                ogg_stream_clear(&m_stream);
                m_streamReady = false;
                ogg_sync_clear(&m_sync);
                m_syncReady = false;
                m_state = ENDED;
                return m_produced;
            }
            int r = ogg_sync_pageout(&m_sync, &m_page);
            if (r == 1) {
                // A page that the stream refuses, such as one with another serial number, is
                // passed over.
                if (ogg_stream_pagein(&m_stream, &m_page) == 0) {
                    m_pageWasLast = ogg_page_eos(&m_page) != 0;
                    break;
                }
                continue;
            }
            // Running out of source data ends decoding like a last page, so a file cut short still
            // yields what came before.
            if (r == 0 && !ReadIntoSync())
                m_ended = true;
        }
    }
}

void OggDecoder::Close()
{
    if (m_streamReady)
        ogg_stream_clear(&m_stream);
    if (m_syncReady)
        ogg_sync_clear(&m_sync);
    // The block goes before the synthesis state it was made from, and the info goes last because
    // that state refers to it.
    if (m_blockReady)
        vorbis_block_clear(&m_block);
    if (m_dspReady)
        vorbis_dsp_clear(&m_dsp);
    if (m_infoReady) {
        vorbis_comment_clear(&m_comment);
        // Keep the channel count and the rate readable after closing.
        int channels = m_info.channels;
        long rate = m_info.rate;
        vorbis_info_clear(&m_info);
        m_info.channels = channels;
        m_info.rate = rate;
    }
    m_streamReady = m_syncReady = m_blockReady = m_dspReady = m_infoReady = false;
    m_state = ENDED;
}

bool DecodeOggImage(std::vector<uint8_t>* pcm, const void* image, size_t length, int* channels, long* rate)
{
    pcm->clear();
    OggDecoder decoder;
    if (!decoder.Open(image, length, nullptr, nullptr, nullptr)) {
        decoder.Close();
        return false;
    }
    constexpr size_t GROW = 262144;
    // One call returns at most the minimum plus one conversion step.
    constexpr size_t ROOM = 4096 + 8192;
    std::vector<uint8_t> work(GROW);
    size_t used = 0;
    for (;;) {
        // With 250000 bytes used of 262144, the 12144 left are below the 12288 of ROOM, so the
        // buffer grows to 524288. The output pointer is computed afresh for each call because
        // growing can move the storage.
        if (work.size() - used < ROOM)
            work.resize(work.size() + GROW);
        size_t n = decoder.Decode(work.data() + used, 4096, work.size() - used);
        // A short final block is still counted; the loop ends on the call after it.
        if (n == 0)
            break;
        used += n;
    }
    work.resize(used);
    *pcm = std::move(work);
    decoder.Close();
    if (channels)
        *channels = decoder.Channels();
    if (rate)
        *rate = decoder.SampleRate();
    return true;
}

bool DecodeOggFile(const std::string& path, std::vector<uint8_t>* pcm, int* channels, long* rate)
{
    std::vector<uint8_t> image;
    if (!ReadSoundFile(path, &image))
        return false;
    // An empty file reads successfully but is then refused by Open, so the result is false.
    return DecodeOggImage(pcm, image.data(), image.size(), channels, rate);
}

COggData::~COggData()
{
    // The stream reads m_image through the callbacks, so it must stop before the members are
    // destroyed.
    if (m_stream)
        StopStream(m_stream);
}

bool COggData::LoadFile(const std::string& path)
{
    m_position = 0;
    std::vector<uint8_t> image;
    if (!ReadSoundFile(path, &image))
        return false;
    // The old bytes are replaced without a lock, so a stream using this source must be stopped
    // first, as CBGMControl::Play does. After a failed read the old image stays, rewound.
    m_image = std::move(image);
    return true;
}

size_t COggData::Read(void* buffer, size_t count)
{
    // Returns 0 at the end of the image until Rewind resets the position.
    if (m_position >= m_image.size())
        return 0;
    size_t n = std::min(count, m_image.size() - m_position);
    std::memcpy(buffer, m_image.data() + m_position, n);
    m_position += n;
    return n;
}

size_t COggData::ReadCallback(void* buffer, size_t count, void* user)
{
    return static_cast<COggData*>(user)->Read(buffer, count);
}

void COggData::RewindCallback(void* user)
{
    static_cast<COggData*>(user)->Rewind();
}

}  // namespace ov::sound
