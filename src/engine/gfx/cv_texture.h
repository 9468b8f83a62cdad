// Named textures of the 3D side and their process-wide manager: a texture
// file used by many models, particles and effects is loaded once, found again
// by its exact resource path, and counted by reference.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_path.h"
#include "engine/gfx/cv_hash.h"

#include <cstddef>

namespace ov::core { struct CVColor; }

namespace ov::gfx {

class CDrawSurface;

class CVTexture : public ov::core::CVListBase
{
public:
    explicit CVTexture(int group = -1) : ov::core::CVListBase(group) {}
    ~CVTexture() override;

    int AddRef() { return ++m_refCount; }
    int DropRef() { return --m_refCount; }
    void SetRefCount(int n) { m_refCount = n; }
    int GetRefCount() const { return m_refCount; }
    // Loads the surface from a resource: 1, or 0 when the resource is missing.
    int LoadFromRes(const ov::core::CVPath& path, int releaseAfter, int extra);
    int CreateFromMemory(const void* data, size_t size, const ov::core::CVPath& resourcePath, int extra);
    // A 1920 x 1080 render target whatever size is named.
    int CreateRenderTarget(int flag) { return CreateRenderTarget(flag, 1920, 1080); }
    // A render target of that size, with its depth surface.
    int CreateRenderTarget(int flag, int width, int height);
    // Draws a part of the image as a screen rectangle. Nothing is drawn on
    // this platform; a hook set for tests sees every call.
    void Draw(float x, float y, float w, float h, const ov::core::CVColor& colour, int unusedA, int blend,
              int unusedB, float u, float v, float uw, float vh) const;
    using DrawHook = void (*)(const CVTexture* texture, float x, float y, float w, float h, float u, float v,
                              float uw, float vh, int blend);
    static void SetDrawHook(DrawHook hook);
    int GetWidth() const;
    int GetHeight() const;

    const ov::core::CVPath& GetName() const { return m_name; }
    const ov::core::CVPath& GetPath() const { return m_path; }
    void SetPath(const ov::core::CVPath& path)
    {
        m_path = path;
        m_name = path.GetFileName();
    }
    CDrawSurface* GetSurface() const { return m_surface; }
    int GetKeep() const { return m_keep; }
    void SetKeep(int keep) { m_keep = keep; }
    const CVFlag& GetFlags() const { return m_flags; }

private:
    void ReleaseSurface();
    ov::core::CVPath m_name;
    ov::core::CVPath m_path;
    int m_refCount = 0;
    CDrawSurface* m_surface = nullptr;
    int m_keep = 1;
    CVFlag m_flags;
};

class CVTextureMgr
{
public:
    static CVTextureMgr& GetInstance();
    CVTextureMgr() = default;
    virtual ~CVTextureMgr() = default;

    // The texture of that exact path with one more reference, or a new one
    // (listed even when its image failed to load).
    CVTexture* Load(ov::core::CVPath path, int releaseAfter, int keep);
    CVTexture* FindByPath(const char* text) const;
    CVTexture* GetFirst() const { return static_cast<CVTexture*>(m_textures.GetFirst()); }
    CVTexture* GetAt(int index) const { return static_cast<CVTexture*>(m_textures.GetAt(index)); }
    int GetCount() const { return m_textures.GetCount(); }
    CVTexture* AddFromMemory(const void* data, size_t size, const char* name, int keep);
    void Release(CVTexture* texture);
    void ReleaseGroup(int group) { m_textures.RemoveAll(group); }

private:
    ov::core::CVList m_textures;
};

}  // namespace ov::gfx
