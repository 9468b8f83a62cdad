// The level table shared by effect channels, streams and the movie volume.
#include "engine/sound/sound_levels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov::sound {

namespace {

// Level 64, for example, gives 2000 x log10(64 / 127) = -595.2, stored as -595.
const std::array<LONG, 128>& VolumeTable()
{
    static const std::array<LONG, 128> table = [] {
        std::array<LONG, 128> t{};
        // Set apart from the loop because the logarithm of 0 is minus infinity.
        t[0] = -10000;
        for (int v = 1; v < 128; ++v)
            t[v] = static_cast<LONG>(std::trunc(2000.0 * std::log10(v / 127.0)));
        return t;
    }();
    return table;
}

} // namespace

LONG SoundLevelToVolume(int level)
{
    return VolumeTable()[std::clamp(level, 0, 127)];
}

LONG SoundLevelToPan(int level)
{
    const auto& v = VolumeTable();
    int p = std::clamp(level, 0, 127);
    if (p == 127)
        return 10000;
    // Right of the centre the index runs backwards and the sign flips: 64 reads entry 127 and
    // gives 0, 126 reads entry 3.
    if (p >= 64)
        return -v[2 * (127 - p) + 1];
    return v[2 * p];
}

}  // namespace ov::sound
