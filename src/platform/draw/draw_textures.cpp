// The device's texture list: loading by name (shared, reference counted),
// creation from image data, release deferred to the end of the frame, reports.
#include "engine/core/data_file.h"
#include "engine/core/preload_cache.h"
#include "host/base/log.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/draw_device_body.h"
#include "system/static_init.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

using namespace ov::system;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::platform {

namespace {
// "CDrawDevice_WIN" (g_semDrawDevice) guards loading by name, "Release Surface"
// (g_semReleaseSurface) the release and the deferred destruction; the two
// are independent, and neither is taken twice by one thread.
using Guard = NamedSemaphoreGuard;

// Finds, loads, counts and destroys the surfaces of m_textures. A load by a name already listed
// shares that surface and adds a reference; otherwise a new surface is listed, filled, and given
// up again if no Direct3D texture came of it. ReleaseTexture only drops a reference and queues the
// surface once none is left; ReleasePendingTextures deletes it later, and a load in between can
// take it back into use. Where locks nest, the order is g_semDrawDevice, g_semReleaseSurface, then
// m_listLock.
bool endsWithNoCase(const std::string& s, const char* tail)
{
    size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    // Only the characters of s are folded to upper case, so tail has to be given in capitals:
    // "GTF" matches "a.gtf", while a tail of "gtf" would match nothing.
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i])
            return false;
    return true;
}

bool equalNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the shorter string's end, so the strings are equal only if both ended
    // there: "abc" against "abcd" compares 0 with 'd' and fails.
    return *a == *b;
}
} // namespace

void PrintFormatName(uint32_t format);

void CDrawDeviceBody::AppendTexture(CDrawSurface* s)
{
    std::lock_guard<std::recursive_mutex> g(m_listLock);
    m_textures.push_back(s);
}

int CDrawDeviceBody::GetTextureCount()
{
    std::lock_guard<std::recursive_mutex> g(m_listLock);
    return static_cast<int>(m_textures.size());
}

bool CDrawDeviceBody::IsInTextureList(CDrawSurface* s)
{
    std::lock_guard<std::recursive_mutex> g(m_listLock);
    return std::find(m_textures.begin(), m_textures.end(), s) != m_textures.end();
}

int CDrawDeviceBody::GetPendingReleaseCount()
{
    Guard g(g_semReleaseSurface);
    return static_cast<int>(m_pending.size());
}

int CDrawDeviceBody::FindTextureByName(const char* name)
{
    std::lock_guard<std::recursive_mutex> g(m_listLock);
    for (size_t i = 0; i < m_textures.size(); ++i) {
        CDrawSurface* s = m_textures[i];
        // Only entries of KIND_TEXTURE can match, so a surface of another kind with the same name
        // is not handed out as a loaded texture. A null name on either side matches nothing.
        if (s && s->GetKind() == CDrawSurface::KIND_TEXTURE && s->GetName() && name &&
            equalNoCase(s->GetName(), name))
            return static_cast<int>(i);
    }
    return -1;
}

