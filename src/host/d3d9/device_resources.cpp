// Surfaces, textures and vertex and index buffers of the Direct3D 9 device over
// OpenGL: pixels kept in memory in Direct3D's layout, GL names made on first
// use by the device that owns them.
#include "host/d3d9/device_shared.h"
#include "host/d3d9/gl_call_time.h"

#include <algorithm>
#include <cstring>
#include <mutex>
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

void ExpandSingle(const std::vector<uint8_t>& single, std::vector<uint8_t>& px)
{
    px.resize(single.size() * 4);
    for (size_t i = 0; i < single.size(); ++i)
        std::memset(&px[i * 4], single[i], 4);
}

// A compacted texture about to be drawn into or read through a framebuffer
// gets all four channels back in GL first.
void WidenToFourChannels(HostTexture* t)
{
    if (!t || !t->glSingle)
        return;
    t->RestorePixels();
    t->dirty = true;
    t->GlName();
}

} // namespace

HostSurface::HostSurface(HostDevice*, Kind k, UINT w, UINT h, D3DFORMAT fmt, HostTexture* o)
    : kind(k), width(w), height(h), format(fmt), owner(o)
{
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
        owner->version = nextTextureVersion();
        owner->RestorePixels();
        locked->pBits = owner->pixels.data();
        locked->Pitch = static_cast<INT>(width * 4);
        return D3D_OK;
    }
    pixels.resize(size_t(width) * height * 4);
    if (d && d->IsGl()) {
        d->FlushBatch();
        d->SettleClear(this);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels.data());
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
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, single.data());
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kRed);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         (usage & D3DUSAGE_RENDERTARGET) || pixels.empty() ? nullptr : pixels.data());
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
    dirty = true;
    return true;
}

void HostTexture::Compact()
{
    // Rows of one byte a texel stay 4-aligned for GL only when the width is.
    if ((usage & D3DUSAGE_RENDERTARGET) || keepPixels || pixelsInGlOnly || pixels.empty() || width % 4 != 0 ||
        !AllChannelsEqual(pixels))
        return;
    single.resize(pixels.size() / 4);
    for (size_t i = 0; i < single.size(); ++i)
        single[i] = pixels[i * 4];
    std::vector<uint8_t>().swap(pixels);
}

void HostTexture::RestorePixels()
{
    if (IsBlank()) {
        // Made now, as zeros; not a copy of GL's, so it goes at the upload.
        pixels.assign(size_t(width) * height * 4, 0);
        pixelsInGlOnly = false;
        NoteGlOnly(this, false);
        return;
    }
    if (!single.empty()) {
        // Compacted and not uploaded yet.
        ExpandSingle(single, pixels);
        std::vector<uint8_t>().swap(single);
        return;
    }
    if (!pixelsInGlOnly)
        return;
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
    version = nextTextureVersion();
    RestorePixels();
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
