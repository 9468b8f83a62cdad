// The GL device keeps no copy of a texture's pixels once they are uploaded;
// a later lock reads them back, and a device that ends reads back the
// textures it held, so a texture outliving its device keeps its pixels. An
// image smaller than its texture is padded only as it goes to GL, and a large
// PNG is decoded only then, a band of rows at a time.
#include "host/base/image_codec.h"
#include "host/d3d9/d3d9.h"
#include "host/d3d9/d3dx9.h"
#include "host/d3d9/host_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace ov::host;

namespace {

constexpr UINT TEX = 16;

IDirect3DDevice9* MakeDevice(IDirect3D9* d3d)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
    return device;
}

uint32_t Pattern(UINT i)
{
    return 0xFF000000u | (i * 2654435761u >> 8);
}

void Fill(IDirect3DTexture9* tex)
{
    D3DLOCKED_RECT r{};
    ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), D3D_OK);
    for (UINT i = 0; i < TEX * TEX; ++i) {
        const uint32_t v = Pattern(i);
        std::memcpy(static_cast<uint8_t*>(r.pBits) + i * 4, &v, 4);
    }
    tex->UnlockRect(0);
}

bool Holds(IDirect3DTexture9* tex)
{
    D3DLOCKED_RECT r{};
    if (tex->LockRect(0, &r, nullptr, 0) != D3D_OK)
        return false;
    bool same = true;
    for (UINT i = 0; i < TEX * TEX && same; ++i) {
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(r.pBits) + i * 4, 4);
        same = v == Pattern(i);
    }
    tex->UnlockRect(0);
    return same;
}

// A GL device of its own for each test.
class TextureCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostD3DSetBackend(HostD3DBackend::OpenGL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        device = MakeDevice(d3d);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(TextureCopy, UploadDropsTheCopyAndALockReadsItBack)
{
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(TEX, TEX, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex, nullptr), D3D_OK);
    Fill(tex);
    auto* host = static_cast<HostTexture*>(tex);
    ASSERT_NE(host->GlName(), 0u);
    EXPECT_TRUE(host->pixels.empty()); // GL alone holds them now
    EXPECT_TRUE(Holds(tex));
    // A texture locked after its upload is one the game changes: it keeps its copy.
    host->GlName();
    EXPECT_FALSE(host->pixels.empty());

    // A second texture uploaded and left to GL alone outlives its device.
    IDirect3DTexture9* kept = nullptr;
    ASSERT_EQ(device->CreateTexture(TEX, TEX, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &kept, nullptr), D3D_OK);
    Fill(kept);
    static_cast<HostTexture*>(kept)->GlName();
    ASSERT_TRUE(static_cast<HostTexture*>(kept)->pixels.empty());
    device->Release();
    device = nullptr;
    EXPECT_TRUE(Holds(kept));
    device = MakeDevice(d3d);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(static_cast<HostTexture*>(kept)->GlName(), 0u);
    EXPECT_TRUE(Holds(kept));

    tex->Release();
    kept->Release();
}

