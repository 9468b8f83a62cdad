// Golden screenshots: read back the draw device's 1920x1080 back buffer and
// compare it, at full resolution, with tests/golden/<scene>.png. A scene
// matches when no channel of any pixel is off by more than 16 and at most
// 0.05% of the pixels have a channel off by more than 2 (rasteriser noise on
// edges). A failure writes <scene>_actual.png and <scene>_diff.png into
// <build>/golden_out/; OSTREVAN_UPDATE_GOLDEN=1 rewrites the golden.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int GOLDEN_WIDTH = 1920;
constexpr int GOLDEN_HEIGHT = 1080;
// Per-channel difference every pixel may show.
constexpr int GOLDEN_NOISE = 2;
// Per-channel difference no pixel may exceed.
constexpr int GOLDEN_MAX = 16;
// Pixels per 10000 that may differ by more than GOLDEN_NOISE (0.05%).
constexpr int GOLDEN_NOISY_PER_10000 = 5;

// The back buffer as 1920x1080 RGBA, rows top-down.
std::vector<uint8_t> GoldenReadBack();

// RGB of a read-back image at cell (x, y) of a 480 x 270 grid: the pixel in
// the middle of that cell's 4 x 4 block, for tests that probe a few places.
inline std::array<int, 3> GoldenProbe(const std::vector<uint8_t>& img, int x, int y)
{
    const size_t fx = size_t(x) * 4 + 2, fy = size_t(y) * 4 + 2;
    const uint8_t* p = &img[(fy * GOLDEN_WIDTH + fx) * 4];
    return {p[0], p[1], p[2]};
}

struct GoldenResult
{
    int noisyPixels = 0; // pixels with a channel off by more than GOLDEN_NOISE
    int maxDelta = 0;    // largest difference of any channel
    bool ok = false;
    std::vector<uint8_t> diff; // RGBA, each channel's difference times 16, opaque
};

// Compares two RGBA images of `width` x `height` pixels by the rules above.
GoldenResult GoldenMatch(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int width,
                         int height);

// Compares the back buffer with the named golden: empty when it matches (or
// was rewritten), else what went wrong.
std::string GoldenCompare(const std::string& scene);
// The same for a 1920x1080 RGBA picture taken elsewhere (a presented frame).
std::string GoldenCompareImage(const std::string& scene, const std::vector<uint8_t>& actual);