int CDrawDeviceBody::LoadByName(const char* name, CDrawSurface** out, bool keepExtension)
{
    // This return leaves *out as it was, so a caller that reads it has to start it at null, as
    // p_texture_load does.
    if (!name || !*name)
        return 0;
    Guard load(g_semDrawDevice);
    if (*name == '/' || *name == '\\')
        ++name;
    std::string n(name, std::min<size_t>(std::strlen(name), 259));
    // The name is mapped before the lookup, so both spellings share one entry: "/tex/a.gtf" loses
    // its slash and becomes "tex/a.QVA", which also matches a listed "tex/a.qva".
    if (!keepExtension && (endsWithNoCase(n, "GTF") || endsWithNoCase(n, "GNF")))
        n.replace(n.size() - 3, 3, "QVA");
    int found = FindTextureByName(n.c_str());
    if (found >= 0) {
        std::lock_guard<std::recursive_mutex> g(m_listLock);
        CDrawSurface* s = m_textures[size_t(found)];
        // The surface may have a count of zero and be waiting for destruction; this reference
        // makes ReleasePendingTextures pass over it.
        s->AddRef();
        if (out)
            *out = s;
        return 1;
    }
    auto* s = new CDrawSurface(CDrawSurface::KIND_TEXTURE);
    // Listed before it is loaded, because ReleaseTexture ignores a surface that is not in the list
    // and the failure path below depends on it.
    AppendTexture(s);
    if (out)
        *out = s;
    // A preloaded file is taken from the memory file cache, else read by name.
    int32_t cachedSize = 0;
    if (const uint8_t* cached = GetMemoryFileCache().Find(n.c_str(), &cachedSize))
        s->LoadMemory(CDrawSurface::KIND_TEXTURE, n.c_str(), cached, cachedSize);
    else
        s->LoadFile(CDrawSurface::KIND_TEXTURE, n.c_str());
    // The reference is taken before the check so that a failed load can go through ReleaseTexture
    // like any other surface, which drops it and queues the surface when the count reaches zero.
    s->AddRef();
    if (!s->GetTexture()) {
        ReleaseTexture(s);
        if (out)
            *out = nullptr;
        ov::Log(ov::LogLevel::Error, "texture", "***** LOAD TEXTURE Error %s", n.c_str());
        return 0;
    }
    D3DSURFACE_DESC desc{};
    s->GetTexture()->GetLevelDesc(0, &desc);
    PrintFormatName(desc.Format);
    return 1;
}

int CDrawDeviceBody::LoadTextureFile(const char* name, CDrawSurface** out, int, int, int, int, int, int,
                                     int keepExtension)
{
    // The six unnamed numbers have no influence on the load; only the name and keepExtension
    // count.
    return LoadByName(name, out, keepExtension != 0);
}

int CDrawDeviceBody::LoadTexture(const char* name, CDrawSurface** out, int, int, int keepExtension)
{
    bool keep = keepExtension != 0 || (name && endsWithNoCase(name, "QVA"));
    return LoadByName(name, out, keep);
}

int CDrawDeviceBody::LoadTextureMemory(const char* name, const void* data, int size, CDrawSurface** out, int)
{
    if (!name || !*name)
        return 0;
    Guard load(g_semDrawDevice);
    char mapped[256];
    MapTextureExtension(name, mapped, sizeof mapped);
    // The texture's name is the disk path of that name under the data root.
    char path[1024];
    MakeDiskPath(path, mapped, sizeof path);
    std::string n = path;
    int found = FindTextureByName(n.c_str());
    // The name alone decides: a second call with other data under the same name gets the first
    // image, and a listed name succeeds even with null data.
    if (found >= 0) {
        std::lock_guard<std::recursive_mutex> g(m_listLock);
        CDrawSurface* s = m_textures[size_t(found)];
        s->AddRef();
        if (out)
            *out = s;
        return 1;
    }
    if (out)
        *out = nullptr;
    if (!data || size < 1)
        return 0;
    auto* s = new CDrawSurface(CDrawSurface::KIND_TEXTURE);
    AppendTexture(s);
    // Unlike in LoadByName, out receives the surface only after the load has succeeded; until then
    // it stays null.
    s->LoadMemory(CDrawSurface::KIND_TEXTURE, n.c_str(), data, size);
    s->AddRef();
    if (!s->GetTexture()) {
        ReleaseTexture(s);
        ov::Log(ov::LogLevel::Error, "texture", "***** LOAD TEXTURE MEMORY Error %s", n.c_str());
        return 0;
    }
    if (out)
        *out = s;
    D3DSURFACE_DESC desc{};
    s->GetTexture()->GetLevelDesc(0, &desc);
    PrintFormatName(desc.Format);
    return 1;
}

int CDrawDeviceBody::CreateTexture(int width, int height, CDrawSurface** out, const void* data, int size)
{
    auto* s = new CDrawSurface(CDrawSurface::KIND_TEXTURE);
    AppendTexture(s);
    if (out)
        *out = s;
    s->SetTextureWidth(width);
    s->SetTextureHeight(height);
    // Size 0 stands for an uncompressed 32-bit bitmap: four bytes a pixel plus 54 bytes of file
    // and info headers, so 64 x 64 gives 16384 + 54 = 16438.
    s->LoadMemory(CDrawSurface::KIND_TEXTURE, "CreateTexture", data,
                  size != 0 ? size : width * height * 4 + 54);
    s->SetName("CreateTexture");
    return 1;
}

