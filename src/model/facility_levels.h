// The home base's nine facilities keep their levels 0-9 in the document's
// rule options 63-71, in this order: the air, land and sea hangars, the air,
// land and sea maintenance shops, the barracks, the medical facility and the
// research facility. Facility f is also row f of the investment table, whose
// factors give its effect (KVORDocument::getInvestFactor). The levels are the
// corps' own: a new game clears them, a save keeps them with the corps slot,
// and a story game's battle keeps them across its map load.
#pragma once

#include <array>
#include <cstdint>

namespace ov::model {

class KVORDocument;
class TurnState;

inline constexpr int kFirstFacilityOption = 63;
inline constexpr int kFacilityOptionCount = 9;
// The investment levels of the investment window (options 52-62, which
// KVORDocument::getInvestFactor turns into factors) are kept like the
// facility levels across a story game's battle.
inline constexpr int kFirstInvestmentOption = 52;
inline constexpr int kInvestmentOptionCount = 11;
static_assert(kFirstInvestmentOption + kInvestmentOptionCount == kFirstFacilityOption);

using FacilityLevels = std::array<uint8_t, kFacilityOptionCount>;

// The stored levels (options 63-71 as they are, without a cap).
FacilityLevels GetFacilityLevels(const TurnState& turn);
void SetFacilityLevels(TurnState& turn, const FacilityLevels& levels);
// Every facility back to level 0 (a new campaign).
void ClearFacilityLevels(KVORDocument& doc);

} // namespace ov::model
