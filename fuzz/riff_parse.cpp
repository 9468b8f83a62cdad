// Fuzzes the RIFF WAVE readers: the chunk list of a file, the memory-image
// walk and the ADPCM header and decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/wave_data.h"
#include "engine/sound/wave_image.h"

using namespace ov::sound;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CWaveData wave;
    if (wave.LoadRiff(data, size, "fuzz")) {
        volatile uint32_t sink = wave.GetDataSize() + wave.GetSampleRate() + wave.GetChannels();
        (void)sink;
    }
    // The Ogg form of memory images is the other target's.
    if (size >= 3 && data[0] == 'O' && data[1] == 'g' && data[2] == 'g')
        return 0;
    std::vector<uint8_t> pcm;
    WAVEFORMATEX format{};
    DecodeSoundImage(data, size, &pcm, &format);
    WaveInfo info{};
    ReadWaveHeader(data, size, &info);
    return 0;
}