int CDrawDeviceBody::ReleaseTexture(CDrawSurface* texture)
{
    // The device's three built-in entries are not released through here. Together with null they
    // are the only case that returns 0.
    if (!texture || texture == m_emptyEntry || texture == m_backEntry || texture == m_depthEntry)
        return 0;
    Guard rel(g_semReleaseSurface);
    // A pointer that has left the list may already be deleted, so it is looked up by address
    // before anything is read through it.
    if (!IsInTextureList(texture))
        return 1;
    texture->DropRef();
    if (texture->GetRefCount() > 0)
        return 1;
    if (m_pending.size() < 4096)
        m_pending.push_back(texture);
    return 1;
}

void CDrawDeviceBody::ReleasePendingTextures()
{
    Guard rel(g_semReleaseSurface);
    // Both locks are held for the whole pass, so no release can add to the queue and no lookup can
    // walk the list while surfaces are deleted.
    std::lock_guard<std::recursive_mutex> g(m_listLock);
    for (CDrawSurface* s : m_pending) {
        auto it = std::find(m_textures.begin(), m_textures.end(), s);
        // The lookup has to come before the count is read: a surface queued twice was deleted at
        // its first entry, and its second entry now points to freed memory. A count of 1 or more
        // means a load took the surface back after it was queued.
        if (it == m_textures.end() || s->GetRefCount() >= 1)
            continue;
        // A target's depth surface goes with it, provided it is still listed; one deleted earlier
        // in this pass is no longer found.
        if (CDrawSurface* z = s->GetDepthSurface()) {
            auto zit = std::find(m_textures.begin(), m_textures.end(), z);
            if (zit != m_textures.end()) {
                delete z;
                m_textures.erase(zit);
            }
        }
        // Erasing the depth surface moves the entries behind it and invalidates the iterator, so
        // the target is searched again: with depth at 4 and target at 7, the target is now at 6.
        it = std::find(m_textures.begin(), m_textures.end(), s);
        delete s;
        m_textures.erase(it);
    }
    m_pending.clear();
}

int CDrawDeviceBody::ReportTextures()
{
    std::lock_guard<std::recursive_mutex> g(m_listLock);
    ov::Log(ov::LogLevel::Info, "texture", "<texture report>");
    long long texBytes = 0, imgBytes = 0;
    for (size_t i = 0; i < m_textures.size(); ++i) {
        CDrawSurface* s = m_textures[i];
        if (!s)
            continue;
        ov::Log(ov::LogLevel::Info, "texture", "%d:%s [%d x %d][%d x %d]", static_cast<int>(i),
                s->GetName() ? s->GetName() : "(null)", s->GetTextureWidth(), s->GetTextureHeight(),
                s->GetImageWidth(), s->GetImageHeight());
        // An estimate of four bytes a texel whatever the real format, without mipmaps: 1024 x 1024
        // counts as 4194304. The 4LL makes the product 64 bits wide.
        texBytes += 4LL * s->GetTextureWidth() * s->GetTextureHeight();
        imgBytes += 4LL * s->GetImageWidth() * s->GetImageHeight();
    }
    ov::Log(ov::LogLevel::Info, "texture", "total = %d, %d", static_cast<int>(texBytes),
            static_cast<int>(imgBytes));
    return 1;
}

int CDrawDeviceBody::PrintTextures()
{
    std::lock_guard<std::recursive_mutex> g(m_listLock);
    for (size_t i = 0; i < m_textures.size(); ++i)
        ov::Log(ov::LogLevel::Info, "texture", "%d:%s", static_cast<int>(i),
                m_textures[i] && m_textures[i]->GetName() ? m_textures[i]->GetName() : "(null)");
    return static_cast<int>(m_textures.size());
}

}  // namespace ov::platform
