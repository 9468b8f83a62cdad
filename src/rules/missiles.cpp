// Missile launch and strike.
#include "rules/missiles.h"

#include "rules/battle_calc.h"
#include "rules/level_notes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ov::rules {

using namespace ov::model;

namespace {
// The first entry whose record is not valid, or -1 when the array is full or has no entries.
int FreeSecondArrayEntry(KVORDocument& doc, int side)
{
    for (int i = 0; i < TroopCount(doc, side + 100); ++i)
        if (!Troop(doc, side + 100, i).IsValid())
            return i;
    return -1;
}
} // namespace

// Builds the missile on the launcher's own hex, charges the launcher, lets strikeMissile fight and
// remove the missile, then marks the launcher as having acted.
bool launchMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                   int side, int troop, int targetCol, int targetRow, int weapon, int slot)
{
    const WeaponInfo_t& mw = WeaponInfo(doc, weapon);
    const int index = FreeSecondArrayEntry(doc, side);
    // The second array has the room the game gave it when it was loaded; a
    // launch that finds it full is refused before anything is spent.
    if (index < 0 || !mw.isDefined) {
        std::fprintf(stderr, "rules: missile launch of side %d refused: %s\n", side,
                     index < 0 ? "no free missile entry" : "unknown missile weapon");
        return false;
    }
    TroopRecord& t = Troop(doc, side, troop);
    TroopRecord m;
    m.presence = 1;
    std::snprintf(m.name.data(), m.name.size(), "%s", mw.name ? mw.name : "");
    m.weaponNo = mw.number;
    for (int i = 0; i < t.CountMembers() && i < 10; ++i)
        m.members[size_t(i)] = mw.strengthPerMember;
    m.memberSlots = uint8_t(t.CountMembers());
    m.col = t.col, m.row = t.row;
    m.armamentSet = mw.defaultSet;
    for (int s = 0; s < 5; ++s)
        m.ammo[size_t(s)] = uint8_t(mw.GetSetAmmo(mw.defaultSet, s));
    m.fuel = uint16_t(mw.GetArmsFuel(mw.defaultSet));
    m.flags = 0x8001;
    m.side = uint8_t(side);
    Troop(doc, side + 100, index) = m;

    // Read before the 50 points are added, so noteLevelUp can compare the totals on both sides of
    // the gain.
    const int expBefore = t.GetExperience();
    if (slot >= 0 && slot < 5 && t.ammo[size_t(slot)] > 0)
        --t.ammo[size_t(slot)];
    t.AddExperience(doc, 50);
    // Clamped before the cast: a value of -1 would otherwise become a wait of 255.
    if (const WeaponInfo_t* w = t.Weapon(doc); w && slot >= 0 && slot < 5)
        t.slotWait[size_t(slot)] = uint8_t(std::max(0, w->GetSlotArmsValue6(doc, slot)));

    // The strike runs on the same state with the missile as attacker, so the launcher's value is
    // kept and put back afterwards.
    const int acting = state.outcome.actingTroop;
    strikeMissile(doc, state, link, settings, side, index, targetCol, targetRow);
    state.outcome.actingTroop = acting;

    noteLevelUp(doc, link, side, troop, t.col, t.row, expBefore, t.GetExperience(), settings.levelEffect);
    t.flags |= TROOP_ACTED;
    // A launcher in a base leaves it. Base numbers and side1 count from 1: side 2 is found as
    // side1 == 3.
    if (t.IsInBase()) {
        int b = HexBaseNo(doc, t.col, t.row);
        if (b > 0)
            for (BaseOccupant& o : Base(doc, b - 1).occupants)
                if (o.side1 == side + 1 && o.index == troop)
                    o = BaseOccupant{};
        t.flags &= uint16_t(~TROOP_IN_BASE);
    }
    const WeaponInfo_t* w = t.Weapon(doc);
    TroopRef ref;
    // Fills the layer only when it is empty, so a troop already there keeps its place.
    if (w && !HexTroop(doc, t.col, t.row, w->GetLayer(), ref))
        doc.setHexTroop(t.col, t.row, w->GetLayer(), side + 1, troop);
    return true;
}

void strikeMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                   int side, int missile, int col, int row)
{
    const int code = side + 100;
    BattleForecastRecord r;
    SetAttackerTroop(doc, r, code, missile);
    // Column in the low byte, row in the next: column 5, row 3 gives 0x0305.
    SetDefender(doc, r, kHexTargetCode, (col & 0xFF) | ((row & 0xFF) << 8));
    ChooseSlots(doc, r);
    // Comes after ChooseSlots, so its choice for this half is dropped before Calculate reads the
    // record.
    r.half[1].slot = kNoSlot;
    Calculate(doc, r);
    executeAction(doc, r, state, link, settings);

    TroopRecord& m = Troop(doc, code, missile);
    const WeaponInfo_t* w = m.Weapon(doc);
    TroopRef ref;
    // Clears the layer only if it names this missile, since the launcher shares the hex. Needs the
    // record's position and weapon, so it precedes the reset below.
    if (w && HexTroop(doc, m.col, m.row, w->GetLayer(), ref) && ref.side == code && ref.index == missile)
        doc.setHexTroop(m.col, m.row, w->GetLayer(), 0, 0);
    MarkHexDirty(doc, col, row);
    if (doc.turn().phase().GetPhase() != 5)
        link.notify(1229, int((uint32_t(row) << 16) | uint32_t(col & 0xFFFF)), -1);
    m = TroopRecord();
    // Tested for the real side, not side + 100; owner1 counts from 1, hence the subtraction.
    if (doc.hasTreatyWithHexOwner(side, col, row)) {
        int owner = doc.map().getHex(col, row).owner1 - 1;
        breakTreaty(doc, side, owner);
        SendRequestAndWait(doc, link, 1197, 14);
    }
}

} // namespace ov::rules
