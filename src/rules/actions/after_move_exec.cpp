// Carrying out a command where the walk ended.
#include "rules/actions/after_move_exec.h"
#include "rules/map/situation_history.h"

#include "model/base_table.h"
#include "model/corps_record.h"
#include "model/game_document.h"
#include "rules/actions/after_move.h"
#include "rules/battle/battle_calc.h"
#include "rules/actions/build_actions.h"
#include "rules/battle/level_notes.h"
#include "rules/map/map_state.h"
#include "rules/battle/missiles.h"
#include "rules/framework/screen_waits.h"
#include "rules/actions/facility_actions.h"
#include "rules/actions/troop_merge.h"
#include "rules/actions/troop_removal.h"
#include "rules/turn/victory.h"
#include "host/base/log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ov::rules {

// The column sits in the low 16 bits and the row in the high 16, so 0x00050003 is column 3, row 5.
// The unsigned cast keeps the shift from dragging a sign bit into the row.
HexPos UnpackCommandHex(int packed)
{
    return HexPos{int(uint32_t(packed) & 0xFFFF), int(uint32_t(packed) >> 16)};
}

// Inverse of UnpackCommandHex. The mask keeps a negative column from overwriting the row's bits.
int PackCommandHex(int col, int row)
{
    return int((uint32_t(row) << 16) | (uint32_t(col) & 0xFFFF));
}

// The goal is kept in the two words after the carrier strength: column + 1
// and row + 1, 0 for none.
HexPos TroopGoalHex(const TroopRecord& t)
{
    // The stored words count only while the flag is set, and a zero in either word means no goal.
    // Callers test for a negative column.
    if (!t.HasFlagByteBit1() || t.defWords84[0] == 0 || t.defWords84[1] == 0)
        return HexPos{-1, -1};
    return HexPos{int(t.defWords84[0]) - 1, int(t.defWords84[1]) - 1};
}

// Writes the words only; the flag that TroopGoalHex also asks for is left as it is. Passing (-1,
// -1) stores two zeros, which read back as no goal.
void SetTroopGoalHex(TroopRecord& t, int col, int row)
{
    t.defWords84[0] = uint16_t(col + 1);
    t.defWords84[1] = uint16_t(row + 1);
}

