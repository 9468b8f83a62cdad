// A sound file as a list of RIFF chunks: RIFF WAVE files as they are stored,
// and decoded Ogg Vorbis files in the same shape (a made "fmt " chunk and a
// made "data" chunk). Also the making of effect buffers from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/dsound/dsound.h"

namespace ov::sound {

class CWaveChunk
{
public:
    CWaveChunk() = default;
    virtual ~CWaveChunk() = default;

    // Reads id, size and body from `bytes` at `*offset`, advancing it. False
    // when the header is cut short or the body would pass the end.
    bool Read(const uint8_t* bytes, size_t length, size_t* offset);
    bool IsId(const char* text) const;
    uint32_t GetTotalSize() const { return m_image.empty() ? 0 : m_size + 8; }
    uint32_t GetDwordAt(size_t offset) const;
    uint16_t GetWordAt(size_t offset) const;
    const uint8_t* GetBody() const { return m_image.empty() ? nullptr : m_image.data() + 8; }
    uint32_t GetSize() const { return m_size; }
    const char* GetId() const { return m_id; }

    // A 24-byte "fmt " image: PCM, 16 bits, the given channels and rate.
    void MakeFormat(int channels, long rate);
    // A "data" image holding a copy of the bytes.
    void MakeData(const void* data, size_t length);
    void Release();

private:
    void MakeImage(const char* id, uint32_t size);

    char m_id[5] = {};
    uint32_t m_size = 0;
    // The chunk as in the file: id, little-endian size, then the body.
    std::vector<uint8_t> m_image;
};

class CWaveData
{
public:
    static constexpr int MAX_CHUNKS = 10;

    CWaveData() = default;
    virtual ~CWaveData() = default;

    // Loads a file: Ogg (by name) decoded whole, else RIFF WAVE. True when
    // a format and data were obtained.
    bool Load(const std::string& path);
    // Parses a RIFF WAVE image already in memory, as Load does for a file.
    bool LoadRiff(const uint8_t* bytes, size_t length, const char* what);
    void Clear();

    WORD GetFormatTag() const { return Word(8); }
    WORD GetChannels() const { return Word(10); }
    DWORD GetSampleRate() const { return m_format ? m_format->GetDwordAt(12) : 0; }
    DWORD GetAvgBytesPerSec() const { return m_format ? m_format->GetDwordAt(16) : 0; }
    WORD GetBlockAlign() const { return Word(20); }
    WORD GetBitsPerSample() const { return Word(22); }
    DWORD GetDataSize() const { return m_data ? m_data->GetSize() : 0; }
    const uint8_t* GetData() const { return m_data ? m_data->GetBody() : nullptr; }
    int GetChunkCount() const { return static_cast<int>(m_chunks.size()); }
    const CWaveChunk* GetChunk(int i) const { return m_chunks[static_cast<size_t>(i)].get(); }

    static bool IsOggName(const char* name);

private:
    WORD Word(size_t offset) const { return m_format ? m_format->GetWordAt(offset) : 0; }

    std::vector<std::unique_ptr<CWaveChunk>> m_chunks;
    char m_riffId[5] = {};
    uint32_t m_riffSize = 0;
    const CWaveChunk* m_format = nullptr;
    const CWaveChunk* m_data = nullptr;
};

// A buffer holding the data chunk's body in the format chunk's format.
IDirectSoundBuffer8* CreateSoundBufferFromWave(IDirectSound8* device, const CWaveData& wave);
// A new effect buffer (volume, pan and frequency control) holding a copy of
// the data; null for a missing device or data, or a length of 0.
IDirectSoundBuffer8* CreateSoundBufferFromPcm(IDirectSound8* device, const WAVEFORMATEX& format,
                                              const void* data, size_t length);

}  // namespace ov::sound
