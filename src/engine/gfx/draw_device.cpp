// Base part of the draw device interface.
#include "engine/gfx/draw_device.h"

using namespace ov::core;

namespace ov::gfx {

// Holds the single draw device pointer and the Direct3D device pointer, and gives line and polygon
// drawing a fallback that draws nothing yet reports 1.
CDrawDevice* g_pDrawDevice = nullptr;

namespace {
IDirect3DDevice9* g_d3dDevice = nullptr;
}

IDirect3DDevice9* GetD3DDevice()
{
    return g_d3dDevice;
}
void SetD3DDevice(IDirect3DDevice9* device)
{
    g_d3dDevice = device;
}

CDrawDevice::~CDrawDevice()
{
    // Destroying a device that is not the current one leaves the global pointer alone.
    if (g_pDrawDevice == this)
        g_pDrawDevice = nullptr;
}

int CDrawDevice::DrawLine(float, float, float, float, PackedColor, int)
{
    return 1;
}
int CDrawDevice::DrawPolygon(const DrawVec4*, PackedColor, int)
{
    return 1;
}

void CDrawDevice::DestroyInstance()
{
    delete g_pDrawDevice;
    g_pDrawDevice = nullptr;
}

int CDrawDevice::SetStateFlags(int type)
{
    // Type 3 stores 3 - 2 = 1 in m_flagB; an unknown type changes neither flag.
    switch (type) {
    case 0:
    case 1:
        m_flagA = static_cast<uint8_t>(type);
        return 1;
    case 2:
    case 3:
        m_flagB = static_cast<uint8_t>(type - 2);
        return 1;
    default:
        return 0;
    }
}

}  // namespace ov::gfx
