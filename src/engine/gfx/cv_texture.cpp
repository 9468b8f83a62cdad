// Textures of the 3D side: image bytes come from the resource manager and are
// decoded by the draw device.
#include "engine/gfx/cv_texture.h"

#include "engine/core/cv_math.h"

#include "engine/core/res_mgr.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"
#include "host/base/log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::gfx {

// Shares textures by path and ties each one to a surface of the draw device. The manager's Load
// returns a listed texture with one more reference, or makes a new one that fetches its bytes from
// the resource manager and has the device decode them. Each texture gives its surface back to the
// device when it is refilled or destroyed, and the manager's Release lets the object go when its
// count reaches zero.
CVTexture::~CVTexture()
{
    ReleaseSurface();
}

void CVTexture::ReleaseSurface()
{
    // Without a device the surface cannot be handed back, so only the pointer is dropped.
    if (m_surface && g_pDrawDevice)
        g_pDrawDevice->ReleaseTexture(m_surface);
    m_surface = nullptr;
}

int CVTexture::LoadFromRes(const CVPath& path, int releaseAfter, int extra)
{
    CVResMgr& resources = CVResMgr::GetInstance();
    CVRes* res = resources.Add(0, path, 0, 64, 0, 0, 0);
    if (!res)
        return 0;
    // The bytes belong to the resource, so they must be decoded before it is released below.
    int ok = CreateFromMemory(res->GetData(), res->GetSize(), path, extra);
    if (releaseAfter)
        resources.Release(res);
    return ok;
}

int CVTexture::CreateFromMemory(const void* data, size_t size, const CVPath& resourcePath, int)
{
    ReleaseSurface();
    m_flags.Clear();
    char name[64];
    // The device gets a name made of the address and size in hexadecimal: 256 bytes at 0x1000 give
    // "1000100.TGA".
    std::snprintf(name, sizeof name, "%lx%lx.TGA",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)),
                  static_cast<unsigned long>(size));
    if (g_pDrawDevice)
        g_pDrawDevice->LoadTextureMemory(name, data, static_cast<int>(size), &m_surface, 1);
    m_path = resourcePath;
    m_name = m_path.GetFileName();
    if (m_surface)
        m_surface->SetName(m_path.GetString());
    // The answer is 1 even when no surface was made, so callers that need an image must check
    // GetSurface.
    return 1;
}

int CVTexture::CreateRenderTarget(int flag, int width, int height)
{
    ReleaseSurface();
    m_flags.SetBit(0, 1).SetBit(1, flag);
    DrawTargetDesc d;
    d.width = width;
    d.height = height;
    d.depth = 1;
    return g_pDrawDevice ? g_pDrawDevice->CreateRenderTarget(&d, &m_surface) : 0;
}

int CVTexture::GetWidth() const
{
    return m_surface ? m_surface->GetTextureWidth() : 0;
}
int CVTexture::GetHeight() const
{
    return m_surface ? m_surface->GetTextureHeight() : 0;
}

CVTextureMgr& CVTextureMgr::GetInstance()
{
    static CVTextureMgr instance;
    return instance;
}

CVTexture* CVTextureMgr::FindByPath(const char* text) const
{
    // An empty path matches nothing, which keeps unnamed textures from being shared by accident.
    if (!text || !*text)
        return nullptr;
    for (auto* t = GetFirst(); t; t = static_cast<CVTexture*>(t->GetNext()))
        if (std::strcmp(t->GetPath().GetString(), text) == 0)
            return t;
    return nullptr;
}

CVTexture* CVTextureMgr::Load(CVPath path, int releaseAfter, int keep)
{
    if (CVTexture* t = FindByPath(path.GetString())) {
        // A texture found here keeps its own keep value; the caller's keep and releaseAfter are
        // not applied.
        t->AddRef();
        return t;
    }
    auto* t = new CVTexture(-1);
    t->SetKeep(keep);
    if (!t->LoadFromRes(path, releaseAfter, 0)) {
        // Listed under its path all the same, so a later load finds it.
        OV_LOG_WARN("gfx", "VTexture: %s not found", path.GetString());
        t->SetPath(path);
    }
    m_textures.AddTail(t);
    t->SetRefCount(1);
    return t;
}

CVTexture* CVTextureMgr::AddFromMemory(const void* data, size_t size, const char* name, int keep)
{
    OV_LOG_DEBUG("gfx", "::AddTexture2(%s)", name ? name : "");
    auto* t = new CVTexture(-1);
    t->SetKeep(keep);
    // No lookup is made first, so adding the same name twice lists two textures.
    t->CreateFromMemory(data, size, CVPath(name), 0);
    t->SetRefCount(1);
    m_textures.AddTail(t);
    OV_LOG_DEBUG("gfx", "::AddTexture()End");
    return t;
}

void CVTextureMgr::Release(CVTexture* texture)
{
    // Each Load or AddFromMemory needs one matching call here. The object goes exactly when the
    // count reaches 0.
    if (texture && texture->DropRef() == 0)
        texture->Release();
}

namespace {
CVTexture::DrawHook g_textureDrawHook = nullptr;
}

void CVTexture::SetDrawHook(DrawHook hook)
{
    g_textureDrawHook = hook;
}

void CVTexture::Draw(float x, float y, float w, float h, const CVColor&, int, int blend, int, float u,
                     float v, float uw, float vh) const
{
    if (g_textureDrawHook)
        g_textureDrawHook(this, x, y, w, h, u, v, uw, vh, blend);
}

}  // namespace ov::gfx
