// Texture objects: loading from image data (with the QVA header rule) and the
// sizes the draws map with.
#include "engine/gfx/draw_surface.h"

#include "engine/core/data_file.h"
#include "engine/core/p_mem.h"
#include "engine/core/qva.h"
#include "engine/gfx/draw_device.h"
#include "host/base/log.h"
#include "host/d3d9/d3dx9.h"

#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::gfx {

namespace {

// Whole data file through the data-file layer (preload cache, packs, then the
// disk under the data root, whose names never leave it).
bool readDataFile(const char* name, std::vector<uint8_t>* out)
{
    // A null name takes the same path as a missing file: size -1, result false.
    int32_t size = name ? GetDataFileSize(name) : -1;
    if (size < 0)
        return false;
    out->assign(size_t(size), 0);
    // An empty file succeeds with an empty vector. After a short read the vector already has its
    // full size, so its contents count only when the result is true.
    return size == 0 || ReadDataFile(name, out->data(), 0, 0) == size;
}

DrawFileReader g_reader = readDataFile;

} // namespace

void SetDrawFileReader(DrawFileReader reader)
{
    // Null maps to the default, so g_reader is never null and LoadFile can call it unchecked.
    g_reader = reader ? reader : readDataFile;
}
DrawFileReader GetDrawFileReader()
{
    return g_reader;
}

namespace {
void (*g_surfaceGone)(const CDrawSurface*) = nullptr;
} // namespace

void SetDrawSurfaceGoneHook(void (*hook)(const CDrawSurface*))
{
    g_surfaceGone = hook;
}

CDrawSurface::~CDrawSurface()
{
    // Whoever keeps this surface as its current texture lets go of it.
    if (g_surfaceGone)
        g_surfaceGone(this);
    // The hook above runs first, while the object still holds its texture and surface. m_depth is
    // not released here, since it is only a borrowed pointer.
    if (m_surface)
        m_surface->Release();
    if (m_texture)
        m_texture->Release();
}

void CDrawSurface::SetName(const char* name)
{
    m_name = name ? name : "";
    // Keeps a null name apart from an empty one: GetName returns null for the first and "" for the
    // second.
    m_hasName = name != nullptr;
}

void CDrawSurface::SetTextureWidth(int w)
{
    // Only warns: 4097 is logged and still stored, while 4096 passes silently.
    if (w > 4096)
        ov::Log(ov::LogLevel::Warning, "texture", "********************* texture size over!");
    m_texWidth = w;
}

void CDrawSurface::SetTextureHeight(int h)
{
    if (h > 4096)
        ov::Log(ov::LogLevel::Warning, "texture", "******************* texture size over!");
    m_texHeight = h;
}

void CDrawSurface::BindToStage(int stage)
{
    IDirect3DDevice9* dev = GetD3DDevice();
    // Other kinds leave the stage as it was. A null m_texture does reach the device and unbinds
    // the stage.
    if (!dev || (m_kind != KIND_TEXTURE && m_kind != KIND_RENDER_TARGET))
        return;
    dev->SetTexture(static_cast<DWORD>(stage), m_texture);
}

void CDrawSurface::LoadFile(int kind, const char* path)
{
    // A replaced reader fills a vector; the default path reads straight into one p_mem block.
    if (g_reader != readDataFile) {
        std::vector<uint8_t> data;
        if (path && g_reader(path, &data))
            LoadMemory(kind, path, data.data(), static_cast<int>(data.size()));
        return;
    }
    int32_t size = path ? GetDataFileSize(path) : -1;
    if (size < 0)
        return;
    // The extra byte keeps the request above zero for an empty file.
    void* buffer = p_mem_alloc(16, size_t(size) + 1);
    if (!buffer)
        return;
    // A short read leaves the object unchanged. The buffer is freed right afterwards, so
    // LoadMemory must not keep a pointer into it.
    if (ReadDataFile(path, buffer, 0, 0) == size)
        LoadMemory(kind, path, buffer, size);
    p_mem_free(buffer);
}

void CDrawSurface::LoadMemory(int kind, const char* name, const void* data, int size)
{
    // m_loadCount is 1 after a successful load, so a reload drops the old texture before the new
    // data is checked; if that data fails to decode, the object stays without a texture.
    if (m_loadCount > 0 && --m_loadCount == 0) {
        if (m_surface)
            m_surface->Release();
        if (m_texture)
            m_texture->Release();
        m_surface = nullptr;
        m_texture = nullptr;
        m_name.clear();
        m_hasName = false;
    }
    IDirect3DDevice9* dev = GetD3DDevice();
    if (!dev)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool header = false;
    int headerW = 0, headerH = 0;
    size_t len = name ? std::strlen(name) : 0;
    // The QVA header: only for names ending in upper-case "QVA".
    if (bytes && len >= 4 && std::strcmp(name + len - 3, "QVA") == 0 && size > 0) {
        QvaImage qva = FindQvaImage(bytes, size_t(size));
        if (qva.header) {
            header = true;
            headerW = qva.width;
            headerH = qva.height;
            // Skips to the embedded image, as D3DX must see image data first. With an offset of
            // 16, 1000 bytes become 984.
            bytes += qva.offset;
            size -= int(qva.offset);
        }
    }
    D3DXIMAGE_INFO info{};
    if (!bytes || size <= 0 ||
        FAILED(D3DXGetImageInfoFromFileInMemory(bytes, static_cast<UINT>(size), &info))) {
        m_kind = kind;
        return;
    }
    D3DCAPS9 caps{};
    dev->GetDeviceCaps(&caps);
    // Scaling is needed only when the image exceeds the device's limits; otherwise the pixels are
    // copied one to one.
    DWORD filter = info.Width > caps.MaxTextureWidth || info.Height > caps.MaxTextureHeight
                       ? D3DX_FILTER_LINEAR
                       : D3DX_FILTER_NONE;
    IDirect3DTexture9* tex = nullptr;
    // D3DX_DEFAULT rounds sizes up to powers of two, so a 300x200 image gets a 512x256 texture.
    // Default-pool textures must be released before a Direct3D 9 device reset.
    D3DXCreateTextureFromFileInMemoryEx(dev, bytes, static_cast<UINT>(size), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, filter, D3DX_DEFAULT, 0, nullptr,
                                        nullptr, &tex);
    m_kind = kind;
    if (!tex)
        return;
    // Covers a texture that was put in through GetTexturePtr, which m_loadCount does not track.
    if (m_texture)
        m_texture->Release();
    m_texture = tex;
    D3DSURFACE_DESC desc{};
    tex->GetLevelDesc(0, &desc);
    SetTextureWidth(static_cast<int>(desc.Width));
    SetTextureHeight(static_cast<int>(desc.Height));
    // Kept apart from the texture size, which may include padding; a QVA header's size wins over
    // the decoded one.
    m_imgWidth = header ? headerW : static_cast<int>(info.Width);
    m_imgHeight = header ? headerH : static_cast<int>(info.Height);
    SetName(name);
    m_loadCount = 1;
}

}  // namespace ov::gfx
