// The presentation interval reaches the GL swap interval: the default waits for
// the vertical blank (the offscreen driver offers it), immediate does not, and a
// reset changes it.
#include "host/d3d9/d3d9.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace ov::host;

namespace {

TEST(PresentInterval, DefaultSyncsToTheDisplayAndImmediateDoesNot)
{
    HostD3DSetBackend(HostD3DBackend::OpenGL);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);

    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
    device->Release();
    d3d->Release();
}

} // namespace
