// Small helpers shared by the troop rule files: the characters, the carried troops
// and the walk over cargo entries (each given the document it reads).
#pragma once

#include "model/document_parts.h"

namespace ov::model::troop_detail {

inline CharacterRecord* CharacterOf(KVORDocument& doc, const TroopRecord& t)
{
    int i = t.GetCharacterIndex();
    if (i < 0 || i >= kCharacterCapacity)
        return nullptr;
    return &doc.corps().getCorpsInfo().characters[i];
}

// A carried troop, or null for an empty entry or a troop that does not exist
// (side code 8 has no troop array here).
inline TroopRecord* Passenger(KVORDocument& doc, uint16_t entry, int carrierSide)
{
    int index = CargoIndex(entry);
    if (index < 0)
        return nullptr;
    int side = CargoSide(entry, carrierSide);
    return doc.sides().isTroopIndexValid(side, index) ? &doc.sides().getTroop(side, index) : nullptr;
}

inline int CeilDiv(int64_t a, int64_t b)
{
    return b <= 0 ? 0 : int((a + b - 1) / b);
}

} // namespace ov::model::troop_detail
