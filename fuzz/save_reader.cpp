// Fuzz target: the save-game reader over arbitrary bytes: the whole game block
// with the rebuild, then the reader that restores only the sides.
#include "model/game_document.h"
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
    doc->scenario().Reset();
    ReadSaveGame(*doc, bytes.data(), bytes.size(), false);
    doc->scenario().Reset();
    ReadSaveSides(*doc, bytes.data(), bytes.size());
    return 0;
}
