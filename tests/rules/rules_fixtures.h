// Builders for the rules tests: a bare document with an empty map of a given
// size (no tables), and helpers to put lands and troops on it.
#pragma once

#include "model/game_document.h"
#include "model/map_layers.h"

#include <memory>

namespace ov::rules::test {

// A document without tables whose map is width x height plain hexes.
inline std::unique_ptr<ov::model::KVORDocument> BareDocument(int width, int height)
{
    auto doc = std::make_unique<ov::model::KVORDocument>();
    doc->createMap(width, height);
    doc->createMapLayers();
    return doc;
}

} // namespace ov::rules::test