// Every texel's four bytes equal (white glyphs with premultiplied alpha):
// GL holds one channel; reads give the four bytes back, and a lock that
// changes the texture gives GL all four channels again.
TEST_F(TextureCopy, EqualChannelTexturesKeepOneChannel)
{
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(TEX, TEX, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex, nullptr), D3D_OK);
    auto* host = static_cast<HostTexture*>(tex);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), D3D_OK);
    for (UINT i = 0; i < TEX * TEX; ++i)
        std::memset(static_cast<uint8_t*>(r.pBits) + i * 4, int(i * 7 & 0xFF), 4);
    tex->UnlockRect(0);
    host->Compact();
    EXPECT_TRUE(host->pixels.empty());
    EXPECT_EQ(host->single.size(), size_t(TEX) * TEX);
    ASSERT_NE(host->GlName(), 0u);
    EXPECT_TRUE(host->glSingle);
    EXPECT_TRUE(host->single.empty());

    auto texel = [&](UINT i) {
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(r.pBits) + i * 4, 4);
        return v;
    };
    ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), D3D_OK);
    for (UINT i = 0; i < TEX * TEX; ++i)
        ASSERT_EQ(texel(i), (i * 7 & 0xFFu) * 0x01010101u) << i;
    std::memcpy(r.pBits, "\x01\x02\x03\x04", 4);
    tex->UnlockRect(0);
    host->GlName();
    EXPECT_FALSE(host->glSingle);
    host->pixels.clear();
    host->pixelsInGlOnly = true; // read GL's copy, not the kept one
    ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), D3D_OK);
    EXPECT_EQ(texel(0), 0x04030201u);
    EXPECT_EQ(texel(1), 0x07070707u);
    tex->UnlockRect(0);

    // Textures with channels that differ, and render targets, keep all four.
    IDirect3DTexture9* colour = nullptr;
    ASSERT_EQ(device->CreateTexture(TEX, TEX, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &colour, nullptr), D3D_OK);
    Fill(colour);
    static_cast<HostTexture*>(colour)->Compact();
    EXPECT_TRUE(static_cast<HostTexture*>(colour)->single.empty());
    EXPECT_TRUE(Holds(colour));
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(TEX, TEX, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    auto* rt = static_cast<HostTexture*>(target);
    EXPECT_TRUE(rt->pixels.empty()); // drawn in GL: no copy in memory
    rt->Compact();
    EXPECT_TRUE(rt->single.empty());
    ASSERT_EQ(target->LockRect(0, &r, nullptr, 0), D3D_OK); // never drawn: zeros
    EXPECT_EQ(texel(0), 0u);
    EXPECT_EQ(texel(TEX * TEX - 1), 0u);
    target->UnlockRect(0);

    target->Release();
    colour->Release();
    tex->Release();
}

// An image taken by a larger texture reads back padded with zeros (opaque
// black when the texture has no alpha), whether it is read before its upload
// or back from GL, with all four channels or compacted to one.
TEST_F(TextureCopy, ATakenImageIsPaddedOnItsWayToGl)
{
    struct Case
    {
        const char* what;
        bool opaque, grey, upload;
        uint32_t pad;
    };
    const Case cases[] = {
        {"colour, read back from GL", false, false, true, 0u},
        {"colour, read before its upload", false, false, false, 0u},
        {"opaque colour, read back from GL", true, false, true, 0xFF000000u},
        {"grey, read back from GL", false, true, true, 0u},
        {"grey, read before its upload", false, true, false, 0u},
    };
    constexpr UINT W = 5, H = 3; // in a TEX x TEX texture
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto texelOf = [&](UINT i) {
            const uint32_t v = c.grey ? (i * 37 & 0xFFu) * 0x01010101u : Pattern(i) & 0x7FFFFFFFu;
            return c.opaque ? v | 0xFF000000u : v;
        };
        std::vector<uint8_t> image(size_t(W) * H * 4);
        for (UINT i = 0; i < W * H; ++i) {
            const uint32_t v = c.grey ? (i * 37 & 0xFFu) * 0x01010101u : Pattern(i) & 0x7FFFFFFFu;
            std::memcpy(&image[i * 4], &v, 4);
        }
        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(device->CreateTexture(TEX, TEX, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex, nullptr), D3D_OK);
        auto* host = static_cast<HostTexture*>(tex);
        std::vector<uint8_t> tooLarge(size_t(TEX + 1) * TEX * 4);
        EXPECT_FALSE(host->TakeImage(std::move(tooLarge), TEX + 1, TEX, c.opaque));
        ASSERT_TRUE(host->TakeImage(std::move(image), W, H, c.opaque));
        host->Compact();
        EXPECT_TRUE(host->pixels.empty()); // no padded copy in memory
        EXPECT_EQ(host->single.size(), c.grey ? size_t(W) * H : 0u);
        if (c.upload) {
            ASSERT_NE(host->GlName(), 0u);
            EXPECT_EQ(host->glSingle, c.grey);
            EXPECT_TRUE(host->image.empty() && host->single.empty());
        }
        D3DLOCKED_RECT r{};
        ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < TEX; ++y)
            for (UINT x = 0; x < TEX; ++x) {
                uint32_t v;
                std::memcpy(&v, static_cast<const uint8_t*>(r.pBits) + (size_t(y) * TEX + x) * 4, 4);
                ASSERT_EQ(v, x < W && y < H ? texelOf(y * W + x) : c.pad) << x << "," << y;
            }
        tex->UnlockRect(0);
        tex->Release();
    }
}

