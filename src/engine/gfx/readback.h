// The draw device's back buffer read back as RGBA rows, top row first, at the
// full 1920 x 1080 of the virtual screen: what the golden pictures and the
// demo's shots store.
#pragma once

#include <cstdint>
#include <vector>

namespace ov::gfx {

constexpr int READBACK_WIDTH = 1920;
constexpr int READBACK_HEIGHT = 1080;

// READBACK_WIDTH x READBACK_HEIGHT x 4 bytes; zeros without a device.
std::vector<uint8_t> ReadBackRgba();

}  // namespace ov::gfx