namespace {

// A troop without a weapon record falls back to layer 0, so callers have an index to use in each
// case.
int AfterMoveLayer(KVORDocument& doc, int code, int troop)
{
    const WeaponInfo_t* w = TroopWeapon(doc, code, troop);
    return w ? w->GetLayer() : 0;
}

// Clears the troop's entry on its hex when the hex records it.
void AfterMoveClearEntry(KVORDocument& doc, int code, int troop)
{
    // The entry is wiped only if it names this very troop. A troop that ended its walk on a hex
    // where another one holds the layer must not erase that other one.
    const TroopRecord& t = Troop(doc, code, troop);
    const int layer = AfterMoveLayer(doc, code, troop);
    TroopRef on;
    if (IsInsideMap(doc, t.col, t.row) && HexTroop(doc, t.col, t.row, layer, on) && on.side == code &&
        on.index == troop)
        doc.setHexTroop(t.col, t.row, layer, 0, 0);
}

// Writes the troop into its layer's entry, with the side code stored one higher since 0 stands for
// an empty entry. It does nothing for a troop that is not standing on the map, so callers may use
// it as a fallback after a refused stow or boarding. It does not look at who holds the entry
// already.
void AfterMoveEnter(KVORDocument& doc, int code, int troop)
{
    const TroopRecord& t = Troop(doc, code, troop);
    if (t.IsStandingOnMap() && IsInsideMap(doc, t.col, t.row))
        doc.setHexTroop(t.col, t.row, AfterMoveLayer(doc, code, troop), code + 1, troop);
}

// Takes the troop out of the base or the carrier that holds it; the base is
// the one on `baseHex` ((-1, -1): the troop's own hex).
void AfterMoveLeaveHolder(KVORDocument& doc, int code, int troop, HexPos baseHex = {-1, -1})
{
    TroopRecord& t = Troop(doc, code, troop);
    if (t.IsInBase()) {
        // After a walk the troop's own position is already the destination, while its base is
        // still on the start hex. That is why the caller can pass the base's hex.
        const HexPos at = baseHex.col >= 0 ? baseHex : HexPos{t.col, t.row};
        const int b = HexBaseNo(doc, at.col, at.row);
        if (b > 0 && b <= BaseCount(doc))
            Base(doc, b - 1).RemoveOccupant(code, troop);
        t.LeaveBase(b);
    }
    if (t.IsCarried()) {
        // The carrier must belong to the same side code, as the troop stores only the carrier's
        // index.
        const int c = t.carrierIndex;
        if (c < TroopCount(doc, code)) {
            TroopRecord& carrier = Troop(doc, code, c);
            bool any = false;
            for (int e = 0; e < 8; ++e) {
                int s = code;
                // Cargo entries hold the index plus one, and the side code comes back through `s`,
                // so it is reset for each entry. Entries of other troops set `any`, which keeps
                // the carrying flag alive.
                const int idx = carrier.GetCargoEntry(e, s) - 1;
                if (idx >= 0 && s == code && idx == troop)
                    carrier.ClearCargoEntry(e);
                else if (idx >= 0)
                    any = true;
            }
            if (!any)
                carrier.flags &= uint16_t(~ov::model::TROOP_CARRIES);
        }
        t.LeaveCarrier();
    }
}

// Command 108: the troop goes into the base on its hex; refused, it stands
// on the hex.
void AfterMoveStow(KVORDocument& doc, int code, int troop)
{
    // Puts the troop into the base first and clears its map entry only after the base has accepted
    // it. A refused troop therefore keeps its place on the hex.
    TroopRecord& t = Troop(doc, code, troop);
    const int b = HexBaseNo(doc, t.col, t.row);
    if (b <= 0 || b > BaseCount(doc)) {
        AfterMoveEnter(doc, code, troop);
        return;
    }
    ov::model::BaseRecord& base = Base(doc, b - 1);
    const ov::model::LandRecord& land = Land(doc, base.land);
    if (t.IsInBase()) {
        // Only a troop in the extra sixth slot moves into a regular one.
        const ov::model::BaseOccupant& sixth = base.occupants[5];
        // The occupant entry is dropped before the new one is asked for, so the troop is not
        // listed twice. If no slot is given, the in-base flag goes too and the troop is placed on
        // the map.
        if (sixth.side1 == code + 1 && sixth.index == troop) {
            base.RemoveOccupant(code, troop);
            if (!base.AddOccupant(land, code, troop)) {
                t.flags &= uint16_t(~ov::model::TROOP_IN_BASE);
                AfterMoveEnter(doc, code, troop);
            }
        }
        return;
    }
    if (!base.AddOccupant(land, code, troop)) {
        AfterMoveEnter(doc, code, troop);
        return;
    }
    AfterMoveClearEntry(doc, code, troop);
    t.flags |= ov::model::TROOP_IN_BASE;
}

// Command 115: the troop boards the carrier (carrierCode, carrier).
void AfterMoveBoard(KVORDocument& doc, int code, int troop, int carrierCode, int carrier)
{
    // Boarding works only within one side code, with a carrier index in range and not the troop
    // itself. Other requests leave the troop on its hex.
    if (carrierCode != code || carrier < 0 || carrier >= TroopCount(doc, code) || carrier == troop) {
        AfterMoveEnter(doc, code, troop);
        return;
    }
    TroopRecord& t = Troop(doc, code, troop);
    if (t.IsCarried() && t.carrierIndex == carrier)
        return;
    // The new carrier has to accept the troop before the old holder lets it go, so a refusal does
    // not leave it without a place.
    if (!Troop(doc, code, carrier).LoadTroop(doc, code, troop, code)) {
        AfterMoveEnter(doc, code, troop);
        return;
    }
    // This must run before carrierIndex is overwritten. The old index is what finds the old
    // carrier; with the new one already stored, the entry just made would be cleared instead.
    AfterMoveLeaveHolder(doc, code, troop);
    AfterMoveClearEntry(doc, code, troop);
    t.flags |= ov::model::TROOP_CARRIED;
    t.carrierIndex = uint16_t(carrier);
}

// Command 118: the troop leaves the game without a loss entry.
void AfterMoveDisband(KVORDocument& doc, ActionState& state, int code, int troop)
{
    // Holder and map entry are released first, while the troop's record still tells where it is
    // and what layer it uses. The removal comes last.
    AfterMoveLeaveHolder(doc, code, troop);
    AfterMoveClearEntry(doc, code, troop);
    removeDestroyedTroop(doc, code, troop, false, -1, &state.outcome);
}

bool AfterMoveTroopValid(KVORDocument& doc, int code, int troop)
{
    return doc.sides().isTroopIndexValid(code, troop) && Troop(doc, code, troop).IsValid();
}

// A character whose first skill entry is skill 22 may act again after
// wiping out the troop it attacked.
bool AttackerKeepsTurnSkill(KVORDocument& doc, const TroopRecord& t)
{
    const int c = t.GetCharacterIndex();
    if (c < 0 || c >= int(ov::model::kCharacterCapacity))
        return false;
    // Only the skill number is compared. A troop without a character, or with an index beyond the
    // table, does not keep its turn.
    return doc.corps().getCorpsInfo().characters[size_t(c)].SkillNumber() == 22;
}

// Command 107: relations with the old owner, the occupation itself, and
// what a base that changed hands brings: panel notes, statistics, the
// eviction of its garrison (the screens get the evicted weapon numbers), an
// objective taken, a capital turned into a city; the screens show the
// occupation dialog.
void AfterMoveOccupy(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                     int code, int troop)
{
    TroopRecord& t = Troop(doc, code, troop);
    const int b = HexBaseNo(doc, t.col, t.row);
    if (b <= 0 || b > BaseCount(doc))
        return;
    const int side = SideOfCode(code);
    const HexPos at{t.col, t.row};
    // Owner, kind, land and working state are read before the occupation, which overwrites the
    // owner. The later steps need the old values to settle accounts with the previous side.
    const int oldOwner = Base(doc, b - 1).owner1 - 1;
    const int oldKind = LandKind(doc, Base(doc, b - 1).land);
    const bool oldOwnerHuman = oldOwner >= 0 && oldOwner < 8 && IsHumanSide(doc, oldOwner);
    if (oldOwner != side) {
        if (settings.showBuildDialog && oldOwnerHuman && !settings.suppressDialogs)
            link.showHexCommand(107, code, troop, at.col, at.row);
        // The alliance is broken before the occupation is tried, so it ends even if the base's
        // durability holds. A base of nobody gives -1 and skips this.
        if (oldOwner >= 0 && oldOwner < 8 && IsFriendly(doc, side, oldOwner))
            breakAlliance(doc, side);
    }
    const WeaponInfo_t* w = TroopWeapon(doc, code, troop);
    const bool single = w && w->GetMemberCount() == 1;
    // Kept to compare with the experience after the occupation, which raises it inside
    // OccupyBaseWithPower.
    const int expBefore = t.GetExperience();
    // The character's skill (the troop's first skill entry) adds its bonus
    // and its percentage to the occupation power.
    const int power =
        OccupationPower(t.CountMembers(), single, t.GetSkillValueA(doc), t.GetSkillValueAProportional(doc));
    const int oldLand = Base(doc, b - 1).land;
    const bool oldOperational = Base(doc, b - 1).IsOperational();
    const OccupationResult r = OccupyBaseWithPower(doc, code, troop, power);
    if (oldOwner != side)
        noteLevelUp(doc, link, code, troop, at.col, at.row, expBefore, t.GetExperience(),
                    settings.levelEffect);
    if (r.taken) {
        if (IsHumanSide(doc, side))
            doc.events().notifyTacticsPanel64(oldKind == 12 ? 40 : 38);
        else if (oldOwnerHuman)
            doc.events().notifyTacticsPanel64(41);
        // Both sides are passed one-based here, with 0 for nobody: side 2 taking a base from side
        // 0 passes 3 and 1.
        transferBase(doc, side + 1, oldLand, oldOwner >= 0 && oldOwner < 8 ? oldOwner + 1 : 0,
                     oldOperational);
        if (t.HasCharacter())
            doc.events().reportBaseTaken(troop, side, b - 1);
        if (oldOwner < 0 || oldOwner > 7)
            ++SideBasesTakenFromNobody(doc, side);
        state.outcome.changeBits |= CHANGE_BASE_OWNER;
        ov::model::BaseRecord& base = Base(doc, b - 1);
        // One place for each occupant slot. Unused places stay at -1, so the reader can tell them
        // from weapon numbers.
        std::array<int32_t, 6> evicted;
        evicted.fill(-1);
        size_t n = 0;
        for (ov::model::BaseOccupant& o : base.occupants) {
            if (o.side1 == 0)
                continue;
            // `o` refers to the slot itself, so the side code and index are copied out before the
            // slot is emptied.
            const int oc = int(o.side1) - 1;
            const int oi = int(o.index);
            o = ov::model::BaseOccupant{};
            // Stale entries are dropped without further work, and the occupying troop is spared if
            // it was listed in the base itself. Either way the slot stays empty.
            if (!AfterMoveTroopValid(doc, oc, oi) || (oc == code && oi == troop))
                continue;
            // The weapon number is noted before the troop is retired, since the record should not
            // be relied on afterwards.
            evicted[n++] = Troop(doc, oc, oi).weaponNo;
            retireTroop(doc, SideOfCode(oc), oc, oi, true);
        }
        // The request carries a pointer to the local array, so the screen has to be done with it
        // before this call returns.
        if (n > 0)
            SendRequestAndWaitNoLimit(doc, link, IsHumanSide(doc, side) ? REQ_SPOILS : REQ_SPOILS_COMPUTER,
                                      reinterpret_cast<intptr_t>(evicted.data()));
        // Hostile troops kept on the hex's second set go with the garrison.
        for (int layer = 0; layer < 6; ++layer) {
            TroopRef o;
            // Friendly troops in the second set stay. For the others the entry is cleared after
            // the removal, layer by layer.
            if (!doc.getHexTroopAlt(at.col, at.row, layer, o) || IsFriendly(doc, side, SideOfCode(o.side)))
                continue;
            removeDestroyedTroop(doc, o.side, o.index, false, -1, &state.outcome);
            doc.setHexTroopAlt(at.col, at.row, layer, 0, 0);
        }
        if (!base.IsDestroyed())
            refreshBase(doc, b - 1);
        // The record number on the hex is one-based, so 0 becomes -1 and is skipped along with
        // numbers beyond the table of 100.
        const int marker = int(doc.getHexOccupancy(at.col, at.row).mapRecord1) - 1;
        if (marker >= 0 && marker < 100 && doc.map().mapRecords()[marker].bytes[36] != 0)
            state.outcome.changeBits |= CHANGE_KEY_TROOP;
        const int city = doc.tables().getSpecialLands().largeCityLand;
        // Kind 12 is the capital. Its old kind is used because the occupation is already done at
        // this point.
        if (oldKind == 12 && city >= 0) {
            const ov::model::LandRecord& land = Land(doc, city);
            ov::model::HexRecord& hex = doc.map().getHex(at.col, at.row);
            // The land number is held by both the hex and the base, and the two have to change
            // together.
            hex.land = base.land = uint8_t(city);
            doc.map().noteTerrainChanged();
            // The base was just refilled to the capital's maximum, so both values are cut down to
            // what a city allows. With a capital maximum of 40 and a city maximum of 25, the
            // durability ends at 25; a lower value would stay.
            base.count = std::min(base.count, land.landValue1);
            base.landValue3 = std::min(base.landValue3, land.landValue3);
            hex.linkTile = uint16_t(land.landValue8);
            MarkHexDirty(doc, at.col, at.row);
            // The taken capital now earns what a city earns.
            if (!base.IsDestroyed()) {
                // The income for the old land is taken off before the city's is added, using the
                // same oldLand that was passed to transferBase. A destroyed base takes part in
                // neither.
                loseBaseIncome(doc, side + 1, oldLand);
                gainBaseIncome(doc, side + 1, city);
            }
        }
    }
    // The acting human side sees the dialog even if the base held or already belonged to it.
    if (!settings.suppressDialogs && IsHumanSide(doc, side))
        link.showHexCommand(107, code, troop, at.col, at.row);
}

// Commands 117 and 124: the mines of `kind` on (col, row) are cleared; the
// work tires the troop with rule option 37 and teaches it a little.
void AfterMoveRemoveMines(KVORDocument& doc, ScreenLink& link, int code, int troop, HexPos at, int kind)
{
    TroopRecord& t = Troop(doc, code, troop);
    bool removed = false;
    if (IsInsideMap(doc, at.col, at.row)) {
        ov::model::HexRecord& hex = doc.map().getHex(at.col, at.row);
        // Only a mark of the requested kind is cleared. With a different mark, or none, the hex
        // stays as it is, but the troop still pays the fatigue and gains the experience below.
        if (hex.mineMark == kind) {
            hex.ClearMarks();
            doc.map().noteTerrainChanged();
            removed = true;
        }
        MarkHexDirty(doc, at.col, at.row);
    }
    // Fatigue rises by 5 and stops at 100, so 98 becomes 100.
    if (RuleOption(doc, kOption37Fatigue))
        t.condition = uint16_t(std::min(100, t.condition + 5));
    if (removed && IsHumanSide(doc, SideOfCode(code)))
        SendRequestAndWait(doc, link, REQ_WARNING, kind == 1 ? 11 : 12);
    t.AddExperience(doc, 10);
    if (t.IsInBase()) {
        const int b = HexBaseNo(doc, t.col, t.row);
        if (b > 0 && b <= BaseCount(doc))
            Base(doc, b - 1).RemoveOccupant(code, troop);
        t.LeaveBase(b);
    }
    TroopRef on;
    // The troop is entered only if no troop is recorded in its layer on this hex, so nobody's
    // entry is overwritten.
    if (!HexTroop(doc, t.col, t.row, AfterMoveLayer(doc, code, troop), on))
        AfterMoveEnter(doc, code, troop);
}

// Command 102 after a move. A base source (side code above 7) sells the new
// set when the funds cover its ammunition; the troop then goes into the base
// with rule option 17. A troop source (side code in the low, index in the
// high 16 bits) hands the set over and takes the troop aboard when it can.
void AfterMoveChangeArmament(KVORDocument& doc, int code, int troop, int set, int source)
{
    TroopRecord& t = Troop(doc, code, troop);
    const int side = SideOfCode(code);
    // The low word decides the kind of source. 0x00070002 is troop 7 of side code 2, while a low
    // word of 8 or more means a base and the high word is not read.
    const int srcCode = int(uint32_t(source) & 0xFFFF);
    if (srcCode > 7) {
        const int cost = getAmmoCostOf(doc, code, troop, set);
        // Without enough funds the old set stays and nothing is paid, but the troop still goes
        // into the base or onto the hex.
        if (doc.sides().getSide(side).funds >= cost) {
            doc.paySideFunds(side, cost);
            t.SelectArmamentSet(doc, set);
        }
        if (RuleOption(doc, kOption17Stowing))
            AfterMoveStow(doc, code, troop);
        else
            AfterMoveEnter(doc, code, troop);
        return;
    }
    const int srcIndex = int(uint32_t(source) >> 16);
    t.SelectArmamentSet(doc, set);
    t.SetActed(doc);
    // The supplier must still be valid after the walk, must not be the troop itself, and must
    // stand on the same hex before boarding is tried.
    if (AfterMoveTroopValid(doc, srcCode, srcIndex) && !(srcCode == code && srcIndex == troop)) {
        TroopRecord& src = Troop(doc, srcCode, srcIndex);
        if (src.col == t.col && src.row == t.row &&
            src.CanLoadTroop(doc, code, troop, srcCode, srcIndex, t.col, t.row, false))
            AfterMoveBoard(doc, code, troop, srcCode, srcIndex);
    }
    // Covers the cases where the troop did not go aboard; a troop that is not standing on the map
    // is left alone.
    AfterMoveEnter(doc, code, troop);
}

// The troop and its cargo stand where the walk ended; the troop leaves the
// base or carrier it started in, unless it stayed on its start hex next to
// another troop of its layer there. It leaves even then to stow from a
// carrier or to board another carrier on its own hex. A troop that did not
// move looks around again.
void AfterMoveLeaveStart(KVORDocument& doc, int code, int troop, const WalkResult& walk, int col, int row,
                         int command, int param2)
{
    // A negative start column means that there was no walk to settle.
    if (walk.start.col < 0)
        return;
    TroopRecord& t = Troop(doc, code, troop);
    // Cargo is moved before the test below, because a carrier that stands on the map returns there
    // and its cargo must still follow it.
    if (t.HasFlagBit2())
        t.MoveCargoWithCarrier(doc, code);
    if (t.IsStandingOnMap())
        return;
    const bool moved = !(walk.start == HexPos{t.col, t.row});
    TroopRef on;
    const int layer = AfterMoveLayer(doc, code, troop);
    const bool otherThere = HexTroop(doc, t.col, t.row, layer, on) && !(on.side == code && on.index == troop);
    // The troop stays in its holder only if it has members, did not move, and its layer on the hex
    // is taken by someone else. Leaving would then put two troops into one entry.
    bool leave = !(t.CountMembers() > 0 && !moved && otherThere);
    const bool ownHex = col == t.col && row == t.row;
    // Both exceptions end in a new holder and need no free place on the hex: a carried troop going
    // into the base, and one boarding a carrier other than its present one.
    if (ownHex && command == 108 && t.IsCarried())
        leave = true;
    if (ownHex && command == 115 && (t.IsInBase() || (t.IsCarried() && t.carrierIndex != param2)))
        leave = true;
    if (!leave)
        return;
    const bool fromBase = t.IsInBase();
    // The start hex is passed because the base to leave is there, not where the troop stands now.
    AfterMoveLeaveHolder(doc, code, troop, walk.start);
    // A troop that stepped out without moving has had no look around from the walk. The two
    // exceptions, base to base and carrier to carrier, go straight into a holder again and skip
    // it.
    if (!moved && !(command == 108 && fromBase) && !(command == 115 && !fromBase))
        scoutAround(doc, t.col, t.row, code, troop);
}

// The fight confirmation of an attack after a move where a human side
// takes part, asked only once the person has handed the rest of the phase
// to the computer (the end request): an attack the person ordered was
// confirmed in the forecast already. False when a human attacker declines it.
bool AfterMoveConfirmAttack(KVORDocument& doc, ActionState& state, ScreenLink& link,
                            const ActionSettings& settings, BattleForecastRecord& action)
{
    const bool humanAttacker = IsHumanSide(doc, action.half[0].side);
    const bool humanDefender = action.HasTroop(1) && IsHumanSide(doc, action.half[1].side);
    if (!settings.confirmAfterMove || !(humanAttacker || humanDefender) ||
        doc.turn().handOver().endRequest.load() == 0)
        return true;
    // The second value tells which half of the record the person asked plays: 0 as attacker, 1 as
    // defender. With humans on both sides the attacker is asked.
    AttackConfirmRequest request{&action, humanAttacker ? 0 : 1, 2};
    // The mark is up only while the answer is awaited and is taken down before the answer is
    // looked at.
    state.confirming = true;
    const int answer =
        SendRequestAndWaitNoLimit(doc, link, REQ_FORECAST, reinterpret_cast<intptr_t>(&request));
    state.confirming = false;
    // Answer 1 keeps the asked side's slot as the confirmed one. Answer -1 stops the attack only
    // for a human attacker; a human defender cannot call it off, and other answers let it go on.
    if (answer == 1) {
        state.confirmedSlot = action.half[humanAttacker ? 0 : 1].slot;
        return true;
    }
    if (answer == -1 && humanAttacker) {
        state.confirmedSlot = -1;
        return false;
    }
    return true;
}

// Command 104: the troop throws itself at the troop param1 (troop key) with
// the slot param2; the target does not fire back.
void AfterMoveSelfDestruct(KVORDocument& doc, ActionState& state, ScreenLink& link,
                           const ActionSettings& settings, int code, int troop, const WalkResult& walk,
                           int param1, int param2)
{
    // The key holds the side code in the low word and the index in the high word: 0x00040001 is
    // troop 4 of side code 1. The signed cast turns a low word of 0xFFFF into -1.
    const int targetCode = int(int16_t(uint32_t(param1) & 0xFFFF));
    const int targetTroop = int(uint32_t(param1) >> 16);
    if (!AfterMoveTroopValid(doc, targetCode, targetTroop))
        return;
    const TroopRecord& t = Troop(doc, code, troop);
    // A fresh record is filled here, so the attack prepared by the caller is left alone. Both
    // slots are set before Calculate, which works on the finished pairing.
    BattleForecastRecord r;
    SetAttacker(doc, r, code, troop, t.col, t.row, walk.fuelUsed > 0);
    SetDefender(doc, r, targetCode, targetTroop);
    r.half[0].slot = int16_t(param2);
    r.half[1].slot = kNoSlot;
    Calculate(doc, r);
    if (r.HasTroop(1))
        r.half[1].revealed = 1;
    r.selfDestruct = 1;
    // The panel note is for a human side hit by a computer side, and is sent before the attack
    // changes the troops.
    if (!IsHumanSide(doc, SideOfCode(code)) && IsHumanSide(doc, SideOfCode(targetCode)))
        doc.events().notifyTacticsPanel64(49);
    executeAction(doc, r, state, link, settings);
}

// These commands need the troop to stand on the map. 102, 108, 111, 115, 118 and 123 are missing
// because executeAfterMove handles them earlier and lets them run from a base or carrier. 100 and
// 116 have no case of their own there: they place the troop on its hex and count as run.
bool AfterMoveCommandNeedsMap(int command)
{
    switch (command) {
    case 100:
    case 101:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 109:
    case 110:
    case 112:
    case 113:
    case 114:
    case 116:
    case 117:
    case 121:
    case 122:
    case 124:
        return true;
    default:
        return false;
    }
}

bool AfterMoveAircraftCrashes(KVORDocument& doc, int code, int troop)
{
    const TroopRecord& t = Troop(doc, code, troop);
    const WeaponInfo_t* w = TroopWeapon(doc, code, troop);
    // Only weapons of kind group 0 with members left and no fuel at all can crash. A base, a
    // carrier or a hex that refuels this weapon saves them.
    if (!w || w->GetKindGroup() != 0 || t.CountMembers() == 0 || t.fuel != 0 || t.IsCarried() ||
        t.IsInBase() || !IsInsideMap(doc, t.col, t.row))
        return false;
    return !HexRefuelsWeapon(doc, t.col, t.row, *w);
}

} // namespace

