// Images, the named image slots and the bitmap helpers (see gimage.h).
#include "app/gimage.h"

#include "app/app_log.h"
#include "engine/core/named_semaphore.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"
#include "model/map_images.h"
#include "platform/draw/texture_front.h"
#include "platform/p_system.h"
#include "system/static_init.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::gfx;

namespace ov::app {

namespace {

// "/" + path: the data root text is empty, so every path hangs off the root.
std::string RootJoin(const char* path)
{
    return std::string("/") + path;
}

bool Has(const char* path, const char* part)
{
    // Matches anywhere in the path and is case-sensitive, so ".Png" is not taken for a PNG name.
    return std::strstr(path, part) != nullptr;
}

bool IsPngName(const char* path)
{
    return Has(path, ".PNG") || Has(path, ".png");
}

} // namespace

GImage::~GImage()
{
    ReleaseTexture();
}

void GImage::ReleaseTexture()
{
    if (texture_)
        p_texture_release(texture_, 0);
    texture_ = nullptr;
}

CDrawSurface* GImage::DetachTexture()
{
    // The caller now owns the texture, and the destructor will no longer release it.
    CDrawSurface* t = texture_;
    texture_ = nullptr;
    return t;
}

void GImage::SetTexture(CDrawSurface* texture)
{
    // The image takes over the texture without releasing the one it held, so callers empty it
    // first. Null keeps the old size.
    texture_ = texture;
    if (texture)
        SetSize(texture->GetTextureWidth(), texture->GetTextureHeight());
}

int GImage::Load(const char* path)
{
    // The old texture goes first, so a null path, an unknown extension or a failed load leaves the
    // image empty.
    ReleaseTexture();
    if (!path)
        return 0;
    if (Has(path, ".GNF") || Has(path, ".QVA") || Has(path, ".qva")) {
        if (!g_pDrawDevice)
            return 0;
        CDrawSurface* t = nullptr;
        // The device gets the path as given, without the leading slash that PNG paths receive. Its
        // result is returned even when no texture was made.
        const int result = g_pDrawDevice->LoadTexture(path, &t, 1, 0, 0);
        if (!t)
            return result;
        SetTexture(t);
        return result;
    }
    if (IsPngName(path)) {
        CDrawSurface* t = p_texture_load_file(RootJoin(path).c_str(), -1);
        if (!t)
            return 0;
        SetTexture(t);
        return 1;
    }
    return 0;
}

int GImage::LoadPngInto(const char* path, int size)
{
    // Unlike Load, a null path or a name without a PNG extension returns before the old texture is
    // released.
    if (!path || !IsPngName(path))
        return 0;
    ReleaseTexture();
    if (size <= 0)
        return 0;
    // The bytes read are an encoded image: decode them into a texture rather
    // than attaching the raw buffer as one.
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    const long read = PSystem::LoadFileInto(RootJoin(path).c_str(), buffer.data(), size);
    if (read < 1)
        return static_cast<int>(read);
    const int used = read < size ? static_cast<int>(read) : size;
    CDrawSurface* t = p_texture_from_png(buffer.data(), used);
    if (!t)
        AppLog("image %s: %d bytes read are not a PNG picture; no texture", path, used);
    SetTexture(t);
    // The byte count is returned even if decoding failed, so a positive result does not prove that
    // there is a texture.
    return static_cast<int>(read);
}

// n_ is clamped to zero or more and sizes all the arrays, so it must stay declared before them in
// the class. The semaphore taken here is held until the destructor.
GImageMgrEx::GImageMgrEx(int slots, int bufferSize)
    : n_(slots > 0 ? slots : 0), bufferSize_(bufferSize), textures_(static_cast<size_t>(n_), nullptr),
      images_(std::make_unique<GImage[]>(static_cast<size_t>(n_))), counts_(static_cast<size_t>(n_), 0),
      names_(static_cast<size_t>(n_), Name{})
{
    // Zero-filled blocks in place of textures, which the constructor of the
    // original left to the first load to replace, serve nothing here.
    g_semImageMgr.Lock();
}

GImageMgrEx::~GImageMgrEx()
{
    g_semImageMgr.Unlock();
    FreeAll();
    for (int i = 0; i < n_; ++i) {
        images_[static_cast<size_t>(i)].DetachTexture();
        if (textures_[static_cast<size_t>(i)])
            p_texture_release(textures_[static_cast<size_t>(i)], 0);
        textures_[static_cast<size_t>(i)] = nullptr;
    }
    n_ = 0;
}

bool GImageMgrEx::NameFits(const char* name) const
{
    // The size includes the terminator. A shortened name would never compare equal to the full
    // one, so each request would take another slot; that is why long names are refused.
    if (std::strlen(name) < IMAGE_SLOT_NAME_SIZE)
        return true;
    AppLog("image slots: name of %zu bytes does not fit a slot (at most %d): refused", std::strlen(name),
           IMAGE_SLOT_NAME_SIZE - 1);
    return false;
}

// Returns the slot that holds the name, otherwise the first free one, or -1. With slots "a", empty
// and "b", asking for "b" gives 2 and "c" gives 1. The index alone does not tell a match from a
// free slot, so callers look at the slot's text. A null name asks for any free slot.
int GImageMgrEx::FindSlot(const char* name)
{
    if (name && !name[0])
        return -1;
    if (name && !NameFits(name))
        return -1;
    int firstFree = -1;
    for (int i = 0; i < n_; ++i) {
        const char* slot = names_[static_cast<size_t>(i)].text;
        if (!slot[0]) {
            if (firstFree < 0)
                firstFree = i;
            if (!name)
                return i;
            continue;
        }
        if (name && std::strcmp(slot, name) == 0)
            return i;
    }
    return firstFree;
}

int GImageMgrEx::FindLoaded(const char* name)
{
    // A slot counts as found once it has a name, even if its picture failed to load.
    const int i = FindSlot(name);
    return i >= 0 && names_[static_cast<size_t>(i)].text[0] ? i : -1;
}

int GImageMgrEx::LoadSlot(int i)
{
    if (!Valid(i))
        return 0;
    for (;;) {
        {
            // The lock is taken anew on each pass, so another thread can get in to clear busy_.
            std::lock_guard<std::mutex> hold(mutex_);
            if (busy_ != 1)
                break;
        }
        std::this_thread::yield();
    }
    const size_t s = static_cast<size_t>(i);
    CDrawSurface* t = p_texture_load_file(RootJoin(names_[s].text).c_str(), -1);
    textures_[s] = t;
    if (t) {
        t->SetOptionA(1);
        t->SetOptionB(1);
    }
    // Any texture still in the slot would be overwritten without a release, so the slot must be
    // empty. After a failed load it keeps its name with a null texture, and further requests do
    // not try again until it is freed.
    images_[s].SetTexture(t);
    if (listener_)
        listener_->OnImageLoad(false);
    std::lock_guard<std::mutex> hold(mutex_);
    busy_ = 0;
    return 0;
}

int GImageMgrEx::Claim(const char* name, bool* fresh)
{
    *fresh = false;
    const int i = name ? FindSlot(name) : -1;
    if (i < 0)
        return -1;
    Name& slot = names_[static_cast<size_t>(i)];
    // Each successful claim counts as one user, whether the slot is new or shared, and needs its
    // own Release.
    ++counts_[static_cast<size_t>(i)];
    if (std::strcmp(slot.text, name) != 0) {
        // The last byte of the slot is never written and stays zero from construction, which
        // terminates the longest name.
        std::strncpy(slot.text, name, IMAGE_SLOT_NAME_SIZE - 1);
        *fresh = true;
    }
    return i;
}

int GImageMgrEx::Request(const char* name)
{
    bool fresh = false;
    const int i = Claim(name, &fresh);
    if (fresh) {
        // Pairs with the call made with false at the end of LoadSlot; a name already present
        // triggers neither.
        if (listener_)
            listener_->OnImageLoad(true);
        LoadSlot(i);
    }
    return i;
}

int GImageMgrEx::RequestAsync(const char* name)
{
    // The load task runs to its end on the calling thread.
    return Request(name);
}

int GImageMgrEx::Register(const char* name, CDrawSurface* texture)
{
    bool fresh = false;
    const int i = Claim(name, &fresh);
    // If the name is already taken or no slot is found, the texture is not stored and remains the
    // caller's.
    if (fresh)
        images_[static_cast<size_t>(i)].SetTexture(texture);
    return i;
}

void GImageMgrEx::Release(int i)
{
    if (!Valid(i))
        return;
    // The test sees the count before the decrement: 2 drops to 1 and the slot stays, while 1, or 0
    // after ResetRef, frees it.
    if (counts_[static_cast<size_t>(i)]-- <= 1)
        Free(i);
}

void GImageMgrEx::Free(int i)
{
    if (!Valid(i))
        return;
    const size_t s = static_cast<size_t>(i);
    // textures_ holds the same pointer as the image after a load, so it is only cleared; releasing
    // it too would free the texture twice.
    images_[s].ReleaseTexture();
    textures_[s] = nullptr;
    counts_[s] = 0;
    names_[s].text[0] = 0;
}

void GImageMgrEx::FreeAll()
{
    for (int i = 0; i < n_; ++i)
        Free(i);
}

GImage* GImageMgrEx::GetImage(int i)
{
    if (!Valid(i) || !names_[static_cast<size_t>(i)].text[0] || !images_[static_cast<size_t>(i)].GetTexture())
        return nullptr;
    // The array never grows, so the pointer lasts as long as the manager, but once the slot is
    // freed it may show another picture.
    return &images_[static_cast<size_t>(i)];
}

int GImageMgrEx::AddRef(int i)
{
    return Valid(i) ? ++counts_[static_cast<size_t>(i)] : 0;
}

void GImageMgrEx::ResetRef(int i)
{
    // The picture and its name stay, and the next Release frees the slot.
    if (Valid(i))
        counts_[static_cast<size_t>(i)] = 0;
}

int GetBitmapImageSize(int width, int height, int bits)
{
    // The absolute value allows a negative height: 16 by -16 at 24 bits gives 768. The product is
    // formed in 64 bits, but the result must fit in an int.
    return static_cast<int>(std::llabs(int64_t{width} * height * (bits / 8)));
}

int GetBitmapHeaderSize()
{
    // A 14-byte file header followed by a 40-byte info header.
    return 54;
}

int GetBitmapFileSize(int width, int height, int bits)
{
    return GetBitmapImageSize(width, height, bits) + 54;
}

bool InitBitmapFileHeader(uint8_t* header, int width, int height, int bits)
{
    ov::model::InitBitmapFileHeader(header, width, height, bits);
    return true;
}

bool InitBitmapInfoHeader(uint8_t* header, int width, int height, int bits)
{
    ov::model::InitBitmapInfoHeader(header, width, height, bits);
    return true;
}

uint32_t SwapRedBlue(uint32_t c)
{
    // The top byte is dropped: 0x11223344 becomes 0x00443322.
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace ov::app
