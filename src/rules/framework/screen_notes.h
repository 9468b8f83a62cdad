// The rules' notices to the screens, as values.
//
// A move, an action, a battle or a deployment tells the screens what to show:
// a route walked, a hex hit, a troop destroyed, a troop added. Each notice is
// one note struct with named fields; ScreenNoteToMessage gives its numbered
// message and words, the one place the hexes and troops are packed, and the
// screen reads the words back into the note once, with ScreenNoteFromMessage,
// before its handlers see it. Rules code hands a note to a screen link with
// Notify and never packs the words itself.
#pragma once

#include "model/hex_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace ov::rules {

class ScreenLink;

using ov::model::HexPos;

// A troop walked from `first` to `last` since the last notice (MSG_ROUTE_WALKED).
struct RouteWalkedNote
{
    HexPos first{-1, -1}, last{-1, -1};
    bool operator==(const RouteWalkedNote&) const = default;
};
// The damage of the troop at the hex is shown (MSG_DAMAGE).
struct DamageNote
{
    HexPos at{-1, -1};
    bool operator==(const DamageNote&) const = default;
};
// A stray shot or a blast landed at the hex; the flag is the action's (MSG_STRAY_IMPACT).
struct StrayImpactNote
{
    HexPos at{-1, -1};
    int flag = 0;
    bool operator==(const StrayImpactNote&) const = default;
};
// The troop (side code, index) at the hex is destroyed (MSG_DESTROYED).
struct DestroyedNote
{
    HexPos at{-1, -1};
    int code = 0, troop = 0;
    bool operator==(const DestroyedNote&) const = default;
};
// A bridge hex is marked (MSG_BRIDGE_MARK).
struct BridgeMarkNote
{
    HexPos at{-1, -1};
    bool operator==(const BridgeMarkNote&) const = default;
};
// A pillbox or an airfield was built at the hex (MSG_BUILT).
struct BuiltNote
{
    HexPos at{-1, -1};
    bool operator==(const BuiltNote&) const = default;
};
// The attack from `attacker` on `target` is shown (MSG_ATTACK).
struct AttackNote
{
    HexPos attacker{-1, -1}, target{-1, -1};
    bool operator==(const AttackNote&) const = default;
};
// A splash area at the hex is shown (MSG_SPLASH).
struct SplashNote
{
    HexPos at{-1, -1};
    bool operator==(const SplashNote&) const = default;
};
// The action is over: the battle result shows again or the heads-up windows
// return (MSG_ACTION_OVER).
struct ActionOverNote
{
    bool operator==(const ActionOverNote&) const = default;
};
// The troop's piece is about to change (MSG_TROOP_DEPLOYED).
struct TroopDeployedNote
{
    int side = -1, index = -1;
    bool operator==(const TroopDeployedNote&) const = default;
};
// A corps unit's deployment is over; the battle-screen dialog opens (MSG_BATTLE_DIALOG).
struct DeploymentOverNote
{
    bool operator==(const DeploymentOverNote&) const = default;
};
// A troop appeared; the map adds its piece (MSG_TROOP_ADDED).
struct TroopAddedNote
{
    int side = -1, index = -1;
    bool operator==(const TroopAddedNote&) const = default;
};

using ScreenNote = std::variant<RouteWalkedNote, DamageNote, StrayImpactNote, DestroyedNote, BridgeMarkNote,
                                BuiltNote, AttackNote, SplashNote, ActionOverNote, TroopDeployedNote,
                                DeploymentOverNote, TroopAddedNote>;

// A note in the screen's words. A hex is row << 16 | column (0xFFFF in a half:
// no hex). The troop notes carry a pointer to a record {side, index, side} of
// three 16-bit values as their first word: `record` holds it and First()
// points at it, so the words are good while this message lives (a send).
struct ScreenNoteMessage
{
    uint32_t message = 0;
    uintptr_t a = 0;
    intptr_t b = 0;
    bool byRecord = false;
    std::array<int16_t, 3> record{};
    // The first word as it is sent.
    uintptr_t First() const { return byRecord ? reinterpret_cast<uintptr_t>(record.data()) : a; }
};

ScreenNoteMessage ScreenNoteToMessage(const ScreenNote& note);
// The note a numbered message carries (none for the screens' other messages).
// A troop note's record is read here; without one its side and index are -1.
std::optional<ScreenNote> ScreenNoteFromMessage(uint32_t message, uintptr_t a, intptr_t b);

// Hands the note to the screens through the link. The link's words are 32
// bits: a troop note, whose first word is a record's address, never goes
// this way (the deployment hands its notes over as values) and is dropped
// with an error in the log.
void Notify(ScreenLink& link, const ScreenNote& note);

} // namespace ov::rules
