/*
 * Creates troops, either bought for a side or taken from the corps hangar, and answers whether a
 * hangar unit may enter terrain and which character a troop gets. Both placing functions finish
 * their checks before the first write, so a refusal leaves the document unchanged. They then fill
 * a local record, copy it into the side's slot, have its weapon state built there and link side
 * and index to the base or hex.
 */
#include "model/troop_create.h"

#include "model/base_record.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/skilled_weapon.h"
#include "model/troop_record.h"

namespace ov::model {

int CreateTroop(KVORDocument& doc, int col, int row, int side, int weapon, int members, bool inBase)
{
    if (side < 0 || side > 7 || !doc.map().isInsideMap(col, row))
        return -1;
    if (doc.sides().countValidTroops(side) >= doc.sides().getTroopCapacity(side))
        return -1;
    SideRecord& s = doc.sides().getSide(side);
    if (doc.turn().getRuleOption(kOption6ProductionLimit) && s.productionCount >= s.productionLimit)
        return -1;
    if (!doc.tables().isWeaponKnown(weapon))
        return -1;
    const WeaponInfo_t& w = doc.tables().getWeaponInfo(weapon);
    const int cost = w.CalcCost(doc, s.costPercent, members, w.members);
    if (s.funds < cost)
        return -1;
    const LandRecord& land = doc.tables().getLandInfo(doc.getHexLandId(col, row));
    // A movement cost of 0 bars the weapon from the terrain. The range test comes first because
    // moveType indexes moveCost.
    if (!inBase && (w.moveType >= kMoveTypeCount || land.moveCost[w.moveType] == 0))
        return -1;
    BaseOccupant* slot = nullptr;
    if (inBase) {
        // Base numbers on hexes start at 1 while getBase counts from 0: number 5 is base 4, and 0
        // means no base.
        const int base = doc.map().getHexBaseNo(col, row);
        if (base <= 0)
            return -1;
        for (BaseOccupant& o : doc.bases().getBase(base - 1).occupants)
            if (o.side1 == 0) {
                slot = &o;
                break;
            }
        if (!slot)
            return -1;
    }
    // Looked up before anything is written, so a side out of slots or numbers is refused without
    // paying.
    const int index = doc.sides().findReusableTroopSlot(side);
    const int number = doc.sides().findFreeTroopNumber(side);
    if (index < 0 || number < 0)
        return -1;

    TroopRecord t;
    t.weaponNo = uint16_t(weapon);
    t.col = uint8_t(col);
    t.row = uint8_t(row);
    const int set = w.defaultSet < kArmamentSets ? w.defaultSet : 0;
    t.armamentSet = uint8_t(set);
    for (int i = 0; i < kWeaponSlots; ++i)
        t.ammo[size_t(i)] = w.sets[set].ammo[i];
    t.fuel = w.sets[set].fuel;
    // One strength per member, ten at most: with 4 members, entries 0-3 are filled and the rest
    // stay 0, meaning no member.
    for (int i = 0; i < 10 && i < members; ++i)
        t.members[size_t(i)] = w.strengthPerMember;
    t.memberSlots = w.members;
    t.unitDefNo1 = uint16_t(number);
    t.side = uint8_t(side);
    t.condition = 100;
    t.MarkPresent();
    if (inBase)
        t.flags |= TROOP_IN_BASE;
    doc.sides().getTroop(side, index) = t;
    doc.buildTroopWeaponState(side, index, true);
    // Occupants store side + 1 because 0 marks a free slot, so side 0 is written as 1; the index
    // is stored unchanged.
    if (slot)
        *slot = {uint16_t(side + 1), uint16_t(index)};
    else
        doc.setHexTroop(col, row, w.layer, side + 1, index); // hex codes are side + 1
    doc.paySideFunds(side, cost);
    ++s.productionCount;
    return index;
}

int PlaceCorpsUnit(KVORDocument& doc, uint32_t key, int col, int row)
{
    MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    int unit = -1;
    for (int i = 0; i < kCorpsUnitCapacity && unit < 0; ++i)
        if (corps.units[size_t(i)].inUse && corps.units[size_t(i)].key == key)
            unit = i;
    if (unit < 0 || !doc.tables().isWeaponKnown(corps.units[size_t(unit)].weaponNo))
        return -1;
    const int side = doc.turn().phase().GetCurrentSide();
    if (side < 0 || side > 7 || doc.sides().countValidTroops(side) >= doc.sides().getTroopCapacity(side))
        return -2;
    const int index = doc.sides().findReusableTroopSlot(side);
    const int number = doc.sides().findFreeTroopNumber(side);
    if (index < 0 || number < 0)
        return -2;
    const CorpsUnitRecord& u = corps.units[size_t(unit)];
    TroopRecord t;
    u.MakeTroop(t, u.HasMember() ? corps.GetCharacter(u.GetCharacterIndex()) : nullptr);
    // Set after MakeTroop, so position, number and side hold whatever the unit's record supplied.
    t.col = uint8_t(col);
    t.row = uint8_t(row);
    t.unitDefNo1 = uint16_t(number);
    t.side = uint8_t(side);
    t.MarkPresent();
    t.flags |= TROOP_IN_BASE;
    doc.sides().getTroop(side, index) = t;
    doc.buildTroopWeaponState(side, index, true);
    const int base = doc.map().isInsideMap(col, row) ? doc.map().getHexBaseNo(col, row) : 0;
    if (base > 0)
        doc.bases().getBase(base - 1).AddOccupant(doc.tables().getLandInfo(doc.getHexLandId(col, row)), side, index);
    // Must follow MakeTroop, because u refers to this same hangar entry.
    corps.ClearHangarUnit(unit);
    return index;
}

bool CanCorpsUnitEnterLand(KVORDocument& doc, int unit, int col, int row, int moveClassMask)
{
    (void)col, (void)row;
    const CorpsUnitRecord* u = doc.corps().getHangarUnit(unit);
    if (!u || !u->inUse || !u->HasMember())
        return false;
    if (doc.sides().getSideFreeTroopCapacity(doc.turn().phase().GetCurrentSide()) <= 0)
        return false;
    WeaponInfoAddSkill_t w;
    doc.buildHangarUnitWeapon(unit, w);
    const int moveClass = w.GetMoveClass();
    // The range test guards the shift, which is undefined for a negative count. Class 3 passes
    // when the mask has bit 0x8.
    return moveClass >= 0 && moveClass < 16 && (moveClassMask & (1 << moveClass));
}

int ChooseCharacter(KVORDocument& doc, int weapon, int side)
{
    if (side < 0 || side > 7)
        return -1;
    const SideWeaponTable& uses = doc.sides().getSideWeaponTable(side);
    int best = -1;
    // Starting at the limit with a strict comparison keeps the earlier of two equal costs and
    // rejects any cost from 0x8FFF up: 300, 200, 200 picks the second character.
    int bestOrder = kCharacterOrderLimit;
    auto consider = [&](int c) {
        const CharacterRecord* r = doc.corps().getCharacter(c);
        if (!r || (!r->HasIdFrom500() && (r->IsAboard() || r->IsDead())))
            return;
        if (int(r->hiringCost) < bestOrder) {
            best = c;
            bestOrder = r->hiringCost;
        }
    };
    for (int c = 0; c < kUsedCharacters; ++c)
        if (uses.IsCharacterUsed(c))
            consider(c);
    const WeaponInfo_t* w =
        doc.tables().isWeaponKnown(weapon) ? &doc.tables().getWeaponInfo(weapon) : nullptr;
    // Considered last, so it wins only with a strictly lower cost than the best of the side's set;
    // w is null for an unknown weapon.
    consider(DocumentTables::getFixedValue501(w));
    return best;
}

} // namespace ov::model
