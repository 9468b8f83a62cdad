/*
 * Checks a rendered scene against its stored PNG. The read-back picture goes through a size check,
 * then either replaces the golden, when the environment asks for it, or is compared with it
 * channel by channel. Callers get an empty string for success and a message otherwise, and a
 * mismatch also leaves the actual and the difference picture on disk.
 */
#include "golden.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/gfx/draw_device.h"
#include "engine/gfx/readback.h"

#include "host/base/image_codec.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/draw_device_body.h"

using namespace ov::platform;
using namespace ov::gfx;
using namespace ov::host;

std::vector<uint8_t> GoldenReadBack()
{
    static_assert(GOLDEN_WIDTH == READBACK_WIDTH && GOLDEN_HEIGHT == READBACK_HEIGHT);
    return ReadBackRgba();
}

GoldenResult GoldenMatch(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int width,
                         int height)
{
    GoldenResult r;
    const size_t pixels = size_t(width) * height;
    // Returns with ok still false and an empty diff, so a wrong buffer size counts as a mismatch.
    if (actual.size() != pixels * 4 || expected.size() != pixels * 4)
        return r;
    r.diff.assign(pixels * 4, 255);
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int d = std::abs(int(actual[i * 4 + c]) - int(expected[i * 4 + c]));
            worst = std::max(worst, d);
            // Alpha counts towards the worst difference but stays 255 here, so the picture remains
            // visible. A difference of 2 shows as 32, and 16 or more saturates.
            if (c != 3)
                r.diff[i * 4 + c] = static_cast<uint8_t>(std::min(255, d * 16));
        }
        r.maxDelta = std::max(r.maxDelta, worst);
        if (worst > GOLDEN_NOISE)
            ++r.noisyPixels;
    }
    // Multiplying instead of dividing keeps the share exact: of 2,073,600 pixels 1036 may be noisy
    // (10,360,000 against 10,368,000), and 1037 fail.
    r.ok = r.maxDelta <= GOLDEN_MAX && uint64_t(r.noisyPixels) * 10000 <= pixels * GOLDEN_NOISY_PER_10000;
    return r;
}

std::string GoldenCompare(const std::string& scene)
{
    return GoldenCompareImage(scene, GoldenReadBack());
}

std::string GoldenCompareImage(const std::string& scene, const std::vector<uint8_t>& actual)
{
    constexpr int W = GOLDEN_WIDTH, H = GOLDEN_HEIGHT;
    if (actual.size() != size_t(W) * H * 4)
        return scene + ": the picture is not 1920x1080";
    const std::string golden = std::string(OSTREVAN_SOURCE_DIR) + "/tests/golden/" + scene + ".png";
    const char* update = std::getenv("OSTREVAN_UPDATE_GOLDEN");
    // Only the exact value 1 rewrites; the comparison is then skipped.
    if (update && std::string(update) == "1")
        return HostWritePngRgba(golden, W, H, actual.data()) ? "" : "cannot write " + golden;
    int gw = 0, gh = 0;
    std::vector<uint8_t> expected;
    if (!HostReadPngRgba(golden, &gw, &gh, &expected))
        return "missing golden " + golden;
    if (gw != W || gh != H)
        return "golden " + golden + " is " + std::to_string(gw) + "x" + std::to_string(gh) +
               ", not 1920x1080";
    const GoldenResult r = GoldenMatch(actual, expected, W, H);
    if (r.ok)
        return "";
    const std::string out = std::string(OSTREVAN_BINARY_DIR) + "/golden_out/";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    HostWritePngRgba(out + scene + "_actual.png", W, H, actual.data());
    HostWritePngRgba(out + scene + "_diff.png", W, H, r.diff.data());
    return scene + ": " + std::to_string(r.noisyPixels) + " pixels differ by more than " +
           std::to_string(GOLDEN_NOISE) + ", largest difference " + std::to_string(r.maxDelta) + " (see " +
           out + ")";
}
