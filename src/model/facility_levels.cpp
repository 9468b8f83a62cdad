/*
 * Copies the facility levels between the rule options and a plain array, with neither cap nor
 * range check, so that clearing is simply writing an all-zero array through the same setter.
 */
#include "model/facility_levels.h"

#include "model/game_document.h"
#include "model/turn_state.h"

namespace ov::model {

FacilityLevels GetFacilityLevels(const TurnState& turn)
{
    FacilityLevels levels{};
    for (int f = 0; f < kFacilityOptionCount; ++f)
        levels[size_t(f)] = uint8_t(turn.getRuleOptionRaw(kFirstFacilityOption + f));
    return levels;
}

void SetFacilityLevels(TurnState& turn, const FacilityLevels& levels)
{
    for (int f = 0; f < kFacilityOptionCount; ++f)
        turn.setRuleOption(kFirstFacilityOption + f, levels[size_t(f)]);
}

void ClearFacilityLevels(KVORDocument& doc)
{
    SetFacilityLevels(doc.turn(), FacilityLevels{});
}

} // namespace ov::model
