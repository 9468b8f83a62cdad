// The rules' queries and the weather that the tactical map asks. Those that
// land with later parts of the game answer no and 0 until then; the base
// entry test already asks the rules. Kept together so that the real answers
// replace one file.
#pragma once

namespace tac_standin {

// Whether the troop may carry out the command code at the hex.
bool isCommandAvailable(int side, int troop, int col, int row, int code, bool multiStep, int flag);
// Whether the troop may attack the target from its hex with the weapon slot.
bool canAttackAlongRoute(int side, int troop, int targetSide, int targetTroop, int slot, bool multiStep);
// The rules' damage estimate of an attack.
int EstimateAttackDamage(int side, int troop, int slot, int targetSide, int targetTroop, int col, int row);
// Whether the current weather has feature bit n for the level.
bool IsFeatureOnForLevel(int weather, int bit);
// May the troop enter the base at the hex?
bool canEnterBaseAt(int side, int troop, int col, int row);

} // namespace tac_standin
