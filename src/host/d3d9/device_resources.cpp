// Surfaces, textures and vertex and index buffers of the Direct3D 9 device over
// OpenGL: pixels kept in memory in Direct3D's layout, GL names made on first
// use by the device that owns them.
#include "host/d3d9/device_shared.h"
#include "host/d3d9/gl_call_time.h"
#include "host/base/image_codec.h"
#include "host/base/log.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_set>

namespace ov::host {

using namespace host_d3d;

namespace {

// Textures whose pixels only GL holds, for the read-back when their device ends.
std::mutex g_glOnlyLock;
std::unordered_set<HostTexture*>& GlOnlyTextures()
{
    static auto* set = new std::unordered_set<HostTexture*>; // outlives every texture
    return *set;
}

void NoteGlOnly(HostTexture* t, bool on)
{
    std::lock_guard<std::mutex> g(g_glOnlyLock);
    if (on)
        GlOnlyTextures().insert(t);
    else
        GlOnlyTextures().erase(t);
}

// Every texel's four bytes equal: the texture can be held in one channel.
bool AllChannelsEqual(const std::vector<uint8_t>& px)
{
    for (size_t i = 0; i + 4 <= px.size(); i += 4) {
        uint32_t v;
        std::memcpy(&v, &px[i], 4);
        if (v != (v & 0xFFu) * 0x01010101u)
            return false;
    }
    return true;
}

// The first byte of each of n four-byte texels.
void FirstBytes(const uint8_t* texels, size_t n, uint8_t* out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = texels[i * 4];
}

void ExpandSingle(const std::vector<uint8_t>& single, std::vector<uint8_t>& px)
{
    px.resize(single.size() * 4);
    for (size_t i = 0; i < single.size(); ++i)
        std::memset(&px[i * 4], single[i], 4);
}

// Rows y0 .. y0 + n of a texture holding a TakeImage image not padded yet
// (four bytes a texel in `image`, or compacted to one in `single`), in B, G,
// R, A texels (`channels` 4) or in their first byte alone (1): the image's
// texels where it covers the row, the padding texel elsewhere.
void ImageRows(const HostTexture& t, UINT y0, UINT n, int channels, uint8_t* out)
{
    uint8_t pad[4];
    std::memcpy(pad, &t.padTexel, 4);
    const bool four = !t.image.empty();
    const size_t rowBytes = size_t(t.width) * channels;
    for (UINT y = y0; y < y0 + n; ++y, out += rowBytes) {
        UINT x = 0;
        if (y < t.imageH) {
            const uint8_t* src = four ? &t.image[size_t(y) * t.imageW * 4] : &t.single[size_t(y) * t.imageW];
            if (channels == (four ? 4 : 1))
                std::memcpy(out, src, size_t(t.imageW) * channels);
            else if (four)
                FirstBytes(src, t.imageW, out);
            else
                for (UINT i = 0; i < t.imageW; ++i)
                    std::memset(out + size_t(i) * 4, src[i], 4);
            x = t.imageW;
        }
        if (channels == 4) {
            for (; x < t.width; ++x)
                std::memcpy(out + size_t(x) * 4, pad, 4);
        } else {
            std::memset(out + x, pad[0], t.width - x);
        }
    }
}

// The TakeImage image sent to the bound GL texture (made at its size with
// no pixels) a band of whole rows at a time: the padded texture is never
// built in memory, and a band stays far below a large texture's size. The
// image goes right after the upload, so the whole pages of the rows already
// sent are handed back to the system as it goes (private anonymous memory,
// as all heap memory is: they would read as zeros). GL's copy is all there
// from the start (the driver clears it), so the image shrinking as the rows
// go keeps the two from standing whole side by side for long.
void UploadImageInBands(HostTexture& t, bool one)
{
    constexpr size_t kBandBytes = 256 * 1024;
    const int channels = one ? 1 : 4;
    const size_t rowBytes = size_t(t.width) * channels;
    const UINT band = static_cast<UINT>(std::clamp<size_t>(kBandBytes / rowBytes, 1, t.height));
    std::vector<uint8_t> rows(rowBytes * band);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uint8_t* source = one ? t.single.data() : t.image.data();
    const size_t sourceRow = size_t(t.imageW) * channels;
    const uintptr_t base = reinterpret_cast<uintptr_t>(source);
    uintptr_t given = (base + page - 1) / page * page; // first page not handed back yet
    for (UINT y = 0; y < t.height; y += band) {
        const UINT n = std::min(band, t.height - y);
        ImageRows(t, y, n, channels, rows.data());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(t.width),
                        static_cast<GLsizei>(n), one ? GL_RED : GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        const uintptr_t sent = base + size_t(std::min(y + n, t.imageH)) * sourceRow;
        const uintptr_t end = sent / page * page;
        if (end > given) {
            madvise(reinterpret_cast<void*>(given), end - given, MADV_DONTNEED);
            given = end;
        }
    }
}

// Rows y0 .. y0 + n of a texture holding a TakePng file, the next rows of
// `reader` (which has given the rows above y0) where the picture covers the
// row, the padding texel elsewhere. A reader that fails (corrupt data) leaves
// its rows as padding; `ok` then stays false.
void PngRows(const HostTexture& t, HostPngRows& reader, bool& ok, UINT y0, UINT n, uint8_t* out)
{
    const size_t rowBytes = size_t(t.width) * 4;
    const UINT covered = y0 < t.pngH ? std::min(n, t.pngH - y0) : 0;
    if (covered && ok && !reader.ReadRows(static_cast<int>(covered), out, rowBytes))
        ok = false;
    const bool opaque = (t.padTexel >> 24) == 0xFF;
    for (UINT i = 0; i < n; ++i, out += rowBytes) {
        UINT x = 0;
        if (i < covered && ok) {
            if (opaque)
                for (UINT k = 0; k < t.pngW; ++k)
                    out[size_t(k) * 4 + 3] = 255;
            x = t.pngW;
        }
        for (; x < t.width; ++x)
            std::memcpy(out + size_t(x) * 4, &t.padTexel, 4);
    }
}

// The reader of a texture's TakePng file, checked against the size taken.
bool OpenPng(const HostTexture& t, HostPngRows& reader)
{
    return reader.Open(t.png.data(), t.png.size()) && UINT(reader.width) == t.pngW &&
           UINT(reader.height) == t.pngH;
}

// The TakePng file decoded into the bound GL texture (made at its size with
// no pixels) a band of whole rows at a time, as UploadImageInBands: the
// decoded picture is never whole in memory.
void UploadPngInBands(HostTexture& t)
{
    constexpr size_t kBandBytes = 256 * 1024;
    const size_t rowBytes = size_t(t.width) * 4;
    const UINT band = static_cast<UINT>(std::clamp<size_t>(kBandBytes / rowBytes, 1, t.height));
    std::vector<uint8_t> rows(rowBytes * band);
    HostPngRows reader;
    bool ok = OpenPng(t, reader);
    for (UINT y = 0; y < t.height; y += band) {
        const UINT n = std::min(band, t.height - y);
        PngRows(t, reader, ok, y, n, rows.data());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(t.width),
                        static_cast<GLsizei>(n), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    }
}

// A compacted texture about to be drawn into or read through a framebuffer
// gets all four channels back in GL first.
void WidenToFourChannels(HostTexture* t)
{
    if (!t || !t->glSingle)
        return;
    t->RestorePixels(); // on the device's thread: never waits
    t->dirty = true;
    t->GlName();
}

} // namespace

HostSurface::HostSurface(HostDevice*, Kind k, UINT w, UINT h, D3DFORMAT fmt, HostTexture* o)
    : kind(k), width(w), height(h), format(fmt), owner(o)
{
}

void HostSurface::Destroy()
{
    HostDevice* d = HostCurrentDevice();
    if (d && !d->OnMainThread())
        d->EndLater(this);
    else
        delete this;
}

HostSurface::~HostSurface()
{
    if (HostDevice* d = HostCurrentDevice())
        d->ForgetSurface(this);
    if (HostDevice* d = ownerOf(glSerial))
        d->DeleteLater(kind == BackBuffer ? colorTex : 0, fbo, rbo, 0);
}

HRESULT HostSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {format,
             D3DRTYPE_SURFACE,
             kind == DepthStencil ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET,
             D3DPOOL_DEFAULT,
             width,
             height};
    return D3D_OK;
}

