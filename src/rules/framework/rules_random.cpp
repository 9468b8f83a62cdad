/*
 * Expands one 64-bit seed into the whole random table of the document's turn, then sets the
 * table's flag and zeroes its counters, so equal seeds give equal tables.
 */
#include "rules/framework/rules_random.h"

#include "model/document_parts.h"
#include "model/game_document.h"

namespace ov::rules {

using namespace ov::model;

void FillRulesRandom(KVORDocument& doc, uint64_t seed)
{
    RandomPool& r = doc.turn().randomPool();
    uint64_t state = seed;
    // Each step writes eight bytes, so the pool's size must be a multiple of 8.
    for (size_t i = 0; i < r.pool.size(); i += 8) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        for (int b = 0; b < 8; ++b)
            r.pool[i + size_t(b)] = uint8_t(z >> (8 * b));
    }
    r.poolOn = 1;
    r.position = 0;
    r.permutation = 0;
}

} // namespace ov::rules
