// Fuzz target: the save-game reader, with the rebuild, over arbitrary bytes.
#include "model/game_document.h"
#include "model/save_game.h"
#include "model/scenario_state.h"

#include <cstddef>
#include <cstdint>

using namespace ov::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KVORDocument* doc = new KVORDocument();
    doc->scenario().Reset();
    ReadSaveGame(*doc, data, size, false);
    return 0;
}
