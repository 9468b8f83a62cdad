// Sorting of troop and weapon lists: one selection sort over 32-bit keys and
// the comparison rules of the list orders, with their tie-breaks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ov::model {

class KVORDocument;

// Selection sort, not stable: among equal keys the last one is picked first.
// less(a, b) answers whether a goes before b.
void SortKeys(std::vector<uint32_t>& keys, const std::function<bool(uint32_t, uint32_t)>& less);

// Troop order n (0-9) over troop keys of the document.
bool TroopOrderLess(KVORDocument& doc, int order, uint32_t a, uint32_t b);
// Weapon order n (0-4) over weapon numbers.
bool WeaponOrderLess(const KVORDocument& doc, int order, uint32_t a, uint32_t b);

} // namespace ov::model