bool checkTroopArrival(KVORDocument& doc, ActionState& state, ScreenLink& link, int code, int troop,
                       std::array<int, 8>* arrivals)
{
    if (code < 0 || code > 7 || troop < 0 || troop >= TroopCount(doc, code))
        return false;
    TroopRecord& t = Troop(doc, code, troop);
    const HexPos goal = TroopGoalHex(t);
    // The troop must have a goal, stand exactly on it and have members left. This is tested on its
    // own position, so cargo counts only if it was moved along with its carrier.
    if (goal.col < 0 || t.col != goal.col || t.row != goal.row || t.CountMembers() == 0)
        return false;
    const int side = SideOfCode(code);
    if (arrivalGoalReachable(doc, side) && IsHumanSide(doc, side))
        SendRequestAndWait(doc, link, REQ_WARNING, 8);
    // The members are added to the side's count while the record still has them; the troop is
    // erased a few steps later.
    SetPhaseSideCount(doc, 2, side, PhaseSideCount(doc, 2, side) + t.CountMembers());
    state.outcome.changeBits |= CHANGE_ESCORT_ARRIVED;
    if (t.HasFlagBit2())
        state.outcome.changeBits |= CHANGE_TROOP_LOST;
    if (arrivals)
        ++(*arrivals)[size_t(side)];
    // The map entry and the holder are released before the record is retired and erased, as both
    // steps read its position and flags. After a true result callers must not use the troop any
    // further.
    AfterMoveClearEntry(doc, code, troop);
    AfterMoveLeaveHolder(doc, code, troop);
    retireTroop(doc, side, code, troop, false);
    eraseTroop(doc, code, troop);
    return true;
}

