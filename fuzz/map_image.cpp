// Fuzz target: a saved game's map image loaded into a document and set up.
#include "model/game_document.h"
#include "model/map_loader.h"
#include "model/scenario_state.h"

#include <cstddef>
#include <cstdint>

using namespace ov::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KVORDocument* doc = new KVORDocument();
    static MapDataLoader* loader = new MapDataLoader();
    doc->scenario().Reset();
    loader->LoadMapImage(*doc, data, size);
    return 0;
}
