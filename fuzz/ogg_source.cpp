// Fuzzes the Ogg Vorbis decoder: whole images, and stepwise decoding over a
// read callback as the streams use it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/sound/ogg_decoder.h"

using namespace ov::sound;

namespace {

struct Source
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t Read(void* buffer, size_t count, void* user)
{
    auto* s = static_cast<Source*>(user);
    // Odd piece sizes exercise the page reassembly.
    size_t n = std::min({count, s->size - s->position, static_cast<size_t>(777)});
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

void Rewind(void* user)
{
    static_cast<Source*>(user)->position = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> pcm;
    int channels = 0;
    long rate = 0;
    DecodeOggImage(&pcm, data, size, &channels, &rate);

    Source source{data, size, 0};
    OggDecoder decoder;
    if (decoder.Open(nullptr, 0, Read, Rewind, &source)) {
        std::vector<uint8_t> out(40960 + 8192);
        for (int i = 0; i < 64 && decoder.Decode(out.data(), 40960, out.size()) > 0; ++i) {
        }
    }
    decoder.Close();
    return 0;
}
