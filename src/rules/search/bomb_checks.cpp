// Bombing target checks of the ring walk.
#include "rules/search/bomb_checks.h"

#include "rules/battle/battle_calc.h"
#include "rules/map/hex_facilities.h"
#include "rules/map/troop_queries.h"

namespace ov::rules {

int KVORHexRangeCheckBombBuild::runAround()
{
    const int r = GetMaxSupportRange(doc_, side_, troop_, restricted_);
    return r > 0 ? run(col_, row_, r) : 0;
}

// A hex the destroy action would take as a target. (Asking the action's
// whole command check here would walk the rings again around every hex.)
void KVORHexRangeCheckBombBuild::procHex(int col, int row)
{
    if (IsBombTarget(doc_, side_, col, row))
        list_.Add({int16_t(col), int16_t(row), 0, 0});
}

int KVORHexRangeCheckBombBuildArm::runAround()
{
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    if (!w || slot_ < 0 || slot_ > 4)
        return 0;
    const int r = ArmsRange(doc_, *w, slot_);
    if (!(ArmsFlags(doc_, *w, slot_) & 0x01))
        setMinRing(2);
    return r > 0 ? run(col_, row_, r) : 0;
}

void KVORHexRangeCheckOnlyBombBuildArm::procHex(int col, int row)
{
    KVORHexRangeCheckBombBuild::procHex(col, row);
    if (!list_.IsEmpty())
        stop();
}

} // namespace ov::rules
