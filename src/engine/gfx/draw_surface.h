// A texture object of the draw device: one Direct3D texture or surface with its
// name, kind, sizes and reference count. Only the draw device creates and
// deletes them; everybody else holds pointers and asks for sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IDirect3DSurface9;
class IDirect3DTexture9;

namespace ov::gfx {

// Reads a whole data file by name; false when missing. The default goes
// through the data-file layer (packs, then the disk under the data root).
using DrawFileReader = bool (*)(const char* name, std::vector<uint8_t>* out);
void SetDrawFileReader(DrawFileReader reader); // null restores the default
DrawFileReader GetDrawFileReader();

class CDrawSurface;
// Called from every surface's destructor (null: nothing); the 2D draw array
// uses it to drop a current texture that goes.
void SetDrawSurfaceGoneHook(void (*hook)(const CDrawSurface*));

class CDrawSurface
{
public:
    enum Kind
    {
        KIND_SCREEN = 0,
        KIND_DEPTH = 1,
        KIND_TEXTURE = 2,
        KIND_RENDER_TARGET = 5
    };

    explicit CDrawSurface(int kind = KIND_TEXTURE) : m_kind(kind) {}
    virtual ~CDrawSurface();
    CDrawSurface(const CDrawSurface&) = delete;
    CDrawSurface& operator=(const CDrawSurface&) = delete;

    void AddRef() { ++m_refCount; }
    void DropRef()
    {
        if (m_refCount > 0)
            --m_refCount;
    }
    int GetRefCount() const { return m_refCount; }

    void LoadFile(int kind, const char* path);
    void LoadMemory(int kind, const char* name, const void* data, int size);

    void SetKind(int kind, int = 0, int = 0, int = 0, int = 0, int = 0, int = 0, int = 0, int = 0)
    {
        m_kind = kind;
    }
    int GetKind() const { return m_kind; }
    void BindToStage(int stage);

    IDirect3DSurface9** GetSurfacePtr() { return &m_surface; }
    IDirect3DTexture9** GetTexturePtr() { return &m_texture; }
    IDirect3DTexture9* GetTexture() const { return m_texture; }
    IDirect3DSurface9* GetSurface() const { return m_surface; }

    void SetName(const char* name);
    const char* GetName() const { return m_name.empty() && !m_hasName ? nullptr : m_name.c_str(); }

    void SetTextureWidth(int w);
    void SetTextureHeight(int h);
    int GetTextureWidth() const { return m_texWidth; }
    int GetTextureHeight() const { return m_texHeight; }
    void SetImageWidth(int w) { m_imgWidth = w; }
    void SetImageHeight(int h) { m_imgHeight = h; }
    int GetImageWidth() const { return m_imgWidth; }
    int GetImageHeight() const { return m_imgHeight; }

    void SetDepthSurface(CDrawSurface* s) { m_depth = s; }
    CDrawSurface* GetDepthSurface() const { return m_depth; }
    bool HasDepthSurface() const { return m_depth != nullptr; }

    // Sampling options: nothing to do on this platform.
    void SetFilter2(int, int) {}
    void SetOptionA(int) {}
    void SetOptionB(int) {}
    void NoOpHook() {}

private:
    std::string m_name;
    bool m_hasName = false;
    int m_kind;
    int16_t m_refCount = 0;
    int m_texWidth = 0, m_texHeight = 0;
    int m_imgWidth = 0, m_imgHeight = 0;
    int m_loadCount = 0;
    IDirect3DSurface9* m_surface = nullptr;
    IDirect3DTexture9* m_texture = nullptr;
    CDrawSurface* m_depth = nullptr;
};

}  // namespace ov::gfx
