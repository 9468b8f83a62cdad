// The action executor: carries out one prepared attack (the action record)
// on the document: confirmations, stray shot, critical rolls, pre-emptive
// and ordinary return fire, the attacker's volley, the splash, experience,
// mines, self-destruction, the real-fight record, the write-back into the
// troops, removal of destroyed troops, diplomacy and scenario occurrences.
#pragma once

#include "rules/battle/battle_record.h"
#include "rules/framework/screen_link.h"
#include "rules/actions/troop_removal.h"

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
    // An attack after a move where a human side takes part asks for
    // confirmation (request 1190) before it is carried out.
    bool confirmAfterMove = false;
    // The screens' global dialog-suppress flag: no occupation dialog.
    bool suppressDialogs = false;
    // User options of the special actions: the hex command dialog after a
    // build ("ShowBuildDlg") and the impact animation of a bombing ("BombAnim").
    bool showBuildDialog = true;
    bool bombAnimation = true;
};

// The settings of a game in play: a fight where a person's side takes part
// is put to the forecast (the screens decide whether it shows).
inline ActionSettings InPlaySettings()
{
    ActionSettings s;
    s.confirmFights = true;
    s.confirmAfterMove = true;
    return s;
}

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
    // The fight confirmation after a move: asked (while it waits), and the
    // weapon slot it confirmed (-1 none or declined).
    bool confirming = false;
    int confirmedSlot = -1;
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

// The finished record of the last battle (its members after the fight), kept
// for the result re-show that the screens give on MSG_ACTION_OVER. Taking it
// forgets it; false when no battle finished since the last take.
bool TakeFinishedBattle(BattleForecastRecord* out);

} // namespace ov::rules
