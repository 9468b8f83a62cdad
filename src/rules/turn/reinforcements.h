// Reinforcements: troops stored with a later arrival turn come onto the map
// in their side's phase 4, together with the troops they carry.
#pragma once

#include "rules/framework/doc_adapter.h"
#include "rules/framework/screen_notes.h"

#include <cstdint>
#include <functional>

namespace ov::rules {

struct ReinforcementPlace
{
    int col = 0, row = 0;
    int base = 0; // 1-based base number the troop enters, 0 none
};

struct ReinforcementHooks
{
    // Where the troop (side, index) may arrive; false: nowhere this turn.
    std::function<bool(int side, int index, ReinforcementPlace& out)> findPlace;
    // The troop has arrived (announce: the screens show it).
    std::function<void(int side, int index, bool announce)> arrived;
    // A carried troop came along with its carrier.
    std::function<void(int code, int index, bool announce)> cargoArrived;
};

// Does the troop arrive by this turn (valid, not yet present, its arrival
// turn reached, not carried)?
bool IsDueReinforcement(const TroopRecord& t, int turn);
// The troops carried by (code, index) become present at the carrier's hex;
// an entry that names no troop of that side code is passed over.
void PlaceCargo(KVORDocument& doc, int code, int index, bool announce, const ReinforcementHooks& hooks);
// The side's due reinforcements arrive where findPlace puts them. The number that arrived.
int ArriveReinforcements(KVORDocument& doc, int side, const ReinforcementHooks& hooks);
// Rings searched around the arrival point of a reinforcement or corps unit.
inline constexpr int kDeployRadius = 10;
// The nearest free hex within kDeployRadius of the troop's stored position
// where its weapon may stand (or, for a troop stored in a base, a base of its
// side it may enter); false: nowhere this turn.
bool FindDeployPlace(KVORDocument& doc, int side, int index, ReinforcementPlace& out);

// What a corps unit's deployment tells the screens, in this order: the troop's
// piece is about to change (TroopDeployedNote, before the record is stored),
// the deployment is over after turn 1 (DeploymentOverNote, also when nothing
// was deployed) and a new troop stands (TroopAddedNote, only on success).
using DeployNotice = std::function<void(const ScreenNote&)>;

// A corps unit (or a troop a scenario event places) joins `side` near
// (col, row): present at the nearest free hex within kDeployRadius where its
// weapon may stand, else absent until the next turn's reinforcements.
// `character` -1 is none; a named character (key below 500) goes aboard and
// the side's character-use set takes it. `armamentSet` and `members` 0 are
// the weapon's. The new troop's index, or -1 (bad side or hex, unknown
// weapon, no troop number or free slot). The troop arrays hold the side's
// capacity and reserve, so a deployment takes a free slot and never grows
// them; when every troop number is taken, a reserve of two or more moves one
// number into the capacity.
int DeployCorpsUnit(KVORDocument& doc, int character, int col, int row, int side, int weapon, int armamentSet,
                    int members, bool inBase, const DeployNotice& notify = {});

} // namespace ov::rules
