// Member strengths of a troop: setting them after a battle or a disaster,
// booking the losses against the sides, scaling the troops it carries, and
// the reports that follow.
#include "model/game_document.h"
#include "model/game_events.h"
#include "model/sides_troops.h"
#include "model/troop_internal.h"
#include "model/turn_state.h"

#include <algorithm>

namespace ov::model {

using namespace troop_detail;

TroopNotices& GetTroopNotices()
{
    static TroopNotices notices;
    return notices;
}

namespace {
// A passenger's new strengths at `tenths` of its full strength: a one-member
// weapon keeps its member at that share of the full per-member strength (at
// least 1), a larger one keeps its first ceil(full members x tenths / 10)
// members (the full count, so an unchanged share keeps every member).
std::array<uint8_t, 10> ScaledStrengths(const KVORDocument& doc, const TroopRecord& p, int tenths)
{
    std::array<uint8_t, 10> s = p.members;
    const WeaponInfo_t* w = p.Weapon(doc);
    if (w && w->members == 1) {
        int v = std::max(w->strengthPerMember * tenths / 10, 1);
        s = {};
        s[0] = uint8_t(std::min(v, 255));
        return s;
    }
    int keep = CeilDiv(int64_t(w ? w->members : p.CountMembers()) * tenths, 10);
    int kept = 0;
    for (uint8_t& m : s)
        if (m && kept++ >= keep)
            m = 0;
    return s;
}

void SetStrengths(KVORDocument& doc, TroopRecord& t, int side, const uint8_t* strengths, int causeSide,
                  int causeKind, int depth)
{
    if (depth > kMaxCargoDepth)
        return;
    const int oldCount = t.CountMembers(), oldSum = t.SumMembers(), oldTenths = t.GetStrengthPercent(doc);
    std::array<uint8_t, 10> packed{};
    int n = 0;
    if (strengths)
        for (int i = 0; i < 10; ++i)
            if (strengths[i] > 0)
                packed[n++] = strengths[i];
    t.members = packed;
    const int newCount = t.CountMembers(), newSum = t.SumMembers(), newTenths = t.GetStrengthPercent(doc);
    const int lost = std::max(oldCount - newCount, 0);

    if (side >= 0 && side < 8) {
        SideRecord& s = doc.sides().getSide(side);
        s.memberTotal = uint32_t(std::max<int64_t>(int64_t(s.memberTotal) - lost, 0));
        doc.turn().setMembersChanged(true);
    }
    if (t.HasFlagByteBit1())
        doc.turn().setTroopStrengthMarked(true);

    if (side >= 0 && side < 8) {
        for (uint16_t entry : t.cargo) {
            TroopRecord* p = Passenger(doc, entry, side);
            if (!p)
                continue;
            int carried = p->GetStrengthPercent(doc);
            int tenths;
            if (doc.turn().getRuleOption(kOption34CarriedLimit)) {
                tenths = std::min(carried, newTenths);
            } else {
                tenths = oldSum > 0 ? int(int64_t(newSum) * carried / oldSum) : 0;
                if (newSum > 0)
                    tenths = std::max(tenths, 1);
            }
            std::array<uint8_t, 10> scaled = ScaledStrengths(doc, *p, tenths);
            SetStrengths(doc, *p, CargoSide(entry, side), scaled.data(), causeSide, causeKind, depth + 1);
        }
    }

    if (newSum >= oldSum)
        return;
    if (causeSide >= 0 && causeSide < 8)
        doc.addSituationMembers(causeSide, lost);
    doc.addSituationLoss(side, t.weaponNo, lost, oldTenths - newTenths, -1);
    // The notices go to the game events unless a listener replaces them.
    const TroopNotices& notices = GetTroopNotices();
    if (newSum == 0) {
        if (causeSide >= 0 && causeSide < 8)
            ++doc.sides().getSide(causeSide).enemyTroopsDestroyed;
        if (side >= 0 && side < 8) {
            ++doc.sides().getSide(side).troopsLost;
            if (notices.sideLoss)
                notices.sideLoss(side);
            else
                doc.events().reportSide(side);
        }
        if (t.HasCharacter()) {
            if (notices.characterLoss) {
                notices.characterLoss(side, t.GetCharacterIndex(), causeKind != 0);
            } else {
                EventSubject who = doc.events().getEventSubject();
                if (who.side >= 0 && who.value >= 0)
                    doc.events().reportPair(who.side, who.value, side, t.GetCharacterIndex(), causeKind != 0);
            }
        }
        return;
    }
    int index = -1;
    if (doc.sides().findTroopIndex(&t, side, index)) {
        if (notices.strength)
            notices.strength(side, index);
        else
            doc.events().reportStrength(side, index);
    }
}
} // namespace

void TroopRecord::SetMemberStrengths(KVORDocument& doc, int side, const uint8_t* strengths, int causeSide,
                                     int causeKind)
{
    SetStrengths(doc, *this, side, strengths, causeSide, causeKind, 0);
}

} // namespace ov::model
