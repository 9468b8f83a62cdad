// Seeding the rules' random table. The game fills it from OSTREVAN_SEED so a
// battle by the same orders plays the same; the tools' and tests' --seed
// fill it the same way.
#pragma once

#include <cstdint>

namespace ov::model {
class KVORDocument;
}

namespace ov::rules {

// Fills the rules' random table from a seed: SplitMix64, eight bytes a
// step, low byte first.
void FillRulesRandom(ov::model::KVORDocument& doc, uint64_t seed);

} // namespace ov::rules
