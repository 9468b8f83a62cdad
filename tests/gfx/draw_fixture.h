// A draw device for tests: the recording backend (no pixels, every Direct3D
// call logged) or the real GL one, with helpers to read the log.
#pragma once

#include "engine/gfx/screen_size.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/base/image_codec.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/draw_device_body.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct DrawDeviceScope
{
    explicit DrawDeviceScope(ov::host::HostD3DBackend backend, int windowW = 1920, int windowH = 1080)
    {
        ov::host::HostD3DSetBackend(backend);
        ov::gfx::SetWindowSize(windowW, windowH);
        ov::gfx::DrawTargetDesc d;
        d.width = windowW;
        d.height = windowH;
        d.depth = 1;
        ok = ov::platform::CreateDrawDevice(0, &device, &d, 1);
        body = ov::platform::g_pDrawDeviceBody;
        ov::host::HostD3DClearLog();
    }
    ~DrawDeviceScope()
    {
        ov::platform::ReleaseDrawDevice();
        ov::host::HostD3DSetBackend(ov::host::HostD3DBackend::OpenGL);
        ov::gfx::SetWindowSize(1920, 1080);
    }
    bool ok = false;
    ov::gfx::CDrawDevice* device = nullptr;
    ov::platform::CDrawDeviceBody* body = nullptr;
};

// Starts a golden frame: the back buffer cleared to `clear`, then the 2D
// state the screens draw with (render modes 7 and 14 off).
inline void BeginGoldenFrame(ov::gfx::CDrawDevice* dev, ov::core::PackedColor clear)
{
    dev->SetClearColor(clear);
    dev->BeginFrame(ov::core::PackedColor());
    dev->SetRenderMode(7, 0);
    dev->SetRenderMode(14, 0);
}

inline std::vector<ov::host::HostD3DCall> CallsNamed(const char* op)
{
    std::vector<ov::host::HostD3DCall> out;
    for (const auto& c : ov::host::HostD3DLog())
        if (c.op == op)
            out.push_back(c);
    return out;
}

// The value a render state had at the end of the log (or -1).
inline int64_t LastRenderState(uint32_t state)
{
    int64_t v = -1;
    for (const auto& c : ov::host::HostD3DLog())
        if (c.op == "SetRenderState" && c.args[0] == state)
            v = c.args[1];
    return v;
}

struct LoggedScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

inline std::vector<LoggedScreenVertex> ScreenVertices(const ov::host::HostD3DCall& c)
{
    std::vector<LoggedScreenVertex> v(c.data.size() / sizeof(LoggedScreenVertex));
    std::memcpy(v.data(), c.data.data(), v.size() * sizeof(LoggedScreenVertex));
    return v;
}

// A PNG file in memory: w x h, every pixel the given RGBA.
inline std::vector<uint8_t> MakePng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = a;
    return ov::host::HostEncodePngRgba(w, h, rgba.data());
}

// Fills a vertex buffer with a quad over the whole target in clip space
// (texture coordinates 0..1, white) and its six indices; false on failure.
inline bool MakeClipQuad(ov::gfx::VXVBuffer& vb)
{
    float* v = nullptr;
    if (!vb.CreateVertices(0, 4, 0, true, false) || !vb.LockVertices(reinterpret_cast<void**>(&v)))
        return false;
    const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        float* p = v + i * 9;
        p[0] = corners[i][0], p[1] = corners[i][1], p[2] = 0.5f;
        p[3] = p[4] = p[5] = 0;
        p[6] = corners[i][2], p[7] = corners[i][3];
        uint32_t white = 0xFFFFFFFF;
        std::memcpy(&p[8], &white, 4);
    }
    vb.UnlockVertices();
    uint16_t* idx = nullptr;
    if (!vb.CreateIndices(6) || !vb.LockIndices(reinterpret_cast<void**>(&idx), 0, 12))
        return false;
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(idx, order, sizeof order);
    vb.UnlockIndices();
    return true;
}
