// A draw device for tests: the recording backend (no pixels, every Direct3D
// call logged) or the real GL one, with helpers to read the log.
#pragma once

#include "engine/gfx/screen_size.h"
#include "host/d3d9/d3d9.h"
#include "host/d3d9/image_codec.h"
#include "platform/draw/draw_device_body.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct DrawDeviceScope
{
    explicit DrawDeviceScope(HostD3DBackend backend, int windowW = 1920, int windowH = 1080)
    {
        HostD3DSetBackend(backend);
        SetWindowSize(windowW, windowH);
        DrawTargetDesc d;
        d.width = windowW;
        d.height = windowH;
        d.depth = 1;
        ok = CreateDrawDevice(0, &device, &d, 1);
        body = g_pDrawDeviceBody;
        HostD3DClearLog();
    }
    ~DrawDeviceScope()
    {
        ReleaseDrawDevice();
        HostD3DSetBackend(HostD3DBackend::OpenGL);
        SetWindowSize(1920, 1080);
    }
    bool ok = false;
    CDrawDevice* device = nullptr;
    CDrawDeviceBody* body = nullptr;
};

inline std::vector<HostD3DCall> CallsNamed(const char* op)
{
    std::vector<HostD3DCall> out;
    for (const auto& c : HostD3DLog())
        if (c.op == op)
            out.push_back(c);
    return out;
}

// The value a render state had at the end of the log (or -1).
inline int64_t LastRenderState(uint32_t state)
{
    int64_t v = -1;
    for (const auto& c : HostD3DLog())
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

inline std::vector<LoggedScreenVertex> ScreenVertices(const HostD3DCall& c)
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
    return HostEncodePngRgba(w, h, rgba.data());
}
