// Victory, defeat and side elimination: the check after every command and
// phase step, its queries, and the two halves of removing a beaten side.
#pragma once

#include "rules/battle/action_executor.h"

#include <vector>

namespace ov::rules {

// Change flags of the current command (RemovalOutcome::changeBits).
enum ChangeFlag
{
    CHANGE_BASE_OWNER = 0x01,
    CHANGE_KEY_TROOP = 0x02,
    CHANGE_TROOP_LOST = 0x04,
    CHANGE_ESCORT_ARRIVED = 0x08,
};

// What the check reads beside the document: the objective hexes in force
// and the escort arrivals of the command, per side.
struct VictoryInputs
{
    std::vector<HexPos> objectives;
    std::array<int, 8> arrivals{};
    bool conditionsOff = false; // the document's no-conditions byte
};

int SideResult(KVORDocument& doc, int side);
int SideResultReason(KVORDocument& doc, int side);
void SetSideResult(KVORDocument& doc, int side, int result, int reason);

bool hasCapital(KVORDocument& doc, int side);
int countKeyTroops(KVORDocument& doc, int side);
int countSideMembers(KVORDocument& doc, int side);
int requiredArrivals(const KVORDocument& doc, int side);
bool arrivalGoalMet(const KVORDocument& doc, int side);
bool arrivalGoalReachable(KVORDocument& doc, int side);
int findWinnerSide(KVORDocument& doc);

void eliminateSide(KVORDocument& doc, ActionState& state, int side);
void removeSide(KVORDocument& doc, ActionState& state, ScreenLink& link, int side, bool notify);
// Runs the whole check; returns the game outcome (0 while the game runs).
int checkVictory(KVORDocument& doc, ActionState& state, ScreenLink& link, const VictoryInputs& inputs);

} // namespace ov::rules
