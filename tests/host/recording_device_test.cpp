// The recording backend: its call log (noted compactly, built into records
// when read), its clears into the in-memory targets, and what the benchmarks'
// GL share counts of it.
#include "host/d3d9/d3d9.h"
#include "host/d3d9/gl_call_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::host;

namespace {

// Side of the square back buffer, so valid pixel coordinates run from 0 to 63; the viewport cases
// below are chosen around that edge.
constexpr int REC_SIZE = 64;

// Laid out as D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats, then the packed colour, 20 bytes that
// also serve as the stride.
struct RecVertex
{
    float x, y, z, rhw;
    DWORD color;
};

class RecordingDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostD3DSetBackend(HostD3DBackend::Recording);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = REC_SIZE;
        pp.BackBufferHeight = REC_SIZE;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
        // Starts each test from an empty log, so log[0] is the test's own first call.
        HostD3DClearLog();
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT in SetUp failed, so either pointer may still be null.
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        HostD3DClearLog();
        // The backend choice outlasts the fixture; put OpenGL back for the next test in the
        // process.
        HostD3DSetBackend(HostD3DBackend::OpenGL);
    }

    // The back buffer's pixel at (x, y), as A8R8G8B8.
    DWORD Pixel(int x, int y)
    {
        IDirect3DSurface9* back = nullptr;
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(device->GetBackBuffer(0, 0, 0, &back), D3D_OK);
        D3DLOCKED_RECT r{};
        EXPECT_EQ(back->LockRect(&r, nullptr, 0), D3D_OK);
        DWORD v = 0;
        // Pitch counts bytes per row and a pixel takes 4, so (14, 8) lies at 8 * Pitch + 56.
        std::memcpy(&v, static_cast<const uint8_t*>(r.pBits) + y * r.Pitch + x * 4, 4);
        back->UnlockRect();
        back->Release();
        return v;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(RecordingDevice, TheLogHoldsEveryCallInOrderWithTheBytesAsTheyWereWhenCalled)
{
    RecVertex v[3] = {{0, 0, 0, 1, 0xFF112233u}, {8, 0, 0, 1, 0xFF112233u}, {0, 8, 0, 1, 0xFF112233u}};
    // A separate copy of the 60 bytes, because v itself is altered before the log is compared.
    std::vector<uint8_t> drawn(sizeof v);
    std::memcpy(drawn.data(), v, sizeof v);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(RecVertex));
    v[0].color = 0; // the caller's buffer changes before the log is read

    std::vector<HostD3DCall> log = HostD3DLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].op, "SetRenderState");
    EXPECT_EQ(log[0].args, (std::vector<int64_t>{D3DRS_ZENABLE, 0}));
    EXPECT_TRUE(log[0].data.empty());
    EXPECT_EQ(log[1].op, "SetFVF");
    EXPECT_EQ(log[2].op, "DrawPrimitiveUP");
    // The fourth value is not an argument of the draw: it is the vertex format set by the SetFVF
    // before it.
    EXPECT_EQ(log[2].args, (std::vector<int64_t>{D3DPT_TRIANGLELIST, 1, sizeof(RecVertex),
                                                 D3DFVF_XYZRHW | D3DFVF_DIFFUSE}));
    EXPECT_EQ(log[2].data, drawn);

    // Calls after a read follow the records already read; a clear drops
    // both the read and the unread ones.
    device->SetTexture(0, nullptr);
    log = HostD3DLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].data, drawn);
    EXPECT_EQ(log[3].op, "SetTexture");
    device->SetRenderState(D3DRS_ZENABLE, 1);
    HostD3DClearLog();
    EXPECT_TRUE(HostD3DLog().empty());
    device->BeginScene();
    // Reading does not use up the records: the next line reads the same one again.
    ASSERT_EQ(HostD3DLog().size(), 1u);
    EXPECT_EQ(HostD3DLog()[0].op, "BeginScene");
}

TEST_F(RecordingDevice, AClearFillsTheViewportInsideTheTargetOnly)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000010u, 1.0f, 0);
    struct Case
    {
        D3DVIEWPORT9 vp;
        int inX, inY;   // a pixel the clear reaches (-1: none)
        int outX, outY; // one it leaves
    };
    // The first viewport covers columns 4 to 13 and rows 6 to 8, so (13, 8) is its last pixel and
    // (14, 8) the first beyond. The third would reach column 159 but ends at 63.
    const Case cases[] = {
        {{4, 6, 10, 3, 0, 1}, 13, 8, 14, 8}, // inside
        {{4, 6, 10, 3, 0, 1}, 4, 6, 4, 9},   // first row and column, not past the last row
        {{60, 58, 100, 100, 0, 1}, REC_SIZE - 1, REC_SIZE - 1, 59, 63}, // past the right and bottom edges
        {{70, 0, 10, 10, 0, 1}, -1, -1, REC_SIZE - 1, 0},               // wholly outside
    };
    DWORD color = 0xFF000020u;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "viewport " << c.vp.X << "," << c.vp.Y << " " << c.vp.Width << "x" << c.vp.Height);
        const DWORD before = Pixel(c.outX, c.outY);
        ASSERT_EQ(device->SetViewport(&c.vp), D3D_OK);
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
        // The viewport wholly outside reaches no pixel, and -1 would make Pixel read before the
        // buffer.
        if (c.inX >= 0) {
            EXPECT_EQ(Pixel(c.inX, c.inY), color);
        }
        EXPECT_EQ(Pixel(c.outX, c.outY), before);
        // A new colour for each case, so a pixel filled by an earlier clear cannot pass for this
        // one's.
        color += 0x10;
    }
}

TEST_F(RecordingDevice, CallsWithoutPixelWorkAddNothingToTheGlShare)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(3 * sizeof(RecVertex), 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
    // Read after the buffers are created, so their cost stays out of the comparison.
    const uint64_t before = HostGlCallCpuNs();
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, vb, 0, sizeof(RecVertex));
    device->SetIndices(ib);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
        const RecVertex v[3] = {};
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(RecVertex));
        // Alternates 0 and 1, so successive passes never repeat the value already set.
        device->SetRenderState(D3DRS_ZENABLE, DWORD(i & 1));
    }
    EXPECT_EQ(HostGlCallCpuNs(), before);
    ib->Release();
    vb->Release();
}

} // namespace
