// The work that the turn phases do on the game document: the weapon states of
// the turn start, the production countdown, the idle fuel of the end of a
// side's phase and the situation record of the current turn.
#pragma once

#include "rules/doc_adapter.h"

#include <functional>

namespace ov::rules {

// Rebuilds the weapon state (with the characters' bonuses) of every valid
// troop of every side taking part.
void RebuildTroopStates(KVORDocument& doc);
// Production count: the side's troops in production count down, and those
// that are due appear on the map when their hex layer is free (else they wait
// with flag 0x80); then waiting troops of the other alive sides appear when
// their layer has become free.
void CountDownProduction(KVORDocument& doc, int side);
// The fuel a troop burns standing idle: the movement range of its armament
// set, halved (option 39 = 0), quartered (1) or none (2).
int IdleFuelBurn(KVORDocument& doc, const TroopRecord& t);
// Does the troop stand where it need not burn fuel (a base that serves it,
// or an airfield / harbour its side may use)?
bool StandsSafe(KVORDocument& doc, int side, const TroopRecord& t);
// End of the side's phase: idle aircraft, helicopters and ships burn fuel and
// are lost when it runs out (beforeLoss is called first, with the index);
// every present troop not in production loses its acted flag, in the main and
// the second troop array. The number of troops lost.
int EndSidePhase(KVORDocument& doc, int side, const std::function<void(int index)>& beforeLoss);
// A troop that fought this turn (flag 0x20) only loses that flag; any other
// recovers 10 fatigue. Flag 0x100 goes either way.
void RecoverFatigue(TroopRecord& t);
// Every active troop of the side that has not acted and has members asks for
// its resupply (carrier, base, neighbouring service troop).
void ResupplySide(KVORDocument& doc, int side);
// The current turn's situation record: troops and troop value of every side
// (0 for a side no longer alive).
void UpdateSituation(KVORDocument& doc);

// Positions in a situation record's seven values of a side.
enum SituationValue
{
    SIT_BASES = 0,
    SIT_INCOME = 1,
    SIT_LOSS_COUNT = 2,
    SIT_LOSSES = 3,
    SIT_TROOPS = 4,
    SIT_TROOP_VALUE = 5,
    SIT_LOSS_VALUE = 6,
};

} // namespace ov::rules
