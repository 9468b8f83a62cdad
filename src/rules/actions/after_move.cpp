// Taking bases and building airfields at the end of a move.
#include "rules/actions/after_move.h"

#include "model/base_table.h"
#include "model/game_document.h"
#include "host/base/log.h"

#include <algorithm>
#include <cstdio>

namespace ov::rules {

// Integer division drops the fraction of the percentage part. Ten members with bonus 2 and 25
// percent give 12 + 300 / 100 = 15. A single-member unit with the same values gives 6 + 150 / 100
// = 7.
int OccupationPower(int members, bool singleMemberUnit, int bonus, int percent)
{
    int power = (singleMemberUnit ? 4 : members) + bonus;
    return power + power * percent / 100;
}

OccupationResult OccupyBaseWithPower(KVORDocument& doc, int code, int troop, int power)
{
    OccupationResult res;
    TroopRecord& t = Troop(doc, code, troop);
    const int b = HexBaseNo(doc, t.col, t.row);
    if (b <= 0 || b > BaseCount(doc))
        return res;
    ov::model::BaseRecord& base = Base(doc, b - 1);
    const int side = SideOfCode(code);
    // The occupation durability is the base's third value, against the
    // land's third value as its maximum.
    const int maxDurability = Land(doc, base.land).landValue3;
    if (base.owner1 == side + 1) {
        // Mending adds the plain member count and stops at the land's maximum: 15 of 20 with 10
        // members ends at 20. The troop gains no experience here and no treaty is touched.
        if (RuleOption(doc, kOption20OccupationDurability) && base.landValue3 < maxDurability)
            base.landValue3 = uint8_t(std::min(maxDurability, base.landValue3 + t.CountMembers()));
        res.durabilityLeft = base.landValue3;
        return res;
    }
    const int oldOwner = base.owner1 - 1;
    // Power equal to the durability is enough to take the base. Only smaller power is subtracted,
    // so the byte cannot wrap below zero: 15 against 40 leaves 25.
    if (RuleOption(doc, kOption20OccupationDurability) && power < base.landValue3) {
        base.landValue3 = uint8_t(base.landValue3 - power);
    } else {
        base.landValue3 = 0;
        res.taken = true;
    }
    // Relations: a treaty with the old owner (or, for a base of nobody, with
    // the hex's owner) does not survive the attempt.
    int partner = oldOwner;
    // An owner byte of 0 means nobody and gives -1 here, so the hex's owner is looked up instead.
    if (oldOwner < 0 || oldOwner > 7)
        partner = doc.map().getHex(t.col, t.row).owner1 - 1;
    // The treaty bit is kept on both sides, so both are cleared together. Otherwise one side would
    // still count the other as a partner.
    if (partner >= 0 && partner < 8 && partner != side && doc.sides().getSide(side).HasTreatyWith(partner)) {
        doc.sides().getSide(side).SetTreatyBit(partner, false);
        doc.sides().getSide(partner).SetTreatyBit(side, false);
    }
    // Experience comes for the attempt itself, even when the durability holds.
    t.AddActionExperience(doc);
    if (res.taken) {
        base.owner1 = uint8_t(side + 1);
        // The new owner starts with full durability, not with the 0 left by the fight.
        base.landValue3 = uint8_t(maxDurability);
        SetMapChangedFlag(doc, 1);
    }
    res.durabilityLeft = base.landValue3;
    return res;
}

bool BuildAirfield(KVORDocument& doc, int code, int troop)
{
    TroopRecord& t = Troop(doc, code, troop);
    if (!IsInsideMap(doc, t.col, t.row))
        return false;
    const int count = BaseCount(doc);
    // The checks that refuse the work stand before the first write, so a refusal leaves the hex,
    // the bases and the troop as they were.
    if (count >= ov::model::kBaseCapacity) {
        OV_LOG_WARN("rules", "no room for another base; the airfield at %d,%d is not built", t.col,
                     t.row);
        return false;
    }
    if (!(Land(doc, HexLandId(doc, t.col, t.row)).flags & 0x0400))
        return false;
    const int landNo = doc.tables().getSpecialLands().airportLand;
    const ov::model::LandRecord& land = Land(doc, landNo);
    const int side = SideOfCode(code);
    ov::model::HexRecord& hex = doc.map().getHex(t.col, t.row);
    hex.land = uint8_t(landNo);
    hex.owner1 = uint8_t(side + 1);
    doc.map().noteTerrainChanged();
    t.AddActionExperience(doc);
    ov::model::BaseRecord b;
    b.land = uint8_t(landNo);
    b.owner1 = uint8_t(side + 1);
    b.col = t.col;
    b.row = t.row;
    b.count = land.landValue1;
    b.landValue1 = land.landValue1;
    b.landValue3 = land.landValue3;
    b.stateFlags = 1;
    // The new record takes table index `count`, the first one past the old end. The hex stores
    // count + 1, because base numbers are one higher than their index: with 12 bases the record
    // goes to index 12 and the hex gets 13.
    doc.bases().setBaseCount(count + 1);
    Base(doc, count) = b;
    doc.getHexOccupancy(t.col, t.row).base1 = uint16_t(count + 1);
    t.UseEngineeringSupplies(doc, 5);
    MarkHexDirty(doc, t.col, t.row);
    return true;
}

} // namespace ov::rules
