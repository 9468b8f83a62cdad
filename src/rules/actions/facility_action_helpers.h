// Helpers shared by the special actions' files: the special hexes' queries
// (map/hex_facilities.h) and the loss of a troop to an action.
#pragma once

#include "model/game_document.h"
#include "rules/actions/facility_actions.h"
#include "rules/map/hex_facilities.h"
#include "rules/turn/victory.h"

namespace ov::rules::special {

using namespace ov::model;

// A troop lost to a special action: its members are booked as lost (credited
// to `causeSide`, -1 none), then it is removed. The removal leaves a record
// without members alone, so the command's outcome is marked here.
inline void SpecialLoseTroop(KVORDocument& doc, ActionState& state, int code, int troop, int causeSide,
                             int causeKind, int destroyer)
{
    Troop(doc, code, troop).SetMemberStrengths(doc, code, nullptr, causeSide, causeKind);
    removeDestroyedTroop(doc, code, troop, false, destroyer, &state.outcome);
    if (code >= 0 && code < 8) {
        state.outcome.troopDestroyed = true;
        state.outcome.changeBits |= CHANGE_TROOP_LOST;
    }
}

} // namespace ov::rules::special
