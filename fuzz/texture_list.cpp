// Fuzz target: the image-list file's offset table (the texture front splits a
// list into its pictures with it). Every part it answers lies inside the file.
#include "platform/draw/texture_front.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace ov::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int MAX = 256;
    const std::vector<uint8_t> bytes(data, data + size);
    size_t offsets[MAX], sizes[MAX];
    int count = -1;
    if (!p_texture_list_parts(bytes.data(), bytes.size(), offsets, sizes, &count, MAX))
        return 0;
    if (count < 0 || count > MAX)
        __builtin_trap();
    for (int i = 0; i < count; ++i)
        if (offsets[i] > bytes.size() || sizes[i] > bytes.size() - offsets[i])
            __builtin_trap();
    return 0;
}
