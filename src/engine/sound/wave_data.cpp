// RIFF chunk lists and effect buffers. Chunk sizes come from the file and
// are checked against the bytes there before anything is allocated.
#include "engine/sound/wave_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/sound/ogg_decoder.h"
#include "engine/sound/sound_files.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

namespace ov::sound {

// Holds sound files as RIFF chunks and copies their PCM into DirectSound buffers. Each chunk keeps
// its header and body in one image, so accessor offsets count from the chunk's id, with the body
// at 8. Load turns decoded Ogg audio into two made chunks and passes other files to LoadRiff,
// which walks the chunks and remembers the format and data ones by raw pointer into the owned
// list. CreateSoundBufferFromWave reads through those pointers, so a load must have succeeded
// first.
void CWaveChunk::MakeImage(const char* id, uint32_t size)
{
    std::memcpy(m_id, id, 4);
    m_size = size;
    m_image.assign(size + 8, 0);
    std::memcpy(m_image.data(), id, 4);
    ov::StoreU32(m_image.data() + 4, size);
}

bool CWaveChunk::Read(const uint8_t* bytes, size_t length, size_t* offset)
{
    // Emptied before any check, so a failed read leaves a chunk that matches no id and has a total
    // size of 0; the caller's offset then stays where it was.
    Release();
    size_t at = *offset;
    // The order matters: with at beyond length, the unsigned subtraction would wrap to a huge
    // value.
    if (at > length || length - at < 8)
        return false;
    const uint32_t size = ov::LoadU32(bytes + at + 4);
    // Compared by subtraction so that a huge size cannot overflow a sum. With length 100 and at
    // 60, the largest body accepted is 32 bytes.
    if (size > length - at - 8) {
        ov::Log(ov::LogLevel::Error, "wave", "chunk \"%.4s\" of %u bytes passes the end of the file",
                reinterpret_cast<const char*>(bytes + at), size);
        return false;
    }
    MakeImage(reinterpret_cast<const char*>(bytes + at), size);
    std::memcpy(m_image.data() + 8, bytes + at + 8, size);
    *offset = at + 8 + size;
    return true;
}

bool CWaveChunk::IsId(const char* text) const
{
    // The image test is needed because Release leaves m_id in place. Only the first four
    // characters of text count.
    return !m_image.empty() && text && std::strlen(text) >= 4 && std::memcmp(text, m_id, 4) == 0;
}

uint32_t CWaveChunk::GetDwordAt(size_t offset) const
{
    // The offset counts from the start of the image, header included; a read that would pass the
    // end gives 0.
    return offset + 4 <= m_image.size() ? ov::LoadU32(m_image.data() + offset) : 0;
}

uint16_t CWaveChunk::GetWordAt(size_t offset) const
{
    return offset + 2 <= m_image.size() ? ov::LoadU16(m_image.data() + offset) : 0;
}

void CWaveChunk::MakeFormat(int channels, long rate)
{
    MakeImage("fmt ", 16);
    uint8_t* p = m_image.data();
    // Bytes per frame at 16 bits: 2 channels give 4, and at 44100 Hz the byte rate below becomes
    // 176400.
    const uint16_t align = static_cast<uint16_t>(2 * channels);
    ov::StoreU16(p + 8, WAVE_FORMAT_PCM);
    ov::StoreU16(p + 10, static_cast<uint16_t>(channels));
    ov::StoreU32(p + 12, static_cast<uint32_t>(rate));
    ov::StoreU32(p + 16, static_cast<uint32_t>(align * rate));
    ov::StoreU16(p + 20, align);
    ov::StoreU16(p + 22, 16);
}

void CWaveChunk::MakeData(const void* data, size_t length)
{
    MakeImage("data", static_cast<uint32_t>(length));
    if (length)
        std::memcpy(m_image.data() + 8, data, length);
}

void CWaveChunk::Release()
{
    m_image.clear();
    m_image.shrink_to_fit();
    m_size = 0;
}

bool CWaveData::IsOggName(const char* name)
{
    if (!name)
        return false;
    size_t n = std::strlen(name);
    // At least one character must precede the ending, and no dot is required: "a.OGG" and "xogg"
    // match, "ogg" alone does not.
    return n > 3 && strcasecmp(name + n - 3, "ogg") == 0;
}

void CWaveData::Clear()
{
    m_chunks.clear();
    // Both pointers refer to chunks the list has just destroyed, so they must be reset with it.
    m_format = nullptr;
    m_data = nullptr;
    m_riffSize = 0;
    std::memset(m_riffId, 0, sizeof m_riffId);
}

bool CWaveData::Load(const std::string& path)
{
    Clear();
    if (IsOggName(path.c_str())) {
        std::vector<uint8_t> pcm;
        int channels = 0;
        long rate = 0;
        if (DecodeOggFile(path, &pcm, &channels, &rate)) {
            auto format = std::make_unique<CWaveChunk>();
            format->MakeFormat(channels, rate);
            auto data = std::make_unique<CWaveChunk>();
            data->MakeData(pcm.data(), pcm.size());
            // Taken before the moves below empty the unique_ptrs; the chunks themselves stay at
            // the same heap address.
            m_format = format.get();
            m_data = data.get();
            m_chunks.push_back(std::move(format));
            m_chunks.push_back(std::move(data));
            return true;
        }
        // A failed decode is logged but not final: the same file is then tried as RIFF WAVE.
        ov::Log(ov::LogLevel::Error, "wave", "error ! read wave file: %s", path.c_str());
    }
    std::vector<uint8_t> bytes;
    if (!ReadSoundFile(path, &bytes))
        return false;
    return LoadRiff(bytes.data(), bytes.size(), path.c_str());
}

bool CWaveData::LoadRiff(const uint8_t* bytes, size_t length, const char* what)
{
    Clear();
    if (!bytes || length < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        ov::Log(ov::LogLevel::Error, "wave", "not a RIFF WAVE file: %s", what);
        return false;
    }
    std::memcpy(m_riffId, bytes, 4);
    m_riffSize = ov::LoadU32(bytes + 4);
    size_t offset = 12;
    // Counts the 12 header bytes as well as the chunks. A 16-byte format and 100 data bytes give
    // 12 + 24 + 108 = 144, which reaches a RIFF size of 136 and ends the walk.
    uint64_t total = 12;
    while (static_cast<int>(m_chunks.size()) < MAX_CHUNKS) {
        auto chunk = std::make_unique<CWaveChunk>();
        // A chunk cut short ends the list; what was read before is kept.
        if (!chunk->Read(bytes, length, &offset))
            break;
        total += chunk->GetTotalSize();
        // With repeated ids the last chunk read wins, since each match overwrites the pointer.
        if (chunk->IsId("fmt "))
            m_format = chunk.get();
        else if (chunk->IsId("data"))
            m_data = chunk.get();
        m_chunks.push_back(std::move(chunk));
        if (total >= m_riffSize)
            break;
    }
    return m_format && m_data;
}

IDirectSoundBuffer8* CreateSoundBufferFromWave(IDirectSound8* device, const CWaveData& wave)
{
    WAVEFORMATEX format{};
    format.wFormatTag = wave.GetFormatTag();
    format.nChannels = wave.GetChannels();
    format.nSamplesPerSec = wave.GetSampleRate();
    format.nAvgBytesPerSec = wave.GetAvgBytesPerSec();
    format.nBlockAlign = wave.GetBlockAlign();
    format.wBitsPerSample = wave.GetBitsPerSample();
    format.cbSize = 0;
    return CreateSoundBufferFromPcm(device, format, wave.GetData(), wave.GetDataSize());
}

IDirectSoundBuffer8* CreateSoundBufferFromPcm(IDirectSound8* device, const WAVEFORMATEX& format,
                                              const void* data, size_t length)
{
    if (!device || !data || length == 0 || length > DSBSIZE_MAX)
        return nullptr;
    // A local copy, because the descriptor takes a non-const pointer and the caller's format is
    // const.
    WAVEFORMATEX fmt = format;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCSOFTWARE;
    desc.dwBufferBytes = static_cast<DWORD>(length);
    desc.lpwfxFormat = &fmt;
    IDirectSoundBuffer8* buffer = nullptr;
    if (FAILED(device->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer)
        return nullptr;
    void* part1 = nullptr;
    DWORD bytes1 = 0;
    // The lock starts at 0 and covers the whole buffer, so it cannot wrap around and no second
    // part is asked for.
    if (FAILED(buffer->Lock(0, static_cast<DWORD>(length), &part1, &bytes1, nullptr, nullptr,
                            DSBLOCK_ENTIREBUFFER))) {
        buffer->Release();
        return nullptr;
    }
    std::memcpy(part1, data, std::min<size_t>(bytes1, length));
    buffer->Unlock(part1, bytes1, nullptr, 0);
    // The caller now holds the reference and must release it.
    return buffer;
}

}  // namespace ov::sound
