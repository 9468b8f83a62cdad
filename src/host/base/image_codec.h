// Image files in memory to pixels and back: PNG (libpng), BMP (24/32 bits,
// bottom-up or top-down, the 32-bit top-down form the game builds from raw
// pixels), TGA (uncompressed or RLE, 24/32 bits). Pixels come out in Direct3D's
// A8R8G8B8 memory order (bytes B, G, R, A), rows top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::host {

struct HostImage
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false; // false: the file had no alpha; alpha bytes are 255
    int fileFormat = -1;   // D3DXIFF_BMP, D3DXIFF_TGA or D3DXIFF_PNG
    std::vector<uint8_t> bgra;
};

// Reads only the header: size, alpha and file format. False for anything else.
bool HostImageInfo(const void* data, size_t size, HostImage* info);
// Decodes the whole image. False (and one log line) for corrupt or unknown data.
bool HostImageDecode(const void* data, size_t size, HostImage* out);

// A PNG read a band of rows at a time, so that a large picture never stands
// whole in memory beside the texture it fills. Only for the files whose rows
// come out exactly as HostImageDecode gives them: 8-bit RGB or RGBA, not
// interlaced, without a transparency, colour profile or gamma chunk (an
// sRGB chunk, or a gamma of 1/2.2, is read as plain sRGB like the whole
// decode does). The data must outlive the reader.
class HostPngRows
{
public:
    HostPngRows() = default;
    ~HostPngRows();
    HostPngRows(const HostPngRows&) = delete;
    HostPngRows& operator=(const HostPngRows&) = delete;

    // True when the file can be read so (nothing is decoded yet).
    static bool CanRead(const void* data, size_t size);
    // Reads the header; false (one log line) for corrupt data or a file
    // CanRead refuses.
    bool Open(const void* data, size_t size);
    // The next `count` rows as B, G, R, A texels (alpha 255 for RGB), row i
    // at out + i * pitch. False (one log line) once the data is corrupt or
    // past its last row; the rows are then undefined.
    bool ReadRows(int count, uint8_t* out, size_t pitch);

    int width = 0, height = 0;
    bool hasAlpha = false;

private:
    struct State;
    State* state_ = nullptr;
    int rowsRead_ = 0;
};

// Writes RGBA pixels (rows top-down) as a PNG file; false on failure.
bool HostWritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba);
// Encodes RGBA pixels (rows top-down) as a PNG file in memory; empty on failure.
std::vector<uint8_t> HostEncodePngRgba(int width, int height, const uint8_t* rgba);
// Reads a PNG file into RGBA pixels; false on failure.
bool HostReadPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba);

}  // namespace ov::host
