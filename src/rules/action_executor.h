// The action executor: carries out one prepared attack (the action record)
// on the document: confirmations, stray shot, critical rolls, pre-emptive
// and ordinary return fire, the attacker's volley, the splash, experience,
// mines, self-destruction, the real-fight record, the write-back into the
// troops, removal of destroyed troops, diplomacy and scenario occurrences.
#pragma once

#include "rules/battle_record.h"
#include "rules/screen_link.h"
#include "rules/troop_removal.h"

#include <cstdint>
#include <map>

namespace ov::rules {

// Display settings the executor reads (the forecast display setting among them).
struct ActionSettings
{
    bool confirmFights = false;
    bool showAllFights = false;
    bool realFightDisplay = false;
    bool mapEffects = false;
    bool camera = false;
    bool strayNotice = false;
    bool levelEffect = true; // the level-change display
};

// What outlives one execution: stray-shot cooldowns per troop, the
// friendly-loss mask, the last-destroyer side, and the command's outcome.
struct ActionState
{
    std::map<int64_t, int> strayCooldown;
    uint16_t friendlyLossMask = 0;
    int lastDestroyerSide = -1;
    RemovalOutcome outcome;
    bool actionRunning = false;
    std::array<int, 2> fullDamageMark{};
    // Filled for the 3D battle view when a real fight is shown.
    ZezoZovevRecord lastRealFight;
    bool realFightSent = false;
};

struct ActionResult
{
    bool refused = false; // a human attacker refused the confirmation
    bool strayed = false;
    bool splashed = false;
    int attackerHits = 0, defenderHits = 0;
};

// Executes the action record. The record comes back as the caller prepared
// it; the troops carry the results.
ActionResult executeAction(KVORDocument& doc, BattleForecastRecord& action, ActionState& state,
                           ScreenLink& link, const ActionSettings& settings);

} // namespace ov::rules
