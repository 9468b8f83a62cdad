/*
 * Splits a multi-image file into parts and turns each PNG part into a GImage with its size and,
 * where one can be made, a texture. Load reads the file and hands the bytes to LoadBytes; both
 * release the old contents first, so a failure leaves an empty list. The list owns its images, and
 * pointers from Image die with the next Load or Release.
 */
#include "tactics/image_list.h"

#include "app/app_log.h"
#include "app/gimage.h"
#include "engine/gfx/draw_surface.h"
#include "platform/draw/texture_front.h"

using namespace ov::platform;
using namespace ov::app;
using namespace ov::gfx;

namespace ov::tactics {

namespace {

constexpr int kMaxImages = 4096;

uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

// A PNG has an 8-byte signature, then the first chunk's length and type, so width sits at byte 16
// and height at 20, both big-endian. The outputs are written only on success.
bool PngSize(const uint8_t* data, size_t size, int* width, int* height)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || size < 24)
        return false;
    for (int i = 0; i < 8; ++i)
        if (data[i] != sig[i])
            return false;
    const uint32_t w = Be32(data + 16), h = Be32(data + 20);
    if (w == 0 || h == 0 || w > 8192 || h > 8192)
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

TacImageList::~TacImageList()
{
    Release();
}

void TacImageList::Release()
{
    // Textures are released while the images still exist, before clear destroys them; skipped
    // entries are null.
    for (auto& image : images_)
        if (image)
            image->ReleaseTexture();
    images_.clear();
    loaded_ = false;
}

GImage* TacImageList::Image(int i) const
{
    return (i >= 0 && i < Count()) ? images_[size_t(i)].get() : nullptr;
}

bool TacImageList::Load(const char* path)
{
    Release();
    std::vector<uint8_t> data;
    if (!path || !GetDrawFileReader()(path, &data) || data.empty()) {
        AppLog("image list %s: not found", path ? path : "(null)");
        return false;
    }
    return LoadBytes(data.data(), data.size(), path);
}

bool TacImageList::LoadBytes(const uint8_t* data, size_t size, const char* name)
{
    Release();
    // Each table entry takes 4 bytes, so a 400-byte file can hold at most 100; larger files are
    // capped at kMaxImages.
    const size_t max = size / 4 < size_t(kMaxImages) ? size / 4 : size_t(kMaxImages);
    std::vector<size_t> offsets(max + 1), sizes(max + 1);
    int n = 0;
    if (!p_texture_list_parts(data, size, offsets.data(), sizes.data(), &n, int(max))) {
        AppLog("image list %s: malformed", name ? name : "(memory)");
        return false;
    }
    // Sized up front so that skipped parts stay null and later images keep their index from the
    // file.
    images_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const uint8_t* part = data + offsets[size_t(i)];
        const size_t bytes = sizes[size_t(i)];
        int w = 0, h = 0;
        if (bytes == 0 || !PngSize(part, bytes, &w, &h))
            continue; // an empty entry or something that is no image
        auto image = std::make_unique<GImage>();
        image->SetSizeForTest(w, h);
        if (CDrawSurface* t = p_texture_from_png(part, int(bytes)))
            image->SetTexture(t);
        images_[size_t(i)] = std::move(image);
    }
    // Loaded means that the table was readable, even if some entries gave no image.
    loaded_ = true;
    return true;
}

}  // namespace ov::tactics
