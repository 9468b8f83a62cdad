// Memory images and the Microsoft ADPCM decoder (its published adaptation
// table and seven standard coefficient pairs).
#include "engine/sound/wave_image.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/ogg_decoder.h"
#include "host/base/le_bytes.h"

namespace ov::sound {

namespace {

// Decodes sound images in memory to PCM. DecodeSoundImage chooses by the leading bytes: Ogg goes
// to the Ogg decoder, ADPCM to the block decoder here, and other RIFF WAVE images have their data
// chunk copied unchanged. ADPCM takes two walks over the same blocks, one to size the output and
// one to fill it, so the size formula and the block decoder must agree. Decoder state is rebuilt
// from each block's header and nothing carries over between blocks.
constexpr int ADAPTATION[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                768, 614, 512, 409, 307, 230, 230, 230};
// Weights for the last and second-last samples in units of 1/256: {256, 0} repeats the last
// sample, {512, -256} continues the line through both.
constexpr int COEFFICIENTS[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                    {240, 0}, {460, -208}, {392, -232}};

// One channel's decoding state within a block. sample1 is the newest output and sample2 the one
// before it; delta is the current step size that scales each nibble.
struct AdpcmState
{
    int16_t sample1;
    int16_t sample2;
    int32_t coefficient1;
    int32_t coefficient2;
    int32_t delta;
};

int16_t ClampToInt16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

int16_t AdpcmExpandNibble(AdpcmState& s, int nibble)
{
    // The nibble is a 4-bit two's complement number, so 15 means -1 and 8 means -8. The adaptation
    // table below is still indexed by the raw 0 to 15 value.
    const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    // With samples 100 and 50, coefficients 512 and -256, delta 16 and nibble 2: (51200 - 12800) /
    // 256 + 2 * 16 = 182. The 64-bit products leave the clamp to deal with large values.
    const int64_t predicted = (static_cast<int64_t>(s.sample1) * s.coefficient1 +
                               static_cast<int64_t>(s.sample2) * s.coefficient2) /
                                  256 +
                              static_cast<int64_t>(signedNibble) * s.delta;
    const int16_t out = ClampToInt16(predicted);
    // The old sample1 must be moved down before it is overwritten. The step then adapts for the
    // next nibble: delta 16 with nibble 7 gives 614 * 16 / 256 = 38, and the floor of 16 keeps it
    // from sinking to 0.
    s.sample2 = s.sample1;
    s.sample1 = out;
    // Kept far below overflow; real data never comes near it.
    s.delta = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(ADAPTATION[nibble]) * s.delta / 256, 16, 0x00FFFFFF));
    return out;
}

// Decodes one block of `bytes`; samples written, or -1 when the block is
// shorter than its header.
long DecodeAdpcmBlock(const uint8_t* block, size_t bytes, int channels, int16_t* out)
{
    // Seven header bytes per channel: one predictor index, then a delta and two samples of two
    // bytes each. The state array limits channels to 2.
    if (bytes < static_cast<size_t>(7 * channels))
        return -1;
    AdpcmState state[2]{};
    const uint8_t* p = block;
    for (int c = 0; c < channels; ++c) {
        // An index above 6 is cut to the last coefficient pair, which keeps the table lookup in
        // range.
        int predictor = std::min<int>(*p++, 6);
        state[c].coefficient1 = COEFFICIENTS[predictor][0];
        state[c].coefficient2 = COEFFICIENTS[predictor][1];
    }
    // The header is grouped by field, not by channel: all predictors, then all deltas, then all
    // sample1 values, then all sample2 values.
    for (int c = 0; c < channels; ++c, p += 2)
        state[c].delta = static_cast<int16_t>(ov::LoadU16(p));
    for (int c = 0; c < channels; ++c, p += 2)
        state[c].sample1 = static_cast<int16_t>(ov::LoadU16(p));
    for (int c = 0; c < channels; ++c, p += 2)
        state[c].sample2 = static_cast<int16_t>(ov::LoadU16(p));
    long n = 0;
    // The header samples are output too, oldest first, so sample2 goes out before sample1.
    for (int c = 0; c < channels; ++c)
        out[n++] = state[c].sample2;
    for (int c = 0; c < channels; ++c)
        out[n++] = state[c].sample1;
    // The high nibble comes first. In stereo it belongs to channel 0 and the low one to channel 1;
    // in mono, channels - 1 is 0, so both advance the same state.
    for (const uint8_t* end = block + bytes; p < end; ++p) {
        out[n++] = AdpcmExpandNibble(state[0], *p >> 4);
        out[n++] = AdpcmExpandNibble(state[channels - 1], *p & 0x0F);
    }
    return n;
}

} // namespace

