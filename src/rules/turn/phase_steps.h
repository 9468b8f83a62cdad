// The work that the turn phases do on the game document: the weapon states of
// the turn start, the production countdown, the idle fuel of the end of a
// side's phase and the situation record of the current turn.
#pragma once

#include "rules/battle/action_executor.h"
#include "rules/framework/doc_adapter.h"
#include "rules/map/situation_history.h"
#include "rules/actions/troop_removal.h"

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
// The change bits of the losses go to outcome when given.
int EndSidePhase(KVORDocument& doc, int side, const std::function<void(int index)>& beforeLoss,
                 RemovalOutcome* outcome = nullptr);
// The turn-start map work of a side's phase: its detection bits, the per-turn
// hex marks, the scouted layers, the interception and ECM layers and the
// bases' supply state.
void TurnStartMapWork(KVORDocument& doc, int side);
// The side's operational bases with a production list count their
// production counters down (not below 0).
void CountDownBaseProduction(KVORDocument& doc, int side);
// The officers' pay of the side: the pay of the character of every valid
// troop that has one.
int OfficerPay(KVORDocument& doc, int side);
// A missile's fuel after its step: what it had at the start less its idle
// burn, not below 0, kept only when lower than its present fuel.
int MissileFuelAfterStep(int startFuel, int burn, int fuel);
// The missile fuel step of (side + 100, index) once it has flown: a missile
// left without fuel leaves the map. False when the missile is gone.
bool MissileFuelStep(KVORDocument& doc, int side, int index, int startFuel);

// Base production list and counter: bytes 2 and 3 of the base record.
uint8_t& BaseProductionList(ov::model::BaseRecord& b);
uint8_t& BaseProductionCounter(ov::model::BaseRecord& b);
// A troop that fought this turn (flag 0x20) only loses that flag; any other
// recovers 10 fatigue. Flag 0x100 goes either way.
void RecoverFatigue(TroopRecord& t);
// Every active troop of the side that has not acted and has members asks for
// its resupply (carrier, base, neighbouring service troop).
void ResupplySide(KVORDocument& doc, int side);
// The current turn's situation record: troops and troop value of every side
// (0 for a side no longer alive).
void UpdateSituation(KVORDocument& doc);

// After the side's command phase (rule option 41): every active troop of
// the side that stands on the map, has not acted and stands where enemies
// intercept is fired on by them; a survivor is marked as having acted, a
// troop left without members is removed. The number of troops intercepted.
int InterceptIdleTroops(KVORDocument& doc, ActionState& state, ScreenLink& link,
                        const ActionSettings& settings, int side, const std::function<bool()>& stopping = {},
                        const std::function<void()>& refresh = {});

} // namespace ov::rules