GLuint HostSurface::Framebuffer()
{
    if (kind != BackBuffer && (fbo || rbo) && glSerial != currentSerial())
        fbo = rbo = attachedDepth = 0; // made under an earlier device
    if (fbo || kind == DepthStencil)
        return fbo;
    if (kind == TextureLevel)
        WidenToFourChannels(owner);
    glSerial = currentSerial();
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLuint color = kind == BackBuffer ? colorTex : owner->GlName();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    return fbo;
}

GLuint HostSurface::Renderbuffer()
{
    if (rbo && glSerial != currentSerial())
        rbo = 0;
    if (!rbo && kind == DepthStencil) {
        glSerial = currentSerial();
        glGenRenderbuffers(1, &rbo);
        glBindRenderbuffer(GL_RENDERBUFFER, rbo);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
    }
    return rbo;
}

void HostSurface::ReadBack()
{
    HostDevice* d = HostCurrentDevice();
    d->FlushBatch();
    d->SettleClear(this);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels.data());
}

HRESULT HostSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    HostGlSection glTime;
    if (!locked || kind == DepthStencil || rect)
        return D3DERR_INVALIDCALL;
    HostDevice* d = HostCurrentDevice();
    if (d)
        d->StopResting();
    if (kind == TextureLevel && (!d || !d->IsGl() || !owner->tex)) {
        // A texture nobody drew into yet: its own pixels, which the lock may change.
        if (!owner->RestorePixels())
            return D3DERR_INVALIDCALL;
        owner->version = nextTextureVersion();
        locked->pBits = owner->pixels.data();
        locked->Pitch = static_cast<INT>(width * 4);
        return D3D_OK;
    }
    pixels.resize(size_t(width) * height * 4);
    // GL is the device thread's: another thread has it read the pixels there.
    if (d && d->IsGl() && !d->RunOnDeviceThread([this] { ReadBack(); })) {
        OV_LOG_ERROR("d3d9", "a surface locked off the main thread was not read back in time: the lock fails");
        std::vector<uint8_t>().swap(pixels);
        return D3DERR_INVALIDCALL;
    }
    // An X8R8G8B8 surface has no alpha: the fourth byte reads as opaque.
    if (format == D3DFMT_X8R8G8B8)
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    locked->pBits = pixels.data();
    locked->Pitch = static_cast<INT>(width * 4);
    return D3D_OK;
}

