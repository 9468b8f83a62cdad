// Fuzz target: the save-game reader over arbitrary bytes: the whole game block
// with the rebuild, then the reader that restores only the sides.
#include "model/save_game.h"
#include "model/scenario_state.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace ov::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KVORDocument* doc = new KVORDocument();
    // An exact-size copy so reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    GetScenarioState().Reset();
    ReadSaveGame(*doc, bytes.data(), bytes.size(), false);
    GetScenarioState().Reset();
    ReadSaveSides(*doc, bytes.data(), bytes.size());
    return 0;
}
