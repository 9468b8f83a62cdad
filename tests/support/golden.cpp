#include "golden.h"

#include <algorithm>
#include <cstdlib>

#include "engine/gfx/draw_device.h"
#include "engine/gfx/readback.h"

#include "host/d3d9/d3d9.h"
#include "host/d3d9/image_codec.h"
#include "platform/draw/draw_device_body.h"

namespace {
constexpr int W = 1920, H = 1080, S = 4;
}

std::vector<uint8_t> GoldenReadBack()
{
    return ReadBackQuarter();
}

std::string GoldenCompare(const std::string& scene)
{
    const std::vector<uint8_t> actual = GoldenReadBack();
    const std::string golden = std::string(OSTREVAN_SOURCE_DIR) + "/tests/golden/" + scene + ".png";
    const char* update = std::getenv("OSTREVAN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        return HostWritePngRgba(golden, W / S, H / S, actual.data()) ? "" : "cannot write " + golden;
    }
    int gw = 0, gh = 0;
    std::vector<uint8_t> expected;
    if (!HostReadPngRgba(golden, &gw, &gh, &expected))
        return "missing golden " + golden;
    if (gw != W / S || gh != H / S || expected.size() != actual.size())
        return "golden " + golden + " is not 480x270";
    std::vector<uint8_t> diff(actual.size(), 255);
    int bad = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const int d = std::abs(int(actual[i]) - int(expected[i]));
        if (i % 4 != 3)
            diff[i] = static_cast<uint8_t>(std::min(255, d * 16));
        if (d > 2)
            ++bad;
    }
    if (bad) {
        const std::string out = std::string(OSTREVAN_BINARY_DIR) + "/golden_out/";
        std::system(("mkdir -p " + out).c_str());
        HostWritePngRgba(out + scene + "_actual.png", W / S, H / S, actual.data());
        HostWritePngRgba(out + scene + "_diff.png", W / S, H / S, diff.data());
    }
    return bad ? scene + ": " + std::to_string(bad) + " channel values differ by more than 2" : "";
}