HRESULT HostSurface::UnlockRect()
{
    // Under GL the copy was read back for this lock alone (a frame's worth
    // for the back buffer): it is not kept. The recording backend's surfaces
    // hold their pixels here.
    HostDevice* d = HostCurrentDevice();
    if (d && d->IsGl() && kind != DepthStencil)
        std::vector<uint8_t>().swap(pixels);
    return D3D_OK;
}

HostTexture::HostTexture(UINT w, UINT h, D3DFORMAT fmt, DWORD use)
    : width(w), height(h), format(fmt), usage(use), version(nextTextureVersion())
{
    // Under GL the pixels start blank, made (as zeros) only when something
    // reads or fills them: a render target is drawn in GL, and a texture
    // loaded from a file takes the decoded pixels as they are.
    HostDevice* d = HostCurrentDevice();
    if (d && d->IsGl()) {
        pixelsInGlOnly = true;
        NoteGlOnly(this, true);
    } else {
        pixels.assign(size_t(w) * h * 4, 0);
    }
}

void HostTexture::Destroy()
{
    HostDevice* d = HostCurrentDevice();
    if (d && !d->OnMainThread())
        d->EndLater(this);
    else
        delete this;
}

HostTexture::~HostTexture()
{
    if (pixelsInGlOnly)
        NoteGlOnly(this, false);
    if (HostDevice* d = HostCurrentDevice())
        d->ForgetTexture(this);
    if (HostDevice* d = ownerOf(glSerial))
        d->DeleteLater(tex, 0, 0, 0);
    if (level0)
        level0->Release();
}

