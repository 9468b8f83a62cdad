// Texture front of the platform layer.
#include "platform/draw/texture_front.h"

#include "engine/core/p_mem.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"
#include "host/base/image_codec.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace ov::platform {

// Passes texture requests on to g_pDrawDevice and answers null without a device or with unusable
// input. File and list loads read the bytes and go through p_texture_from_png, and raw pixels are
// encoded as a PNG first, so these paths all end in CreateTexture. Surfaces go back through
// p_texture_release, and a loaded list through p_texture_release_array with the count it was
// returned with.
CDrawSurface* p_texture_load(const char* name, int, int keepExtension)
{
    CDrawSurface* t = nullptr;
    if (g_pDrawDevice)
        g_pDrawDevice->LoadTexture(name, &t, 1, 0, keepExtension);
    return t;
}

void p_texture_release(CDrawSurface* texture, int)
{
    if (texture && g_pDrawDevice)
        g_pDrawDevice->ReleaseTexture(texture);
}

void p_texture_release_array(CDrawSurface** array, int n)
{
    if (!array)
        return;
    // Empty slots of a list are null, which p_texture_release skips.
    for (int i = 0; i < n; ++i)
        p_texture_release(array[i], 0);
    delete[] array;
}

CDrawSurface* p_texture_from_png(const void* data, int size, int, int, int)
{
    const auto* p = static_cast<const uint8_t*>(data);
    // The PNG header chunk must be there for its width and height.
    if (!p || size < 24 || p[0] != 0x89 || p[1] != 'P' || p[2] != 'N' || p[3] != 'G' || !g_pDrawDevice)
        return nullptr;
    CDrawSurface* t = nullptr;
    // Width and height are big-endian words at bytes 16 and 20, hence the minimum of 24 bytes: 00
    // 00 02 00 reads as 512.
    g_pDrawDevice->CreateTexture(static_cast<int>(ov::LoadU32BE(p + 16)),
                                 static_cast<int>(ov::LoadU32BE(p + 20)), &t, data, size);
    return t;
}

CDrawSurface* p_texture_create(int width, int height, void* data, int freeFlag)
{
    CDrawSurface* t = nullptr;
    if (g_pDrawDevice)
        g_pDrawDevice->CreateTexture(width, height, &t, data, 0);
    // The data is freed even when there is no device and nothing was created, so with freeFlag set
    // the caller gives up the block in either case.
    if (freeFlag && data)
        p_mem_free(data);
    return t;
}

CDrawSurface* p_texture_from_pixels(int width, int height, const void* pixels)
{
    // Negative sizes have to be turned away before the conversion to size_t, where -1 would become
    // an enormous count.
    if (width <= 0 || height <= 0 || !pixels || !g_pDrawDevice)
        return nullptr;
    // The pixels go to the device as a PNG: a plain 32-bit bitmap is read as
    // X8R8G8B8, which would turn every transparent texel opaque black.
    const size_t count = size_t(width) * size_t(height);
    const auto* bgra = static_cast<const uint8_t*>(pixels);
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        // Red and blue trade places for the encoder: the bytes 10 20 30 FF become 30 20 10 FF.
        rgba[i * 4 + 0] = bgra[i * 4 + 2];
        rgba[i * 4 + 1] = bgra[i * 4 + 1];
        rgba[i * 4 + 2] = bgra[i * 4 + 0];
        rgba[i * 4 + 3] = bgra[i * 4 + 3];
    }
    std::vector<uint8_t> png = HostEncodePngRgba(width, height, rgba.data());
    if (png.empty())
        return nullptr;
    CDrawSurface* t = nullptr;
    g_pDrawDevice->CreateTexture(width, height, &t, png.data(), int(png.size()));
    if (t) {
        t->SetImageWidth(width);
        t->SetImageHeight(height);
    }
    return t;
}

CDrawSurface* p_texture_load_file(const char* path, int filterMode)
{
    std::vector<uint8_t> data;
    if (!path || !GetDrawFileReader()(path, &data) || data.empty())
        return nullptr;
    CDrawSurface* t = p_texture_from_png(data.data(), static_cast<int>(data.size()));
    if (t)
        t->SetFilter2(filterMode == 9729, 0);
    return t;
}

bool p_texture_list_parts(const uint8_t* data, size_t size, size_t* offsets, size_t* sizes, int* count,
                          int max)
{
    *count = 0;
    if (!data || size < 4)
        return false;
    // The first word does two jobs: it is the offset of the first image and, since that image
    // follows the table directly, also the length of the table in bytes.
    size_t tableBytes = ov::LoadU32(data);
    if (tableBytes < 4 || tableBytes > size || tableBytes % 4 != 0) {
        ov::Log(ov::LogLevel::Error, "texture", "texture list: bad offset table (%zu bytes in a file of %zu)",
                tableBytes, size);
        return false;
    }
    // The table ends at its last word or at the first 0; the word before that
    // end closes the table and starts no image.
    std::vector<size_t> words;
    for (size_t i = 0; i < tableBytes / 4; ++i) {
        uint32_t w = ov::LoadU32(data + i * 4);
        if (w == 0)
            break;
        // Offsets may not fall, which keeps the size subtractions below from wrapping around.
        // Equal neighbours are allowed, as they mark an empty slot.
        if (w > size || (!words.empty() && w < words.back())) {
            ov::Log(ov::LogLevel::Error, "texture", "texture list: offset %u out of order or past the end",
                    w);
            return false;
        }
        words.push_back(w);
    }
    int n = words.empty() ? 0 : static_cast<int>(words.size()) - 1;
    // Checked before the arrays are written, so a list too long for the caller's arrays leaves
    // them untouched and the count at 0.
    if (n > max)
        return false;
    for (int i = 0; i < n; ++i) {
        size_t end = i + 1 < n ? words[size_t(i) + 1] : size;
        offsets[i] = words[size_t(i)];
        // With the words 16, 116, 116, 300 in a file of 300 bytes there are three parts: 100 bytes
        // at 16, an empty slot, and 184 bytes at 116. The last part runs to the end of the file,
        // not to the closing word.
        sizes[i] = words[size_t(i)] == words[size_t(i) + 1] ? 0 : end - words[size_t(i)];
    }
    *count = n;
    return true;
}

CDrawSurface** p_texture_load_list(const char* path, int* count)
{
    if (!path || !count)
        return nullptr;
    std::vector<uint8_t> data;
    if (!GetDrawFileReader()(path, &data) || data.empty())
        return nullptr;
    // The table cannot hold more words than the file does, so arrays of this length are large
    // enough for any list that passes the checks.
    size_t max = data.size() / 4;
    std::vector<size_t> offsets(max), sizes(max);
    int n = 0;
    if (!p_texture_list_parts(data.data(), data.size(), offsets.data(), sizes.data(), &n,
                              static_cast<int>(max)))
        return nullptr;
    // A list without images still returns an array, of one null slot, so that null is left to mean
    // failure.
    auto** out = new CDrawSurface*[size_t(n > 0 ? n : 1)]();
    // An empty slot or an unreadable image stays as null in its place, so the indices keep
    // matching the file's table.
    for (int i = 0; i < n; ++i)
        out[i] = sizes[size_t(i)] ? p_texture_from_png(data.data() + offsets[size_t(i)],
                                                       static_cast<int>(sizes[size_t(i)]))
                                  : nullptr;
    *count = n;
    return out;
}

}  // namespace ov::platform
