// Sound images already in memory: Ogg Vorbis, RIFF WAVE with PCM data, and
// RIFF WAVE with Microsoft ADPCM samples (format tag 2), decoded here to
// 16-bit PCM. Every offset and length is checked against the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/dsound/dsound.h"

namespace ov::sound {

// The format body (first 18 bytes) and the data chunk's length.
struct WaveInfo
{
    WORD formatTag;
    WORD channels;
    DWORD samplesPerSec;
    DWORD avgBytesPerSec;
    WORD blockAlign;
    WORD bitsPerSample;
    WORD extraSize;
    DWORD dataLength;
};

// Turns an image into 16-bit-or-8-bit PCM and its format; the length of the
// data produced, 0 when nothing could be used.
size_t DecodeSoundImage(const uint8_t* image, size_t length, std::vector<uint8_t>* data,
                        WAVEFORMATEX* format);

// "RIFF" / "WAVE" / "fmt " (an optional "fact" of 12 bytes) / "data": the
// start of the data body, or null. The data length is cut to the image.
const uint8_t* ReadWaveHeader(const uint8_t* image, size_t length, WaveInfo* info);
bool IsAdpcmWave(const uint8_t* image, size_t length);
// Bytes of 16-bit PCM that decoding the ADPCM data will produce.
size_t GetAdpcmDecodedSize(const uint8_t* image, size_t length);
// The ADPCM block walk behind GetAdpcmDecodedSize, on its own.
size_t AdpcmDecodedSize(size_t dataLength, int blockAlign, int channels);
// Decodes into `out` (at most `capacity` bytes); bytes written.
size_t DecodeAdpcmWave(int16_t* out, size_t capacity, WaveInfo* info, const uint8_t* image, size_t length);

}  // namespace ov::sound