GLuint HostTexture::GlName()
{
    if (tex && glSerial != currentSerial())
        tex = 0; // made under an earlier device
    const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    if (!tex) {
        HostGlSection glTime;
        if (IsBlank() && !(usage & D3DUSAGE_RENDERTARGET)) {
            // Never filled: GL gets the zeros.
            pixels.assign(size_t(width) * height * 4, 0);
            pixelsInGlOnly = false;
            NoteGlOnly(this, false);
        }
        Compact();
        glSerial = currentSerial();
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glSingle = !single.empty();
        if (glSingle) {
            static const GLint kRed[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE,
                         imageW ? nullptr : single.data());
            if (imageW)
                UploadImageInBands(*this, true);
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kRed);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         (usage & D3DUSAGE_RENDERTARGET) || pixels.empty() ? nullptr : pixels.data());
            if (!image.empty())
                UploadImageInBands(*this, false);
            else if (!png.empty())
                UploadPngInBands(*this);
        }
        dirty = false;
    } else if (dirty) {
        HostGlSection glTime;
        glBindTexture(GL_TEXTURE_2D, tex);
        if (glSingle) {
            // Changed by a lock: from now on the texture holds all four channels.
            if (!pixels.empty()) {
                static const GLint kRgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
                glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kRgba);
                glSingle = false;
            }
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        }
        dirty = false;
    }
    // GL holds the pixels now (a render target's are drawn there anyway).
    if (!pixelsInGlOnly && !keepPixels) {
        std::vector<uint8_t>().swap(pixels);
        std::vector<uint8_t>().swap(single);
        std::vector<uint8_t>().swap(image);
        imageW = imageH = 0;
        std::vector<uint8_t>().swap(png);
        pngW = pngH = 0;
        pixelsInGlOnly = true;
        NoteGlOnly(this, true);
    }
    return tex;
}

bool HostTexture::TakePixels(std::vector<uint8_t>&& bgra)
{
    if (tex || bgra.size() != size_t(width) * height * 4)
        return false;
    if (IsBlank()) {
        pixelsInGlOnly = false;
        NoteGlOnly(this, false);
    }
    pixels = std::move(bgra);
    std::vector<uint8_t>().swap(single);
    std::vector<uint8_t>().swap(image);
    imageW = imageH = 0;
    std::vector<uint8_t>().swap(png);
    pngW = pngH = 0;
    dirty = true;
    return true;
}

bool HostTexture::TakePng(std::vector<uint8_t>&& file, UINT w, UINT h, bool opaque)
{
    HostDevice* d = HostCurrentDevice();
    if (tex || !IsBlank() || !d || !d->IsGl() || w == 0 || h == 0 || w > width || h > height ||
        !HostPngRows::CanRead(file.data(), file.size()))
        return false;
    if (!opaque && width % 4 == 0 && !(usage & D3DUSAGE_RENDERTARGET)) {
        // A picture whose every texel has four equal bytes is kept in one
        // channel (Compact), which needs it whole: refused here, the caller
        // decodes it whole. A picture of colour shows itself in its first
        // rows.
        HostPngRows reader;
        if (!reader.Open(file.data(), file.size()))
            return false;
        constexpr int kBand = 16;
        std::vector<uint8_t> rows(size_t(w) * 4 * kBand);
        bool grey = true;
        for (int y = 0; grey && y < reader.height; y += kBand) {
            const int n = std::min(kBand, reader.height - y);
            rows.resize(size_t(w) * 4 * size_t(n));
            if (!reader.ReadRows(n, rows.data(), size_t(w) * 4))
                return false;
            grey = AllChannelsEqual(rows);
        }
        if (grey)
            return false;
    }
    pixelsInGlOnly = false;
    NoteGlOnly(this, false);
    png = std::move(file);
    pngW = w;
    pngH = h;
    padTexel = opaque ? 0xFF000000u : 0u;
    dirty = true;
    return true;
}