int unloadArrivedCargo(KVORDocument& doc, ActionState& state, ScreenLink& link, int code, int troop,
                       std::array<int, 8>* arrivals)
{
    int count = 0;
    for (int e = 0; e < 8; ++e) {
        // The carrier is fetched again for each entry, because the calls below can retire and
        // erase troops in between.
        TroopRecord& carrier = Troop(doc, code, troop);
        int s = code;
        const int idx = carrier.GetCargoEntry(e, s) - 1;
        if (idx < 0 || s != code || idx >= TroopCount(doc, code) || idx == troop)
            continue;
        // Deeper cargo is unloaded first. If the middle carrier arrived and was erased before, its
        // own cargo could no longer be reached through it.
        if (Troop(doc, code, idx).HasFlagBit2())
            count += unloadArrivedCargo(doc, state, link, code, idx, arrivals);
        if (checkTroopArrival(doc, state, link, code, idx, arrivals))
            ++count;
    }
    // The entries are read again after the arrivals, and the carrying flag falls only if none is
    // left. Cargo with another goal therefore stays aboard.
    TroopRecord& carrier = Troop(doc, code, troop);
    bool any = false;
    for (int e = 0; e < 8; ++e) {
        int s = code;
        any |= carrier.GetCargoEntry(e, s) > 0;
    }
    if (!any)
        carrier.flags &= uint16_t(~ov::model::TROOP_CARRIES);
    return count;
}

