// Beginning and ending a command.
#include "rules/commands/command_cycle.h"

#include "rules/map/map_state.h"
#include "rules/map/troop_queries.h"

namespace ov::rules {

// Clears the shared outcome before a command and settles it afterwards, when the change bits
// gathered meanwhile decide whether victory is checked and scouting rebuilt.
void beginCommand(KVORDocument& doc, ActionState& state, int side, int troop)
{
    state.outcome = RemovalOutcome{};
    state.outcome.actingSide = side;
    state.outcome.actingTroop = troop;
    state.friendlyLossMask = 0;
    state.lastDestroyerSide = -1;
    clearInterceptedList(doc);
}

int endCommand(KVORDocument& doc, ActionState& state, ScreenLink& link, const VictoryInputs& inputs)
{
    int outcome = 0;
    if (state.outcome.changeBits != 0)
        outcome = checkVictory(doc, state, link, inputs);
    // Read after checkVictory, so a loss recorded during that check counts too.
    if (state.outcome.changeBits & CHANGE_TROOP_LOST)
        rebuildScoutingForSide(doc);
    ClearAllHexMarks(doc, 0xDF3F);
    refreshTroopLayers(doc);
    return outcome;
}

} // namespace ov::rules