bool HostTexture::TakeImage(std::vector<uint8_t>&& bgra, UINT w, UINT h, bool opaque)
{
    if (tex || w == 0 || h == 0 || w > width || h > height || bgra.size() != size_t(w) * h * 4)
        return false;
    if (opaque)
        for (size_t i = 3; i < bgra.size(); i += 4)
            bgra[i] = 255;
    if (w == width && h == height)
        return TakePixels(std::move(bgra));
    // Pixels already in memory (no GL device): padded at once, as before.
    const bool expand = !IsBlank();
    if (!expand) {
        pixelsInGlOnly = false;
        NoteGlOnly(this, false);
    }
    image = std::move(bgra);
    imageW = w;
    imageH = h;
    padTexel = opaque ? 0xFF000000u : 0u;
    std::vector<uint8_t>().swap(pixels);
    std::vector<uint8_t>().swap(single);
    dirty = true;
    if (expand)
        RestorePixels();
    return true;
}

void HostTexture::Compact()
{
    if (!image.empty()) {
        // The image alone, still not padded: one byte of each of its texels.
        uint8_t pad[4];
        std::memcpy(pad, &padTexel, 4);
        if ((usage & D3DUSAGE_RENDERTARGET) || width % 4 != 0 || pad[0] != pad[1] || pad[0] != pad[2] ||
            pad[0] != pad[3] || !AllChannelsEqual(image))
            return;
        single.resize(size_t(imageW) * imageH);
        FirstBytes(image.data(), single.size(), single.data());
        std::vector<uint8_t>().swap(image);
        return;
    }
    // Rows of one byte a texel stay 4-aligned for GL only when the width is.
    if ((usage & D3DUSAGE_RENDERTARGET) || keepPixels || pixelsInGlOnly || pixels.empty() || width % 4 != 0 ||
        !AllChannelsEqual(pixels))
        return;
    single.resize(pixels.size() / 4);
    FirstBytes(pixels.data(), single.size(), single.data());
    std::vector<uint8_t>().swap(pixels);
}

bool HostTexture::RestorePixels()
{
    if (IsBlank()) {
        // Made now, as zeros; not a copy of GL's, so it goes at the upload.
        pixels.assign(size_t(width) * height * 4, 0);
        pixelsInGlOnly = false;
        NoteGlOnly(this, false);
        return true;
    }
    if (!png.empty()) {
        // A file taken and not uploaded yet: decoded and padded now.
        pixels.resize(size_t(width) * height * 4);
        HostPngRows reader;
        bool ok = OpenPng(*this, reader);
        PngRows(*this, reader, ok, 0, height, pixels.data());
        std::vector<uint8_t>().swap(png);
        pngW = pngH = 0;
        return true;
    }
    if (imageW) {
        // Taken (and perhaps compacted) and not uploaded yet: padded now.
        pixels.resize(size_t(width) * height * 4);
        ImageRows(*this, 0, height, 4, pixels.data());
        std::vector<uint8_t>().swap(image);
        std::vector<uint8_t>().swap(single);
        imageW = imageH = 0;
        return true;
    }
    if (!single.empty()) {
        // Compacted and not uploaded yet.
        ExpandSingle(single, pixels);
        std::vector<uint8_t>().swap(single);
        return true;
    }
    if (!pixelsInGlOnly)
        return true;
    // Only GL holds them: read back on the device's thread, which holds the
    // context (a loader's lock would read nothing and keep zeros as the
    // texture's pixels).
    HostDevice* d = ownerOf(glSerial);
    if (tex && d && d->IsGl())
        return d->RunOnDeviceThread([this] { ReadBackGl(); });
    ReadBackGl();
    return true;
}