bool resupplyActingTroop(KVORDocument& doc, int code, int troop)
{
    if (!AfterMoveTroopValid(doc, code, troop))
        return false;
    TroopRecord& t = Troop(doc, code, troop);
    if (!t.IsActive() || t.HasActed())
        return false;
    // True means that supply was asked for, not that it was received: the result of the request is
    // not looked at. A troop that is inactive or has already acted is refused.
    t.RequestSupply(doc, code, troop);
    return true;
}

bool resupplyActingTroopFrom(KVORDocument& doc, int code, int troop, uint32_t hex)
{
    if (!AfterMoveTroopValid(doc, code, troop))
        return false;
    TroopRecord& t = Troop(doc, code, troop);
    if (!t.IsActive() || t.HasActed())
        return false;
    // The hex is packed as for other commands, column low and row high. Troops of the same side
    // code on it are tried in index order until one supplies; carried, based and empty ones are
    // passed over. False means that nobody did.
    const int col = int(hex & 0xFFFF), row = int(hex >> 16);
    const int count = TroopCount(doc, code);
    for (int i = 0; i < count; ++i) {
        if (i == troop)
            continue;
        const TroopRecord& s = Troop(doc, code, i);
        if (s.IsActive() && s.CountMembers() > 0 && !s.IsCarried() && !s.IsInBase() && s.col == col &&
            s.row == row && t.RequestSupplyFrom(doc, code, troop, i))
            return true;
    }
    return false;
}

