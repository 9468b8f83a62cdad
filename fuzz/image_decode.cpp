// Fuzz target: the image decoders (PNG, BMP, TGA) behind the QVA header, as
// the texture loaders reach them: the header is found, the picture's header
// read, then the whole picture decoded.
#include "engine/core/qva.h"
#include "host/base/image_codec.h"
#include "host/d3d9/d3dx9.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace ov::core;
using namespace ov::host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const QvaImage qva = FindQvaImage(bytes.data(), bytes.size());
    if (qva.offset > bytes.size())
        __builtin_trap(); // the picture must start inside the file
    const uint8_t* image = bytes.data() + qva.offset;
    const size_t imageSize = bytes.size() - qva.offset;

    HostImage info;
    const bool known = HostImageInfo(image, imageSize, &info);
    D3DXIMAGE_INFO d3dInfo{};
    D3DXGetImageInfoFromFileInMemory(image, static_cast<UINT>(imageSize), &d3dInfo);
    HostImage out;
    if (HostImageDecode(image, imageSize, &out)) {
        if (!known || out.width != info.width || out.height != info.height ||
            out.bgra.size() != static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4)
            __builtin_trap(); // what decodes agrees with its header
    }
    return 0;
}
