// Taking troops out of play.
#include "rules/actions/troop_removal.h"

#include <cstring>

namespace ov::rules {

using namespace ov::model;

namespace {
// Walks a carrier's cargo entries (at most the cargo tree's depth, so a
// corrupt save cannot loop) and calls f(side code, index) for each.
template <typename F> void ForEachCargo(KVORDocument& doc, int code, int troop, F f, int depth = 0)
{
    if (depth > kMaxCargoDepth)
        return;
    TroopRecord& t = Troop(doc, code, troop);
    for (int e = 0; e < 8; ++e) {
        int side = 0;
        // Entries hold index + 1; 0 is an empty entry.
        int index = t.GetCargoEntry(e, side) - 1;
        if (index < 0)
            continue;
        if (side != 8)
            side = code;
        if (index < TroopCount(doc, side))
            f(side, index, depth + 1);
    }
}

void ClearHexEntryOf(KVORDocument& doc, int code, int troop)
{
    const TroopRecord& t = Troop(doc, code, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    TroopRef ref;
    if (w && HexTroop(doc, t.col, t.row, w->GetLayer(), ref) && ref.side == code && ref.index == troop)
        doc.setHexTroop(t.col, t.row, w->GetLayer(), 0, 0);
}

void RemoveAt(KVORDocument& doc, int code, int troop, bool keepRecord, int destroyer, RemovalOutcome* outcome,
              int depth)
{
    // Every other caller clears the hex entry of the troop it removes itself.
    if (outcome && outcome->actingSide == code && outcome->actingTroop == troop)
        ClearHexEntryOf(doc, code, troop);
    TroopRecord& t = Troop(doc, code, troop);
    // A record still in use is removed even when the fight has already
    // zeroed its members: its cargo, loss count and outcome bits still
    // have to be settled.
    if (t.presence == 0)
        return;
    const WeaponInfo_t* w = t.Weapon(doc);
    if (w && w->unitType == 34)
        SetMapChangedFlag(doc, 1);
    if (code >= 0 && code < 8) {
        if (outcome && t.HasFlagByteBits0Or2())
            outcome->changeBits |= 2;
        if (t.HasFlagByteBit1())
            SetPhaseSideCount(doc, 3, code, PhaseSideCount(doc, 3, code) + t.CountMembers());
        ForEachCargo(
            doc, code, troop,
            [&](int s, int i, int d) {
                if (Troop(doc, s, i).IsValid() && Troop(doc, s, i).IsCarried())
                    RemoveAt(doc, s, i, keepRecord, destroyer, outcome, d);
            },
            depth);
        // The side's members-lost total takes whatever members were left.
        doc.turn().sideTotals()[size_t(code)].membersLost += uint32_t(t.CountMembers());
        t.members.fill(0);
        if (outcome) {
            outcome->troopDestroyed = true;
            outcome->changeBits |= 4;
        }
    }
    if (keepRecord) {
        t.members.fill(0);
        t.cargo.fill(0);
    } else {
        t.flags = 0;
        t.presence = 0;
    }
}

void EraseAt(KVORDocument& doc, int code, int troop, int depth)
{
    ForEachCargo(
        doc, code, troop, [&](int s, int i, int d) { EraseAt(doc, s, i, d); }, depth);
    Troop(doc, code, troop) = TroopRecord();
}
} // namespace

void removeDestroyedTroop(KVORDocument& doc, int code, int troop, bool keepRecord, int destroyer,
                          RemovalOutcome* outcome)
{
    RemoveAt(doc, code, troop, keepRecord, destroyer, outcome, 0);
}

void eraseTroop(KVORDocument& doc, int code, int troop)
{
    EraseAt(doc, code, troop, 0);
}

void retireTroop(KVORDocument& doc, int sideNumber, int code, int troop, bool remove)
{
    (void)sideNumber;
    if (remove)
        removeDestroyedTroop(doc, code, troop, false, -1);
}

void breakAlliance(KVORDocument& doc, int n)
{
    if (n < 0 || n > 7)
        return;
    for (int s = 0; s < 8; ++s) {
        auto& side = doc.sides().getSide(s);
        side.friendMask = uint8_t(s == n ? (1 << n) : (side.friendMask & ~(1 << n)));
    }
    for (int b = 0; b < BaseCount(doc); ++b) {
        BaseRecord& base = Base(doc, b);
        int owner = base.owner1 - 1;
        if (owner < 0)
            continue;
        for (BaseOccupant& o : base.occupants) {
            int side = o.side1 - 1;
            if (side < 0 || (owner == n) == (side == n))
                continue;
            if (o.index < TroopCount(doc, side))
                removeDestroyedTroop(doc, side, o.index, owner == n ? n != 0 : owner != 0, -1);
            o = BaseOccupant{};
        }
    }
}

void breakTreaty(KVORDocument& doc, int a, int b)
{
    if (a < 0 || a > 7 || b < 0 || b > 7)
        return;
    doc.sides().getSide(a).SetTreatyBit(b, false);
    doc.sides().getSide(b).SetTreatyBit(a, false);
}

} // namespace ov::rules
