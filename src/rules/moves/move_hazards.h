// What a moving troop meets on a hex: mines that go off under it, enemy
// interception (each interceptor fires one attack through the executor), and
// zones of control that stop it.
#pragma once

#include "rules/battle/action_executor.h"

#include <vector>

namespace ov::rules {

bool isMineHexForTroop(KVORDocument& doc, int col, int row, int code, int troop);
// The mines at the hex go off under the troop: up to `hits` standing places,
// from the last backwards, lose a random part of a member's strength.
void explodeMine(KVORDocument& doc, ScreenLink& link, const ActionSettings& settings, int col, int row,
                 int code, int troop, int hits);
bool isInterceptedAt(KVORDocument& doc, int col, int row, int code, int troop);
// The troops that would intercept the acting troop, as packed keys.
bool listInterceptors(KVORDocument& doc, int side, int code, int troop, std::vector<int64_t>& list);
// Each interceptor in order attacks the mover once; stops when the mover is wiped out.
void performInterception(KVORDocument& doc, ActionState& state, ScreenLink& link,
                         const ActionSettings& settings, int code, int troop, int command,
                         const std::vector<int64_t>& list, BattleForecastRecord& action);
bool isHexFreeOfZoc(KVORDocument& doc, int actingSide, int actingCode, int actingTroop, int col, int row);

} // namespace ov::rules