const uint8_t* ReadWaveHeader(const uint8_t* image, size_t length, WaveInfo* info)
{
    // 20 bytes cover the 12-byte RIFF header and the format chunk's id and size.
    if (!image || length < 20 || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0 || std::memcmp(image + 12, "fmt ", 4) != 0)
        return nullptr;
    const uint32_t formatLength = ov::LoadU32(image + 16);
    if (formatLength < 16 || formatLength > length - 20)
        return nullptr;
    // Zeroed so that a 16-byte format, which has no extra size field, reads that field as 0.
    uint8_t body[18] = {};
    std::memcpy(body, image + 20, std::min<size_t>(18, formatLength));
    *info = WaveInfo{
        ov::LoadU16(body),      ov::LoadU16(body + 2),  ov::LoadU32(body + 4),  ov::LoadU32(body + 8),
        ov::LoadU16(body + 12), ov::LoadU16(body + 14), ov::LoadU16(body + 16), 0};
    size_t at = 20 + formatLength;
    if (length - at >= 4 && std::memcmp(image + at, "fact", 4) == 0)
        at += 12;
    // The fact skip may have moved at past the end, so this is tested before the subtraction. By
    // now info already holds the format, even if null is returned.
    if (at > length || length - at < 8 || std::memcmp(image + at, "data", 4) != 0)
        return nullptr;
    info->dataLength = static_cast<DWORD>(std::min<size_t>(ov::LoadU32(image + at + 4), length - at - 8));
    return image + at + 8;
}

bool IsAdpcmWave(const uint8_t* image, size_t length)
{
    // 22 bytes reach just past the format tag at offset 20.
    return image && length >= 22 && std::memcmp(image, "RIFF", 4) == 0 &&
           std::memcmp(image + 8, "WAVE", 4) == 0 && std::memcmp(image + 12, "fmt ", 4) == 0 &&
           ov::LoadU16(image + 20) == WAVE_FORMAT_ADPCM;
}

size_t AdpcmDecodedSize(size_t dataLength, int blockAlign, int channels)
{
    if (blockAlign <= 0 || channels <= 0)
        return 0;
    size_t total = 0;
    for (size_t left = dataLength; left > 0;) {
        const size_t b = std::min<size_t>(static_cast<size_t>(blockAlign), left);
        const long nibbleBytes = static_cast<long>(b) - 7L * channels;
        if (nibbleBytes < 0)
            break;
        // Each byte after the header holds two nibbles, thus two samples or 4 bytes; the header
        // adds two samples per channel. A mono block of 256 bytes gives 249 * 4 + 4 = 1000.
        total += static_cast<size_t>(nibbleBytes) * 4 + (channels == 1 ? 4 : 8);
        left -= b;
    }
    return total;
}

size_t GetAdpcmDecodedSize(const uint8_t* image, size_t length)
{
    WaveInfo info{};
    if (!ReadWaveHeader(image, length, &info))
        return 0;
    return AdpcmDecodedSize(info.dataLength, info.blockAlign, info.channels);
}

