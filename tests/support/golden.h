// Golden screenshots: read back the draw device's 1920x1080 back buffer,
// box-filter it to 480x270 and compare with tests/golden/<scene>.png within
// 2 per channel. A failure writes <scene>_actual.png and <scene>_diff.png
// into <build>/golden_out/; OSTREVAN_UPDATE_GOLDEN=1 rewrites the golden.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The back buffer as 480x270 RGBA.
std::vector<uint8_t> GoldenReadBack();
// Compares the back buffer with the named golden: empty when it matches (or
// was rewritten), else what went wrong.
std::string GoldenCompare(const std::string& scene);
