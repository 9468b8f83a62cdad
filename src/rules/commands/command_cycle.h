// The life of one command as the rules keep it: beginning a computer command
// clears the command's outcome, and ending it runs the victory check when
// anything changed and rebuilds what the command may have made stale.
#pragma once

#include "rules/turn/victory.h"

namespace ov::rules {

// Begins a command of troop (side, troop): outcome, friendly-loss mask,
// intercepted list and last-destroyer side are cleared.
void beginCommand(KVORDocument& doc, ActionState& state, int side, int troop);
// The core end of a command; returns the game outcome of the victory check
// (0 also when no check was needed).
int endCommand(KVORDocument& doc, ActionState& state, ScreenLink& link, const VictoryInputs& inputs);

} // namespace ov::rules