size_t DecodeAdpcmWave(int16_t* out, size_t capacity, WaveInfo* info, const uint8_t* image, size_t length)
{
    const uint8_t* data = ReadWaveHeader(image, length, info);
    if (!data || (info->channels != 1 && info->channels != 2) || info->blockAlign == 0)
        return 0;
    const int channels = info->channels;
    size_t written = 0;
    for (size_t left = info->dataLength; left > 0;) {
        const size_t b = std::min<size_t>(info->blockAlign, left);
        // Passing b as both length and block size gives the output of this one block.
        const size_t expected = AdpcmDecodedSize(b, b, channels);
        // The capacity is in bytes and written never exceeds it, so the subtraction cannot wrap.
        // Too little room fails the whole decode, even after earlier blocks were written.
        if (capacity - written < expected)
            return 0;
        long samples = DecodeAdpcmBlock(data, b, channels, out + written / 2);
        // A tail shorter than its header ends the decode, and the blocks before it are kept.
        if (samples < 0)
            break;
        written += static_cast<size_t>(samples) * 2;
        data += b;
        left -= b;
        if (b < info->blockAlign)
            break;
    }
    return written;
}

size_t DecodeSoundImage(const uint8_t* image, size_t length, std::vector<uint8_t>* data, WAVEFORMATEX* format)
{
    data->clear();
    if (!image || length == 0)
        return 0;
    if (length >= 3 && std::memcmp(image, "Ogg", 3) == 0) {
        int channels = 0;
        long rate = 0;
        if (!DecodeOggImage(data, image, length, &channels, &rate))
            return 0;
        const WORD align = static_cast<WORD>(2 * channels);
        *format = {WAVE_FORMAT_PCM,
                   static_cast<WORD>(channels),
                   static_cast<DWORD>(rate),
                   static_cast<DWORD>(align * rate),
                   align,
                   16,
                   0};
        return data->size();
    }
    if (IsAdpcmWave(image, length)) {
        const size_t size = GetAdpcmDecodedSize(image, length);
        if (size == 0)
            return 0;
        data->resize(size);
        WaveInfo info{};
        size_t n = DecodeAdpcmWave(reinterpret_cast<int16_t*>(data->data()), size, &info, image, length);
        // Trims to what was really written; a channel count other than 1 or 2 decodes to 0 and
        // leaves the vector empty.
        data->resize(n);
        const WORD align = static_cast<WORD>(2 * info.channels);
        *format = {
            WAVE_FORMAT_PCM, info.channels, info.samplesPerSec, align * info.samplesPerSec, align, 16, 0};
        return n;
    }
    if (length < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return 0;
    bool haveData = false, haveFormat = false;
    size_t at = 12;
    // The two chunks may come in either order, and the walk stops once both are found. Each step
    // is checked against the end first, so at never passes length.
    while (!(haveData && haveFormat)) {
        if (length - at <= 4)
            break;
        if (length - at < 8)
            break;
        const uint32_t size = ov::LoadU32(image + at + 4);
        const uint8_t* body = image + at + 8;
        if (size > length - at - 8)
            break; // the chunk would run past the end of the image
        // The first data chunk wins; later ones are stepped over.
        if (std::memcmp(image + at, "data", 4) == 0 && !haveData) {
            data->assign(body, body + size);
            haveData = true;
        } else if (std::memcmp(image + at, "fmt ", 4) == 0 && size <= 18) {
            // Sized for the 18 bytes admitted above; fields that a shorter chunk lacks read as 0.
            uint8_t fmt[18] = {};
            std::memcpy(fmt, body, size);
            *format = {ov::LoadU16(fmt),     ov::LoadU16(fmt + 2),  ov::LoadU32(fmt + 4),
                       ov::LoadU32(fmt + 8), ov::LoadU16(fmt + 12), ov::LoadU16(fmt + 14),
                       ov::LoadU16(fmt + 16)};
            haveFormat = true;
        }
        at += 8 + size;
    }
    return haveData ? data->size() : 0;
}

}  // namespace ov::sound
