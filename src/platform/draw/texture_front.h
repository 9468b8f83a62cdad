// The platform layer's texture front: textures from names, PNG data, raw
// pixels and image-list files, through the draw device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::gfx { class CDrawSurface; }

namespace ov::platform {

ov::gfx::CDrawSurface* p_texture_load(const char* name, int unused, int keepExtension);
void p_texture_release(ov::gfx::CDrawSurface* texture, int unused);
// The draw device's textures end with it. Caches that outlive the device (the
// tactical map's image lists) give here a function that releases theirs; it
// is called as the device ends, before its textures go, and the cache loads
// again on the next device. A function given again is kept once.
void p_texture_on_device_end(void (*release)());
// Releases n entries and frees the array (made by p_texture_load_list).
void p_texture_release_array(ov::gfx::CDrawSurface** array, int n);
ov::gfx::CDrawSurface* p_texture_from_png(const void* data, int size, int = 0, int = 0, int = 0);
// data: an image file (PNG, or a 32-bit BMP); with freeFlag the data is
// given back to the block allocator (p_mem_free).
ov::gfx::CDrawSurface* p_texture_create(int width, int height, void* data, int freeFlag);
// pixels: width x height 32-bit BGRA texels, rows top-down; alpha is kept.
ov::gfx::CDrawSurface* p_texture_from_pixels(int width, int height, const void* pixels);
ov::gfx::CDrawSurface* p_texture_load_file(const char* path, int filterMode);
ov::gfx::CDrawSurface** p_texture_load_list(const char* path, int* count);
// Splits an image-list file into its parts: offsets and sizes (empty slots have
// size 0). False for a table that does not fit the file.
bool p_texture_list_parts(const uint8_t* data, size_t size, size_t* offsets, size_t* sizes, int* count,
                          int max);

}  // namespace ov::platform