void HostTexture::ReadBackGl()
{
    if (!pixelsInGlOnly)
        return; // read back meanwhile
    pixels.assign(size_t(width) * height * 4, 0);
    HostDevice* d = ownerOf(glSerial);
    if (tex && d && d->IsGl()) {
        HostGlSection glTime;
        d->StopResting();
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (glSingle) {
            std::vector<uint8_t> red(size_t(width) * height);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, red.data());
            ExpandSingle(red, pixels);
        } else {
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        }
    }
    pixelsInGlOnly = false;
    keepPixels = true;
    NoteGlOnly(this, false);
}

void HostTexturesReadBack(HostDevice* device)
{
    device->StopResting();
    std::vector<HostTexture*> held;
    {
        std::lock_guard<std::mutex> g(g_glOnlyLock);
        for (HostTexture* t : GlOnlyTextures())
            if (t->glSerial == device->Serial())
                held.push_back(t);
    }
    for (HostTexture* t : held)
        t->RestorePixels();
}

HRESULT HostTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    *desc = {format, D3DRTYPE_TEXTURE, usage, D3DPOOL_DEFAULT, width, height};
    return D3D_OK;
}

HRESULT HostTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (level != 0 || !surface)
        return D3DERR_INVALIDCALL;
    if (!level0)
        level0 = new HostSurface(HostCurrentDevice(), HostSurface::TextureLevel, width, height, format, this);
    level0->AddRef();
    *surface = level0;
    return D3D_OK;
}

HRESULT HostTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    if (level != 0 || !locked || rect)
        return D3DERR_INVALIDCALL;
    if (HostDevice* d = HostCurrentDevice())
        d->StopResting();
    if (!RestorePixels()) {
        OV_LOG_ERROR("d3d9", "a texture locked off the main thread was not read back in time: the lock fails");
        return D3DERR_INVALIDCALL;
    }
    version = nextTextureVersion();
    locked->pBits = pixels.data();
    locked->Pitch = static_cast<INT>(width * 4);
    return D3D_OK;
}

HRESULT HostTexture::UnlockRect(UINT)
{
    dirty = true;
    version = nextTextureVersion();
    return D3D_OK;
}

HostVertexBuffer::~HostVertexBuffer()
{
    if (HostDevice* d = ownerOf(glSerial))
        d->DeleteLater(0, 0, 0, buf);
}

HRESULT HostVertexBuffer::Lock(UINT offset, UINT size, void** out, DWORD)
{
    if (!out || offset > data.size() || size > data.size() - offset)
        return D3DERR_INVALIDCALL;
    *out = data.data() + offset;
    return D3D_OK;
}

GLuint HostVertexBuffer::GlName()
{
    HostGlSection glTime;
    if (buf && glSerial != currentSerial())
        buf = 0, dirty = true;
    if (!buf)
        glGenBuffers(1, &buf), glSerial = currentSerial();
    glBindBuffer(GL_ARRAY_BUFFER, buf);
    if (dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), GL_STATIC_DRAW);
        dirty = false;
    }
    return buf;
}

HostIndexBuffer::~HostIndexBuffer()
{
    if (HostDevice* d = ownerOf(glSerial))
        d->DeleteLater(0, 0, 0, buf);
}

HRESULT HostIndexBuffer::Lock(UINT offset, UINT size, void** out, DWORD)
{
    if (!out || offset > data.size() || size > data.size() - offset)
        return D3DERR_INVALIDCALL;
    *out = data.data() + offset;
    return D3D_OK;
}

GLuint HostIndexBuffer::GlName()
{
    HostGlSection glTime;
    if (buf && glSerial != currentSerial())
        buf = 0, dirty = true;
    if (!buf)
        glGenBuffers(1, &buf), glSerial = currentSerial();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buf);
    if (dirty) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(),
                     GL_STATIC_DRAW);
        dirty = false;
    }
    return buf;
}

}  // namespace ov::host
