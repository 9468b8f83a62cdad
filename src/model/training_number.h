// The phase record's training number (16-bit word at byte 2340, just before
// the training's two battle bonuses): in a training battle the row + 1 the
// player chose on the briefing's side table, else 0. The briefing writes it at
// its confirm; the results pay only when it is set, the battle screen then
// leaves out the painted map, and the map loader plays that row's side from
// slot 0 (outside the story the same word is the side the player chose).
#pragma once

#include "host/base/le_bytes.h"
#include "model/hex_record.h"

#include <cstddef>
#include <cstdint>

namespace ov::model {

inline constexpr std::size_t kTrainingNumberAt = 2340;

inline int GetTrainingNumber(const PhaseRecord& p)
{
    return LoadU16(p.bytes.data() + kTrainingNumberAt);
}

inline void SetTrainingNumber(PhaseRecord& p, int n)
{
    StoreU16(p.bytes.data() + kTrainingNumberAt, uint16_t(n));
}

} // namespace ov::model
