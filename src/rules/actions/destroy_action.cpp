// The destroy action: demolition next to the troop and bombing in range,
// of pillboxes, makeshift bridges, roads and bases.
#include "model/base_table.h"
#include "rules/actions/after_move_exec.h"
#include "rules/search/bomb_checks.h"
#include "rules/map/situation_history.h"
#include "rules/actions/facility_action_helpers.h"
#include "rules/map/troop_queries.h"
#include "rules/turn/victory.h"

#include <algorithm>

namespace ov::rules {

using namespace ov::model;
using namespace special;

// --- Destroy ---

bool KVORTroopDestroyAction::isBombTarget(int col, int row)
{
    return IsBombTarget(doc_, side_, col, row);
}

// Collects the hexes the troop can demolish from (col, row) without bombing at range. Two separate
// rules feed the list: the surrounding hexes under rule option 21, and a pillbox on the hex
// itself, which does not need that option. A troop without a weapon adds nothing.
void KVORTroopDestroyAction::listDemolitionTargets(std::vector<HexPos>& list, int col, int row)
{
    const WeaponInfo_t* w = weapon();
    if (!w)
        return;
    // Either of the two flag bits, 0x1000 or 0x0100, is enough here, while the pillbox rule below
    // asks for 0x1000.
    if (RuleOption(doc_, kOption21Bombing) && (w->flags & 0x1100)) {
        for (int d = 0; d <= 6; ++d) {
            const HexPos p = SpecialAround(doc_, col, row, d);
            if (p.col < 0 || !isBombTarget(p.col, p.row))
                continue;
            // Step 6 is the troop's own hex, which some kinds of hex rule out as a target; steps
            // 0-5 are its neighbours.
            if (d == 6 && SpecialSelfExcludedKind(SpecialHexKind(doc_, col, row)))
                continue;
            list.push_back(p);
        }
    }
    if ((w->flags & 0x1000) && IsInsideMap(doc_, col, row) &&
        SpecialHexKind(doc_, col, row) == kSpecialPillboxKind)
        list.push_back({col, row});
}

// Goes from the cheap tests to the costly one. Another troop on the hex forbids the action, a
// single demolition target is enough to allow it, and the search over the bombing range runs only
// when option 21, the weapon value and a usable slot all permit bombing.
bool KVORTroopDestroyAction::check(int col, int row, bool moved)
{
    if (otherTroopOnHex(col, row))
        return false;
    std::vector<HexPos> list;
    listDemolitionTargets(list, col, row);
    if (!list.empty())
        return true;
    if (!RuleOption(doc_, kOption21Bombing) || !troop().IsValue58NotAtHundred(doc_) ||
        FindFirstUsableSlot(doc_, code_, troop_, moved ? 0x80 : 0, 0) < 0)
        return false;
    KVORHexRangeCheckBombBuild bomb(doc_, code_, troop_, col, row, moved);
    bomb.runAround();
    return !bomb.getPositionList().IsEmpty();
}

// Turns a pillbox back into ground and then strips the road, whatever the kind of the hex.
// Experience for the pillbox is given in here, so a caller must not give it a second time.
void KVORTroopDestroyAction::demolishAt(int col, int row, SpecialActionEnv& env)
{
    if (SpecialHexKind(doc_, col, row) == kSpecialPillboxKind) {
        HexRecord& hex = doc_.map().getHex(col, row);
        hex.land = kSpecialGroundLand;
        hex.linkTile = uint16_t(Land(doc_, kSpecialGroundLand).landValue8);
        doc_.map().noteTerrainChanged();
        giveActionExperience(env);
        doc_.map().removePillboxAt(col, row);
        MarkHexDirty(doc_, col, row);
    }
    if (doc_.map().hasRoad(col, row)) {
        SetMapChangedFlag(doc_, 1);
        doc_.map().getHex(col, row).road = 0;
        doc_.map().noteTerrainChanged();
        MarkHexDirty(doc_, col, row);
    }
}

void KVORTroopDestroyAction::spend(int slot)
{
    TroopRecord& t = troop();
    // Codes from 100 up use no ammunition. The slot is checked against the five entries, and a
    // count of 0 stays 0 instead of being lowered further.
    if (code_ < 100 && slot >= 0 && slot < 5 && t.ammo[size_t(slot)] > 0)
        --t.ammo[size_t(slot)];
}

// Flag 0 reports the hit and flag 1 the destruction, so a pillbox or bridge that falls sends both.
// Nothing is sent with the display or the bomb animation off.
void KVORTroopDestroyAction::impactNotice(SpecialActionEnv& env, int col, int row, int flag)
{
    if (isDisplayOn(env.settings) && env.settings.bombAnimation)
        Notify(env.link, StrayImpactNote{{col, row}, flag});
}

// Removes the ground troop that lost its footing. The acting troop can be that troop: then its
// members are set to 0 but its record stays, because executeOnTerrain goes on to read its member
// count and gives no experience when it is 0.
void KVORTroopDestroyAction::loseGroundTroop(int col, int row, int gCode, int gTroop, SpecialActionEnv& env)
{
    if (gCode == code_ && gTroop == troop_) {
        troop().members.fill(0);
        return;
    }
    if (!doc_.sides().isTroopIndexValid(gCode, gTroop))
        return;
    SpecialLoseTroop(doc_, env.state, gCode, gTroop, -1, 0, code_);
    doc_.setHexTroop(col, row, kSpecialGroundLayer, 0, 0);
}

void KVORTroopDestroyAction::executeOnTerrain(int col, int row, int slot, int damage, SpecialActionEnv& env)
{
    HexRecord& hex = doc_.map().getHex(col, row);
    // Hex owners are stored plus one, so an unowned hex gives -1 and no treaty is looked up.
    const int owner = int(hex.owner1) - 1;
    if (owner >= 0 && owner < 8 && owner != side_ && doc_.sides().getSide(side_).HasTreatyWith(owner))
        breakTreaty(doc_, side_, owner);
    const int kind = SpecialHexKind(doc_, col, row);
    TroopRef ground;
    bool remembered = false;
    if (kind == kSpecialPillboxKind || kind == kSpecialBridgeKind) {
        PillboxRecord* p = kind == kSpecialPillboxKind ? SpecialPillboxAt(doc_, col, row) : nullptr;
        MakeshiftBridgeRecord* b = kind == kSpecialBridgeKind ? SpecialBridgeAt(doc_, col, row) : nullptr;
        uint8_t* value = p ? &p->value1 : (b ? &b->value1 : nullptr);
        // A pillbox or bridge without a record counts as destroyed at once. Otherwise strength 5
        // against damage 3 leaves 2, and damage 5 or more destroys it.
        const bool destroyed = !value || int(*value) - damage < 1;
        if (value)
            *value = destroyed ? 0 : uint8_t(*value - damage);
        // The troop on the bridge is looked up while the bridge still stands and is lost only
        // after the land beneath has been restored.
        if (destroyed && kind == kSpecialBridgeKind)
            remembered = SpecialGroundTroop(doc_, col, row, ground);
        spend(slot);
        impactNotice(env, col, row, 0);
        if (destroyed)
            impactNotice(env, col, row, 1);
        if (kind == kSpecialPillboxKind) {
            // demolishAt gives the experience itself, so this branch adds it only for a pillbox
            // that survives.
            if (destroyed)
                demolishAt(col, row, env);
            else if (troop().CountMembers() > 0)
                giveActionExperience(env);
        } else {
            if (destroyed) {
                SetMapChangedFlag(doc_, 1);
                // The land, link byte and tile from under the bridge are copied back before
                // removeBridgeAt drops the record `b` points to. Only the low byte of extraState
                // is replaced: 0x1234 with link byte 0x56 becomes 0x1256.
                if (b) {
                    hex.land = b->landUnder;
                    hex.extraState = uint16_t((hex.extraState & 0xFF00) | b->linkByte);
                    hex.linkTile = b->linkTileUnder;
                }
                doc_.map().removeBridgeAt(col, row);
                hex.road = 0;
                doc_.map().noteTerrainChanged();
                if (remembered)
                    loseGroundTroop(col, row, ground.side, ground.index, env);
            }
            // Tested after the loss above, so a troop that brought down the bridge beneath itself
            // earns nothing.
            if (troop().CountMembers() > 0)
                giveActionExperience(env);
        }
        MarkHexDirty(doc_, col, row);
        return;
    }
    // Without a road there is nothing left to destroy, and no ammunition is spent.
    if (!doc_.map().hasRoad(col, row))
        return;
    const bool extra = doc_.map().hasHexExtraState(col, row);
    hex.road = 0;
    doc_.map().noteTerrainChanged();
    SetMapChangedFlag(doc_, 1);
    if (extra && SpecialGroundTroop(doc_, col, row, ground)) {
        const WeaponInfo_t* gw = TroopWeapon(doc_, ground.side, ground.index);
        // The cost is asked for after the road is gone. A result of 0 means the ground troop could
        // not stand here without the road, so it is lost.
        remembered = gw && HexMoveCost(doc_, col, row, MoveKind(*gw)) == 0;
    }
    impactNotice(env, col, row, 1);
    if (remembered)
        loseGroundTroop(col, row, ground.side, ground.index, env);
    if (troop().CountMembers() > 0)
        giveActionExperience(env);
    // Losing the road can make the hex unusable, and then its marks are cleared as well.
    if (hex.mineMark == 1 && !doc_.hexIsUsable(col, row)) {
        hex.ClearMarks();
        doc_.map().noteTerrainChanged();
    }
    spend(slot);
    MarkHexDirty(doc_, col, row);
}

void KVORTroopDestroyAction::executeOnBase(int col, int row, int baseNo, int slot, int damage,
                                           SpecialActionEnv& env)
{
    BaseRecord& base = Base(doc_, baseNo);
    // The strength before the hit is kept, because the garrison's losses below are worked out from
    // the ratio of new to old.
    const int old = base.count;
    const int kind = LandKind(doc_, base.land);
    base.count = uint8_t(std::max(0, old - damage));
    TroopRef ground;
    // Settled before `destroyed` is set further down. The ground troop is lost only when this hit
    // brings an operational base of a fitting kind to 0.
    const bool remembered = base.count == 0 && base.IsOperational() && SpecialGroundFacilityKind(kind) &&
                            SpecialGroundTroop(doc_, col, row, ground);
    impactNotice(env, base.col, base.row, 0);

    const int owner = int(base.owner1) - 1;
    SideRecord& me = doc_.sides().getSide(side_);
    // A base without an owner falls back on the owner of its hex for the treaty. An owned base
    // breaks the alliance if the owner is a friend other than the side itself, or else a treaty
    // with the owner.
    if (owner < 0 || owner > 7) {
        const int hexOwner = int(doc_.map().getHex(col, row).owner1) - 1;
        if (hexOwner >= 0 && hexOwner < 8 && hexOwner != side_ && me.HasTreatyWith(hexOwner))
            breakTreaty(doc_, side_, hexOwner);
    } else if (IsFriendly(doc_, side_, owner)) {
        if (owner != side_)
            breakAlliance(doc_, side_);
    } else if (me.HasTreatyWith(owner)) {
        breakTreaty(doc_, side_, owner);
    }
    spend(slot);
    if (troop().CountMembers() > 0)
        giveActionExperience(env);

    if (base.count > 0) {
        // The garrison keeps the share of its member points that the base kept.
        for (BaseOccupant& o : base.occupants) {
            if (o.side1 == 0)
                continue;
            const int oc = int(o.side1) - 1, oi = int(o.index);
            if (!doc_.sides().isTroopIndexValid(oc, oi))
                continue;
            TroopRecord& t = Troop(doc_, oc, oi);
            // Rounded down, then dealt out from the first member on. With 30 points and a base cut
            // from 10 to 6, 18 remain, so members of 10, 10 and 10 become 10, 8 and 0.
            int left = t.SumMembers() * base.count / std::max(1, old);
            uint8_t strengths[10];
            for (size_t m = 0; m < 10; ++m) {
                const int take = std::min<int>(t.members[m], left);
                strengths[m] = uint8_t(take);
                left -= take;
            }
            // Rounding can leave nothing, as with 1 point at 6 of 10. Such a troop is lost and its
            // place in the base emptied.
            if (std::all_of(strengths, strengths + 10, [](uint8_t v) { return v == 0; })) {
                SpecialLoseTroop(doc_, env.state, oc, oi, side_, 0, code_);
                o = BaseOccupant{};
                continue;
            }
            t.SetMemberStrengths(doc_, oc, strengths, side_, 0);
        }
        return;
    }

    // The base is destroyed.
    if (IsHumanSide(doc_, side_))
        doc_.events().notifyTacticsPanel64(39);
    else if (owner >= 0 && owner < 8 && IsHumanSide(doc_, owner))
        doc_.events().notifyTacticsPanel64(42);
    SetMapChangedFlag(doc_, 1);
    // Read before `destroyed` is set, so a base that was already out of operation does not cost
    // its owner the income again.
    const bool wasOperational = base.IsOperational();
    base.destroyed = 1;
    if (wasOperational)
        loseBaseIncome(doc_, base.owner1, base.land);
    if (wasOperational && remembered)
        loseGroundTroop(col, row, ground.side, ground.index, env);
    bool first = true;
    for (BaseOccupant& o : base.occupants) {
        if (o.side1 == 0)
            continue;
        const int oc = int(o.side1) - 1, oi = int(o.index);
        // The place is emptied once its side and index have been copied out, and before the troop
        // is removed.
        o = BaseOccupant{};
        if (!doc_.sides().isTroopIndexValid(oc, oi))
            continue;
        SpecialLoseTroop(doc_, env.state, oc, oi, -1, first ? 0 : 1, -1);
        first = false;
    }
    // Troops in the hex's alternate layers go down with the base, except those friendly to the
    // acting side.
    for (int layer = 0; layer < 6; ++layer) {
        TroopRef r;
        if (!doc_.getHexTroopAlt(col, row, layer, r) || IsFriendly(doc_, side_, SideOfCode(r.side)))
            continue;
        removeDestroyedTroop(doc_, r.side, r.index, false, code_, &env.state.outcome);
        doc_.setHexTroopAlt(col, row, layer, 0, 0);
    }
    // A capital is left out here because its owner is settled below. transferBase needs the old
    // owner, so owner1 is cleared after the call.
    if (!RuleOptionRaw(doc_, kOption23RuinsKeepOwner) && kind != kSpecialCapitalKind && base.owner1 != 0) {
        transferBase(doc_, 0, base.land, base.owner1, false);
        base.owner1 = 0;
        env.state.outcome.changeBits |= CHANGE_BASE_OWNER;
    }
    // A base on an objective marker: its loss counts for the victory check.
    const int marker = int(doc_.getHexOccupancy(col, row).mapRecord1) - 1;
    // Marker numbers are stored plus one, so a hex without a marker gives -1 and fails the range
    // test.
    if (marker >= 0 && marker < 100 && doc_.map().mapRecords()[marker].bytes[36] != 0)
        env.state.outcome.changeBits |= CHANGE_KEY_TROOP;
    // A fallen capital becomes ruins. The hex and the base record both take the new land, and the
    // base's values are replaced or capped by those of the ruins.
    if (kind == kSpecialCapitalKind) {
        env.state.outcome.changeBits |= CHANGE_BASE_OWNER;
        const LandRecord& ruins = Land(doc_, kSpecialRuinsLand);
        HexRecord& hex = doc_.map().getHex(col, row);
        hex.land = hex.landAsLoaded = kSpecialRuinsLand;
        doc_.map().noteTerrainChanged();
        base.land = kSpecialRuinsLand;
        base.count = std::min(base.count, ruins.landValue1);
        base.landValue1 = ruins.landValue2;
        base.landValue3 = std::min(base.landValue3, ruins.landValue3);
        hex.linkTile = uint16_t(ruins.landValue8);
        // Owners are stored plus one: with option 25 on, side 2 is entered as 3, and otherwise the
        // ruins belong to nobody. The transfer runs only when the owner really changes.
        const int ruinsOwner = RuleOptionRaw(doc_, kOption25CapitalTakesBases) ? side_ + 1 : 0;
        if (ruinsOwner != base.owner1)
            transferBase(doc_, ruinsOwner, base.land, base.owner1, false);
        base.owner1 = uint8_t(ruinsOwner);
    }
    MarkHexDirty(doc_, col, row);
}

void KVORTroopDestroyAction::execute(int a, int b, SpecialActionEnv& env)
{
    // The column is in the low 16 bits and the row in the high ones, so 196613 is column 5, row 3.
    // `b` is the weapon slot, used for both the damage and the ammunition.
    const HexPos at = UnpackCommandHex(a);
    if (!IsInsideMap(doc_, at.col, at.row))
        return;
    const int damage = troop().AttackStrength(doc_, b);
    // Base numbers start at 1; a hex with no valid number is handled as terrain.
    const int baseNo = HexBaseNo(doc_, at.col, at.row);
    if (baseNo > 0 && baseNo <= BaseCount(doc_))
        executeOnBase(at.col, at.row, baseNo - 1, b, damage, env);
    else
        executeOnTerrain(at.col, at.row, b, damage, env);
    showHexCommand(env, at.col, at.row);
}

} // namespace ov::rules
