// What the parts of the Direct3D 9 device over OpenGL share: the backend the
// next device is made with, the window resolver, the one live device and the
// GL draw-call count. The device's parts live in device.cpp (its life, the
// frame and presentation), device_resources.cpp (surfaces, textures and
// buffers), device_state.cpp (targets, viewport and pipeline states),
// device_draw.cpp (batched and buffered drawing) and d3d_object.cpp (the
// Direct3D object that makes the device).
#pragma once

#include "host/d3d9/host_device.h"

#include <atomic>
#include <cstdint>

namespace ov::host::host_d3d {

extern HostD3DBackend g_backend;
extern SDL_Window* (*g_resolver)(HWND);
extern HostDevice* g_device;
extern std::atomic<uint64_t> g_drawCalls;

// The device that owns GL names made under serial s, if it still exists.
HostDevice* ownerOf(uint64_t s);
uint64_t currentSerial();

// A texture version no texture had before (see HostTexture::version).
uint64_t nextTextureVersion();

// Sets GL's clear colour to a Direct3D A8R8G8B8 colour, with all channels
// writable.
void setClearColor(DWORD argb);

// The back buffer: the game's fixed virtual screen.
constexpr int BACK_W = 1920, BACK_H = 1080;

} // namespace ov::host::host_d3d
