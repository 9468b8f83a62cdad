// The attack target check of the ring walk.
#include "rules/search/attack_checks.h"

#include "rules/battle/battle_calc.h"
#include "rules/commands/command_rules.h"
#include "rules/map/troop_queries.h"

namespace ov::rules {

using namespace ov::model;

// Collects the troops that one troop could attack from a given position, which need not be its own
// hex. The constructor takes the slot's range from PathBoundSlotRange and builds one reach map if
// it exceeds 1; procHex then hands that map, or null, to canAttackTroopFrom for each troop listed.
int PathBoundSlotRange(KVORDocument& doc, int side, int troop, int slot, bool restricted)
{
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || slot < 0 || slot > 4 || !t.IsSlotLoaded(doc, slot) || ArmsKind(doc, *w, slot) != 5)
        return 0;
    if (restricted && !(ArmsFlags(doc, *w, slot) & 0x80))
        return 0;
    return ArmsRange(doc, *w, slot);
}

KVORHexRangeCheckAttakingTroop::KVORHexRangeCheckAttakingTroop(KVORDocument& doc, int side, int troop,
                                                               int col, int row, bool restricted, int slot)
    : KVORHexRangeProc(doc), side_(side), troop_(troop), col_(col), row_(row), slot_(slot),
      restricted_(restricted)
{
    int range = PathBoundSlotRange(doc, side, troop, slot, restricted);
    if (range > 1)
        reach_ = MakePathReachMap(doc, side, col, row, range);
}

int KVORHexRangeCheckAttakingTroop::runAround()
{
    // The radius is GetMaxRange of the whole troop, not the slot's range that bounds the reach
    // map.
    return run(col_, row_, GetMaxRange(doc_, side_, troop_));
}

void KVORHexRangeCheckAttakingTroop::procHex(int col, int row)
{
    std::vector<TroopRef> list;
    ListHexTroops(doc_, col, row, list);
    // No side is filtered out here; canAttackTroopFrom alone decides.
    for (const TroopRef& it : list)
        if (canAttackTroopFrom(doc_, side_, troop_, HexPos{col_, row_}, it.side, it.index, restricted_,
                               reach_.get()))
            hits_.push_back(PackTroop(it.side, it.index));
}

} // namespace ov::rules
