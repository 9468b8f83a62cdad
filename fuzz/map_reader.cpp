// Fuzz target: the scenario map file reader over arbitrary bytes.
#include "model/map_file.h"

#include <cstddef>
#include <cstdint>

using namespace ov::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MapFile map;
    ParseMapFile(data, size, MapForm::File, map, nullptr);
    return 0;
}
