// The draw device's back buffer read back as RGBA, box-filtered by 4 x 4
// (1920 x 1080 to 480 x 270): what the golden pictures and the demo's shots
// store.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> ReadBackQuarter();
