// The golden comparison's rules on a rendered scene: it matches itself, any
// one channel off by more than 16 fails, and noise of up to 2 passes
// everywhere while larger noise passes on 0.05% of the pixels only.
#include <gtest/gtest.h>

#include "support/golden.h"

#include <string>
#include <vector>

#include "host/base/image_codec.h"

using namespace ov::host;

namespace {

std::vector<uint8_t> LoadScene(const char* scene)
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const std::string path = std::string(OSTREVAN_SOURCE_DIR) + "/tests/golden/" + scene + ".png";
    EXPECT_TRUE(HostReadPngRgba(path, &w, &h, &rgba)) << path;
    EXPECT_EQ(w, GOLDEN_WIDTH);
    EXPECT_EQ(h, GOLDEN_HEIGHT);
    return rgba;
}

// Moves channel `c` of `count` pixels, spread over the image, by `delta`
// away from the nearer end of its range.
void Disturb(std::vector<uint8_t>* rgba, int count, int c, int delta)
{
    const size_t pixels = rgba->size() / 4;
    for (int i = 0; i < count; ++i) {
        uint8_t& v = (*rgba)[(size_t(i) * 7919 % pixels) * 4 + c];
        v = static_cast<uint8_t>(v < 128 ? v + delta : v - delta);
    }
}

TEST(GoldenMatch, ToleratesNoiseAndCatchesOnePixel)
{
    const std::vector<uint8_t> golden = LoadScene("sprites_2d");
    ASSERT_EQ(golden.size(), size_t(GOLDEN_WIDTH) * GOLDEN_HEIGHT * 4);
    const int limit = GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_NOISY_PER_10000 / 10000; // 1036 pixels
    struct Case
    {
        int pixels, channel, delta;
        bool ok;
    } cases[] = {
        {0, 0, 0, true},          {1, 1, 20, false}, // one pixel, one channel, by 20
        {1, 3, 17, false},                           // alpha counts too
        {1, 0, 16, true},                            // the largest single difference allowed
        {100000, 2, 2, true},                        // noise of 2 anywhere
        {limit, 0, 3, true},                         // larger noise on 0.05% of the pixels
        {limit + 1, 0, 3, false},                    // ... and no more
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> actual = golden;
        Disturb(&actual, k.pixels, k.channel, k.delta);
        const GoldenResult r = GoldenMatch(actual, golden, GOLDEN_WIDTH, GOLDEN_HEIGHT);
        EXPECT_EQ(r.ok, k.ok) << k.pixels << " pixels, channel " << k.channel << " by " << k.delta;
        EXPECT_EQ(r.maxDelta, k.delta);
        if (k.delta == 20) {
            // The difference image shows the pixel at full resolution.
            ASSERT_EQ(r.diff.size(), golden.size());
            EXPECT_EQ(r.diff[1], 255);
            EXPECT_EQ(r.diff[0], 0);
        }
    }
    // Images of another size never match.
    EXPECT_FALSE(GoldenMatch(golden, std::vector<uint8_t>(16), GOLDEN_WIDTH, GOLDEN_HEIGHT).ok);
}

} // namespace
