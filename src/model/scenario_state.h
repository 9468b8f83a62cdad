// Scenario state that travels with the document through map loads and save
// games but has no place in the document's own tables: the scenario block,
// the extra troop slots, the per-side character-table values, the resume
// byte, the turn engine's two saved words and the per-side scouted hexes.
//
// Each document owns one (KVORDocument::scenario).
#pragma once

#include "model/map_file.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov::model {

inline constexpr int kScoutLayers = 6;

// Which hexes each side has scouted, per altitude layer.
class ScoutLayers
{
public:
    // Forgets everything and sizes the layers for a width x height map.
    void Reset(int width, int height);
    bool IsScouted(int side, int layer, int col, int row) const;
    void MarkScouted(int side, int layer, int col, int row);
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    size_t Index(int side, int layer, int col, int row) const;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> marks_; // side x layer x row x col
};

struct ScenarioState
{
    std::vector<uint8_t> scenarioBlock = std::vector<uint8_t>(kScenarioBlockSize);
    std::array<int8_t, 8> extraSlots{};
    std::array<uint16_t, 8> charTableValues{};
    uint8_t resume = 0;
    std::array<uint16_t, 2> turnWords{}; // the turn engine's, saved as written
    ScoutLayers scouted;

    void Reset() { *this = ScenarioState(); }
};

} // namespace ov::model