TEST_F(TextureCopy, ALargePngIsDecodedOnItsWayToGl)
{
    struct Case
    {
        const char* what;
        bool grey, upload;
        D3DFORMAT format;
        bool kept; // the file waits for the upload (else decoded whole at once)
        UINT texW = D3DX_DEFAULT, texH = D3DX_DEFAULT;
    };
    // At the default size the bands are 64 rows of the 1024 x 512 texture
    // and the picture ends inside the eighth. A texture of 1000 x 700 takes
    // bands of 65 rows: the picture ends inside the eighth, the eleventh
    // band is 50 rows of padding alone.
    const Case cases[] = {
        {"colour, read back from GL", false, true, D3DFMT_UNKNOWN, true},
        {"colour, read before its upload", false, false, D3DFMT_UNKNOWN, true},
        {"colour as opaque, read back from GL", false, true, D3DFMT_X8R8G8B8, true},
        {"grey: one channel, decoded whole", true, true, D3DFMT_UNKNOWN, false},
        {"colour in a 1000 x 700 texture, read back from GL", false, true, D3DFMT_UNKNOWN, true, 1000, 700},
        {"colour as opaque in a 1000 x 700 texture", false, true, D3DFMT_X8R8G8B8, true, 1000, 700},
    };
    constexpr int W = 600, H = 500; // more than 1 MiB decoded
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> rgba(size_t(W) * H * 4);
        for (size_t i = 0; i < size_t(W) * H; ++i) {
            const uint32_t v = c.grey ? uint32_t(i * 37 & 0xFFu) * 0x01010101u : Pattern(UINT(i)) & 0x7FFFFFFFu;
            std::memcpy(&rgba[i * 4], &v, 4);
        }
        const std::vector<uint8_t> file = HostEncodePngRgba(W, H, rgba.data());
        ASSERT_FALSE(file.empty());
        HostImage whole;
        ASSERT_TRUE(HostImageDecode(file.data(), file.size(), &whole));
        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), c.texW, c.texH, 1,
                                                      0, c.format, D3DPOOL_DEFAULT, D3DX_FILTER_NONE,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, &tex),
                  D3D_OK);
        auto* host = static_cast<HostTexture*>(tex);
        ASSERT_EQ(host->width, c.texW == D3DX_DEFAULT ? 1024u : c.texW);
        ASSERT_EQ(host->height, c.texH == D3DX_DEFAULT ? 512u : c.texH);
        EXPECT_EQ(!host->png.empty(), c.kept);
        EXPECT_TRUE(host->pixels.empty() && host->image.empty()); // nothing decoded beside the file
        if (c.upload) {
            ASSERT_NE(host->GlName(), 0u);
            EXPECT_EQ(host->glSingle, c.grey);
            EXPECT_TRUE(host->png.empty());
        }
        const bool opaque = c.format == D3DFMT_X8R8G8B8;
        D3DLOCKED_RECT r{};
        ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < host->height; ++y)
            for (UINT x = 0; x < host->width; ++x) {
                uint32_t v, want = opaque ? 0xFF000000u : 0u;
                std::memcpy(&v, static_cast<const uint8_t*>(r.pBits) + (size_t(y) * host->width + x) * 4, 4);
                if (x < UINT(W) && y < UINT(H)) {
                    std::memcpy(&want, &whole.bgra[(size_t(y) * W + x) * 4], 4);
                    if (opaque)
                        want |= 0xFF000000u;
                }
                ASSERT_EQ(v, want) << x << "," << y;
            }
        tex->UnlockRect(0);
        tex->Release();
    }
}

} // namespace
