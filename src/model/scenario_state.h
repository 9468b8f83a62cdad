// Scenario state that travels with the document through map loads and save
// games but has no place in the document's own tables: the scenario block,
// the extra troop slots, the per-side character-table values, the resume
// byte and the turn engine's two saved words. (The scouted hexes are a
// layer of the document: map_layers.h.)
//
// Each document owns one (KVORDocument::scenario).
#pragma once

#include "model/map_file.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov::model {

inline constexpr int kScoutLayers = 6;

struct ScenarioState
{
    std::vector<uint8_t> scenarioBlock = std::vector<uint8_t>(kScenarioBlockSize);
    std::array<int8_t, 8> extraSlots{};
    std::array<uint16_t, 8> charTableValues{};
    uint8_t resume = 0;
    std::array<uint16_t, 2> turnWords{}; // the turn engine's, saved as written

    void Reset() { *this = ScenarioState(); }
};

} // namespace ov::model
