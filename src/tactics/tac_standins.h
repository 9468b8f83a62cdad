// The rules' queries and the weather that the tactical map asks. The command
// test, the attack test, the base entry test and the weather features ask the
// rules and the weather model; the damage estimate answers 0 until the rules
// give one. Kept together so that the real
// answers replace one file.
#pragma once

namespace ov::tactics {

namespace tac_standin {

// Whether the troop may carry out the command code at the hex (flag: the
// rules' stand check); no for a troop the document lacks.
bool isCommandAvailable(int side, int troop, int col, int row, int code, bool multiStep, int flag);
// Whether the troop may attack the target from its own hex with the weapon
// slot; no when either troop is missing.
bool canAttackAlongRoute(int side, int troop, int targetSide, int targetTroop, int slot, bool multiStep);
// The rules' damage estimate of an attack.
int EstimateAttackDamage(int side, int troop, int slot, int targetSide, int targetTroop, int col, int row);
// Whether the weather level (-1 counts as 0) has the features of the mask.
bool IsFeatureOnForLevel(int mask, int weather);
// May the troop enter the base at the hex?
bool canEnterBaseAt(int side, int troop, int col, int row);

} // namespace tac_standin

}  // namespace ov::tactics