// The move note (character notification kind 2) of the troop and of every
// troop it carries, their cargo included (a cargo tree is at most a few
// levels deep; the bound only guards a corrupt loop).
static void NoteMove(KVORDocument& doc, int code, int troop, int depth = 0)
{
    // The range test also ends the recursion on a bad cargo entry, and cargo of another side code
    // is not followed.
    if (code < 0 || code > 7 || troop < 0 || troop >= TroopCount(doc, code) || depth > 36)
        return;
    doc.events().reportTroopMoved(code, troop);
    const TroopRecord& t = Troop(doc, code, troop);
    if (!(t.flags & 0x0004))
        return;
    for (int e = 0; e < 8; ++e) {
        int cargoCode = code;
        const int n = t.GetCargoEntry(e, cargoCode);
        if (n > 0 && cargoCode == code)
            NoteMove(doc, code, n - 1, depth + 1);
    }
}

// Settles the troop's place first, then runs the command if the walk reached its target, and last
// deals with what the command left: spent turn, crash, arrival or removal. Several branches remove
// the troop and return at once, because its record must not be used afterwards.
AfterMoveResult executeAfterMove(const RouteWalkWorld& world, const AfterMoveCommand& order,
                                 const WalkResult& walk, std::array<int, 8>* arrivals)
{
    KVORDocument& doc = world.doc;
    ActionState& state = world.state;
    ScreenLink& link = world.link;
    const ActionSettings& settings = world.settings;
    BattleForecastRecord& action = world.action;
    const int code = order.code, troop = order.troop, col = order.target.col, row = order.target.row;
    const int command = order.command, param1 = order.param1, param2 = order.param2;
    AfterMoveResult res;
    if (code < 0 || code > 7 || troop < 0 || troop >= TroopCount(doc, code)) {
        OV_LOG_WARN("rules", "no acting troop %d of side code %d after the move", troop, code);
        return res;
    }
    const int side = SideOfCode(code);
    bool defenderWasTroop = false;
    NoteMove(doc, code, troop);
    // The start base or carrier is left before the command runs. The commands that need the map
    // would otherwise be skipped, as they ask for a troop outside any holder.
    AfterMoveLeaveStart(doc, code, troop, walk, col, row, command, param2);
    {
        TroopRecord& t = Troop(doc, code, troop);
        const bool onTarget = t.col == col && t.row == row;
        // An ambush, a loss on the way or a walk that stopped short cancels the command. The troop
        // is then only placed on its hex further down, and its turn is still spent.
        if (t.CountMembers() > 0 && !walk.ambushed && !walk.destroyedDuringMove && onTarget) {
            if (command == 102) {
                AfterMoveChangeArmament(doc, code, troop, param1, param2);
                res.ran = true;
            } else if (command == 108) {
                AfterMoveStow(doc, code, troop);
                res.ran = true;
            } else if (command == 115) {
                // The signed cast turns a low word of 0xFFFF into -1, which matches no acting side
                // code, so boarding is refused.
                AfterMoveBoard(doc, code, troop, int16_t(param1 & 0xFFFF), param2);
                res.ran = true;
            } else if (command == 111) {
                res.ran = transformActingTroop(doc, code, troop);
            } else if (command == 123) {
                res.ran = param1 == 1 ? resupplyActingTroopFrom(doc, code, troop, uint32_t(param2))
                                      : resupplyActingTroop(doc, code, troop);
            } else if (command == 118) {
                // The only command that returns from here: the troop is gone, so the crash and
                // arrival checks below have nothing to work on.
                AfterMoveDisband(doc, state, code, troop);
                res.ran = true;
                res.removed = true;
                return res;
            } else if (AfterMoveCommandNeedsMap(command) && !t.IsInBase() && !t.IsCarried()) {
                // Set before the command is tried, so it stays true if an attack is declined or a
                // building refused. The troop is entered on the map right away because the
                // commands below work from its hex.
                res.ran = true;
                AfterMoveEnter(doc, code, troop);
                switch (command) {
                case 101: {
                    // The record was prepared before the walk, so the attacker's half is brought
                    // up to date first. A target troop that is no longer valid drops the attack; a
                    // record without a target troop goes ahead.
                    RefreshStrengths(doc, action, 0);
                    const bool valid =
                        !action.HasTroop(1) ||
                        AfterMoveTroopValid(doc, action.half[1].sideCode, action.half[1].troop);
                    if (valid && AfterMoveConfirmAttack(doc, state, link, settings, action)) {
                        defenderWasTroop = action.HasTroop(1);
                        const ActionResult a = executeAction(doc, action, state, link, settings);
                        // A refusal inside executeAction does not count as a fight, so it cannot
                        // earn the kept turn below.
                        res.fought = !a.refused;
                    }
                    break;
                }
                case 103:
                case 105:
                case 106:
                case 110:
                case 114: {
                    SpecialActionEnv env{state, link, settings, command};
                    ExecuteSpecialAction(doc, env, command, code, troop, param1, param2);
                    break;
                }
                case 104:
                    AfterMoveSelfDestruct(doc, state, link, settings, code, troop, walk, param1, param2);
                    break;
                case 112:
                    buildPillbox(doc, link, settings, code, troop);
                    break;
                case 113:
                    buildRoadBetween(doc, UnpackCommandHex(param1), UnpackCommandHex(param2));
                    break;
                case 121: {
                    const HexPos target = UnpackCommandHex(param1);
                    launchMissile(doc, state, link, settings, side, troop, target.col, target.row,
                                  int(uint32_t(param2) & 0xFFFF), int(uint32_t(param2) >> 16));
                    break;
                }
                case 107:
                    AfterMoveOccupy(doc, state, link, settings, code, troop);
                    break;
                case 109: {
                    const HexPos h = UnpackCommandHex(param2);
                    TroopRef p;
                    // The partner must be on the given hex now, in the same layer and of the same
                    // side code, and must not be the troop itself. Otherwise no merge happens.
                    if (IsInsideMap(doc, h.col, h.row) &&
                        HexTroop(doc, h.col, h.row, AfterMoveLayer(doc, code, troop), p) && p.side == code &&
                        !(p.index == troop))
                        mergeTroops(doc, code, troop, p.side, p.index, param1, false, walk.cost);
                    break;
                }
                case 117:
                case 124:
                    AfterMoveRemoveMines(doc, link, code, troop, UnpackCommandHex(param1),
                                         command == 117 ? 1 : 2);
                    break;
                case 122:
                    BuildAirfield(doc, code, troop);
                    break;
                default:
                    break;
                }
            }
        }
    }
    if (!AfterMoveTroopValid(doc, code, troop)) {
        // Emptied by its own command (a self-destruct attack, return fire):
        // it leaves its hex too.
        AfterMoveClearEntry(doc, code, troop);
        removeDestroyedTroop(doc, code, troop, false, -1, &state.outcome);
        res.removed = true;
        return res;
    }
    // Fetched again, since the command may have changed the troop lists after the earlier
    // reference was taken.
    TroopRecord& t = Troop(doc, code, troop);
    if (!res.ran)
        AfterMoveEnter(doc, code, troop);

    if (t.CountMembers() > 0) {
        // A wiped-out defender keeps its record (without members) until the
        // command ends: only the index has to be in range.
        if (res.fought && defenderWasTroop &&
            doc.sides().isTroopIndexValid(action.half[1].sideCode, action.half[1].troop)) {
            const TroopRecord& d = Troop(doc, action.half[1].sideCode, action.half[1].troop);
            bool wiped = true;
            // All four member counts must be zero. Counts of 0, 0, 1, 0 still mean a living
            // defender, and the attacker's turn ends.
            for (int m = 0; m < 4; ++m)
                wiped &= d.members[size_t(m)] == 0;
            res.keepsTurn = wiped && AttackerKeepsTurnSkill(doc, t);
        }
        // The turn is spent whether or not the command ran; only the wipe-out skill spares it.
        if (!res.keepsTurn)
            t.SetActed(doc);
        // Road work that raised the level: the level display runs for the
        // troop, asked as a change from nothing to beyond the top level.
        if (walk.roadLevelUp)
            noteLevelUp(doc, link, code, troop, t.col, t.row, 0, 121500, settings.levelEffect);
    }
    // Checked after the command, so a troop that just went into a base or aboard a carrier is
    // spared. A crash removes the troop before it could count as arrived.
    if (AfterMoveAircraftCrashes(doc, code, troop)) {
        if (IsHumanSide(doc, side))
            SendRequestAndWait(doc, link, REQ_WARNING, 0);
        AfterMoveClearEntry(doc, code, troop);
        removeDestroyedTroop(doc, code, troop, false, -1, &state.outcome);
        res.crashed = res.removed = true;
        return res;
    }
    if (t.CountMembers() > 0) {
        // Cargo is unloaded before the carrier's own arrival is tested, because arriving erases
        // the carrier and with it the list of what it holds. Each arrived troop counts once, so a
        // carrier with two arrived loads gives 3.
        if (t.HasFlagBit2())
            res.arrived += unloadArrivedCargo(doc, state, link, code, troop, arrivals);
        if (checkTroopArrival(doc, state, link, code, troop, arrivals)) {
            ++res.arrived;
            res.removed = true;
        }
    } else {
        AfterMoveClearEntry(doc, code, troop);
        removeDestroyedTroop(doc, code, troop, false, -1, &state.outcome);
        res.removed = true;
    }
    return res;
}

} // namespace ov::rules
