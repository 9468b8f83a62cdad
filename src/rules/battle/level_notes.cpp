// Level changes and ammunition prices.
#include "rules/battle/level_notes.h"

#include "rules/battle/battle_calc.h"

#include <algorithm>

namespace ov::rules {

using namespace ov::model;

// Asks for a display when a troop's experience crosses a level, and prices an ammunition refill
// slot by slot for the members present.
bool noteLevelUp(KVORDocument& doc, ScreenLink& link, int side, int troop, int col, int row, int expBefore,
                 int expAfter, bool levelEffect)
{
    int l0 = ExperienceLevel(expBefore), l1 = ExperienceLevel(expAfter);
    if (l0 == l1 || l0 >= 9)
        return false;
    int v = ViewSide(doc);
    const TroopRecord& t = Troop(doc, side, troop);
    if (!levelEffect || v < 0 || v > 7 || t.CountMembers() == 0 || !IsTroopVisibleToSide(doc, v, side, troop))
        return false;
    // Row in the high 16 bits, column in the low: column 5, row 3 gives 0x00030005.
    SendRequestAndWait(doc, link, MSG_LEVEL_CHANGE, intptr_t((uint32_t(row) << 16) | uint32_t(col & 0xFFFF)));
    return true;
}

int getAmmoCostOf(KVORDocument& doc, int side, int troop, int set)
{
    if (!RuleOption(doc, kOption7SupplyCostsFunds))
        return 0;
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return 0;
    const int m = t.CountMembers();
    // At least 1, because it divides below.
    const int full = std::max<int>(1, w->GetMemberCount());
    int cost = 0;
    for (int s = 0; s < 5; ++s) {
        int a = w->GetSetAmmo(set, s);
        if (!HasArms(doc, *w, s) || a <= 0)
            continue;
        int64_t num = int64_t(a) * ArmsCost(doc, *w, s) * m;
        // Rounds up: 5 rounds at price 3 for 7 of 10 members is 105, and (105 + 9) / 10 gives 11.
        cost += int((num + full - 1) / full);
    }
    return cost;
}

} // namespace ov::rules
