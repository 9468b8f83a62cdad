// Merging troops.
#include "rules/actions/troop_merge.h"

#include "rules/actions/troop_removal.h"
#include "host/base/log.h"

#include <algorithm>
#include <cstdio>

namespace ov::rules {

using namespace ov::model;

// Decides whether two troops of one side can be joined and moves members from the first into the
// second. The test requires the same weapon and armament set, no cargo on either, and room in the
// partner. The merge does not repeat it and checks only the member counts, so the test has to come
// first.
bool canMergeTroops(KVORDocument& doc, int a, int i, int b, int j)
{
    if (a != b || i == j)
        return false;
    const TroopRecord& t = Troop(doc, a, i);
    const TroopRecord& p = Troop(doc, b, j);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || (t.flags & TROOP_CARRIES) || (p.flags & TROOP_CARRIES) || w->GetMemberCount() < 2)
        return false;
    if (p.HasFlagByteBits0Or2() || p.HasFlagByteBit1())
        return false;
    return p.CountMembers() < w->GetMemberCount() && t.weaponNo == p.weaponNo &&
           t.armamentSet == p.armamentSet;
}

bool mergeTroops(KVORDocument& doc, int side, int troop, int partnerSide, int partnerTroop, int members,
                 bool highSpeed, int cost)
{
    TroopRecord& t = Troop(doc, side, troop);
    TroopRecord& p = Troop(doc, partnerSide, partnerTroop);
    const int n = p.CountMembers();
    const int k = members - n;
    // A partner has ten places: asking for fewer members than it has, or for
    // more than ten, would write past them.
    if (members < n || members > 10 || k > t.CountMembers()) {
        OV_LOG_WARN("rules", "merge of %d members into a troop of %d refused", members, n);
        return false;
    }
    std::array<uint8_t, 10> moving{};
    int m = 0;
    for (uint8_t s : t.members)
        if (s > 0)
            moving[size_t(m++)] = s;
    // The partner's members must fill its first n places. With n = 3 and members = 6, the mover's
    // first three living members go to places 3 to 5, and the rest close up in the mover.
    for (int x = 0; x < k; ++x)
        p.members[size_t(n + x)] = moving[size_t(x)];
    t.members.fill(0);
    for (int x = k; x < m; ++x)
        t.members[size_t(x - k)] = moving[size_t(x)];

    const WeaponInfo_t* w = t.Weapon(doc);
    int d = w ? HexMoveCost(doc, p.col, p.row, w->moveType) : 0;
    if (highSpeed)
        d *= 2;
    else if (cost + d > t.GetMoveRange(doc))
        d = cost + 2 * d;
    if (k + n > 0) {
        // Weighted by members, rounded down: 3 members with fuel 40 joined by 3 with 28 give 204 /
        // 6 = 34.
        auto blend = [&](int mine, int theirs) { return (theirs * n + mine * k) / (k + n); };
        p.fuel = uint16_t(blend(std::max(0, t.fuel - d), p.fuel));
        p.experience = uint32_t(blend(int(t.experience), int(p.experience)));
        p.condition = uint16_t(blend(t.condition, p.condition));
        const WeaponInfo_t* pw = p.Weapon(doc);
        for (int s = 0; s < 5; ++s)
            if (pw && pw->GetSetAmmo(p.armamentSet, s) > 0)
                p.ammo[size_t(s)] = uint8_t(blend(t.ammo[size_t(s)], p.ammo[size_t(s)]));
    }
    // The removal is called without an outcome and so leaves the hex entry alone; it is cleared
    // here, but only if it still names this troop.
    if (t.CountMembers() == 0) {
        const WeaponInfo_t* tw = t.Weapon(doc);
        TroopRef ref;
        if (tw && HexTroop(doc, t.col, t.row, tw->GetLayer(), ref) && ref.side == side && ref.index == troop)
            doc.setHexTroop(t.col, t.row, tw->GetLayer(), 0, 0);
        removeDestroyedTroop(doc, side, troop, false, -1);
    }
    p.flags |= TROOP_ACTED;
    return true;
}

} // namespace ov::rules
