// Command availability.
#include "rules/commands/command_rules.h"
#include "rules/actions/facility_actions.h"

#include "model/weather_holder.h"
#include "rules/battle/battle_calc.h"
#include "rules/actions/build_actions.h"
#include "rules/map/hex_around.h"
#include "rules/search/attack_checks.h"
#include "rules/actions/troop_merge.h"
#include "rules/map/troop_queries.h"

namespace ov::rules {

using namespace ov::model;

namespace {
// There is one pointer for the whole program and not one per document, so replacing it changes the
// answer for every document at once.
SpecialActionCheck gSpecialCheck = &CheckSpecialAction;

// Another troop visible to the troop's side stands on the hex in its layer.
bool OtherTroopInLayer(KVORDocument& doc, int side, int troop, int col, int row)
{
    // Without a weapon there is no layer to look in and the answer is false, which callers read as
    // a clear hex. Because only visible troops count, a hidden one does not close a command.
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    return w && IsVisibleTroopOnHex(doc, col, row, w->GetLayer(), side, troop);
}

// The limit itself still passes: with 95, a condition of 95 is accepted and 96 is not.
bool Fatigued(const TroopRecord& t, int limit)
{
    return t.condition > limit;
}
} // namespace

void SetSpecialActionCheck(SpecialActionCheck check)
{
    gSpecialCheck = check;
}

// The answer is read from the marks on the map, not worked out, so it is only as current as the
// range last shown there, for instance by CommandRoute::showMoveRange. The bounds test comes first
// because the mark word is read by position.
bool isHexInMoveArea(KVORDocument& doc, int col, int row)
{
    return IsInsideMap(doc, col, row) && (HexMarkWord(doc, col, row) & 0x000B);
}

// A troop with a character that has not acted and stands on the map may act at once. One in a base
// or aboard a carrier must also be able to come out where it is, which the rest of the method
// decides.
bool canTroopAct(KVORDocument& doc, int side, int troop, bool allowActed)
{
    const TroopRecord& t = Troop(doc, side, troop);
    if (!t.HasCharacter() || (t.HasActed() && !allowActed))
        return false;
    if (!t.IsInBase() && !t.IsCarried())
        return true;
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return false;
    if (doc.turn().handOver().endRequest.load() && w->GetKindGroup() == 0 &&
        IsFeatureOnForLevel(4, doc.turn().getWeather()))
        return false;
    // Under option 28 only a hostile troop in the troop's own layer blocks the way out; without
    // it, one in any layer does. Side codes above 7 skip this test.
    bool free = side > 7 || !(RuleOption(doc, kOption28Stacking)
                                  ? IsHostileTroopOnHex(doc, t.col, t.row, w->GetLayer(), side)
                                  : IsHostileTroopOnAnyLayer(doc, t.col, t.row, side));
    if (!free || !t.IsCarried())
        return free;
    // A carried troop must also be able to stand on the hex once it leaves: a move cost of 0 or
    // less for its own move type keeps it aboard. A troop in a base but not carried has already
    // been answered.
    return HexMoveCost(doc, t.col, t.row, w->moveType) > 0;
}

// The attack must be permitted between the two sides before the armament is looked at, and the
// slot search then has the last word. Side codes are first reduced to sides, so two codes of one
// side count as the same side.
bool canAttackTroopFromWithSlot(KVORDocument& doc, int side, int troop, HexPos from, int targetSide,
                                int targetTroop, bool afterMove, int slot, const KVOROptimizeProc* map)
{
    int own = SideOfCode(side), other = SideOfCode(targetSide);
    if (own == other)
        return false;
    // A friendly target needs option 15 and must not be side 8; its visibility is not asked. Other
    // targets must be visible to the attacker's side.
    if (IsFriendly(doc, own, other)) {
        if (!RuleOption(doc, kOption15AttackAllies) || other == 8)
            return false;
    } else if (!IsTroopVisibleToSide(doc, own, targetSide, targetTroop)) {
        return false;
    }
    SlotChoice c;
    c.fromCol = from.col, c.fromRow = from.row;
    c.targetSide = targetSide, c.targetTroop = targetTroop;
    // An attack after a move demands the extra bit 0x80 from the slot, so an armament that
    // qualifies before moving may fail afterwards.
    c.required = afterMove ? 0x88 : 0x08;
    c.rangeMap = map;
    // A given slot is judged alone, with no falling back to another one. A negative slot lets
    // ChooseAttackSlot search.
    if (slot >= 0)
        return CheckAttackSlot(doc, side, troop, slot, c) >= 0;
    return ChooseAttackSlot(doc, side, troop, c) >= 0;
}

bool canTroopAttackFrom(KVORDocument& doc, int side, int troop, int col, int row, bool afterMove, int slot)
{
    const TroopRecord& t = Troop(doc, side, troop);
    // The fatigue rule shuts out a troop at condition 100 or more, or with no members left;
    // without option 37 neither is looked at.
    if (RuleOption(doc, kOption37Fatigue) && (t.condition >= 100 || t.CountMembers() == 0))
        return false;
    if (OtherTroopInLayer(doc, side, troop, col, row))
        return false;
    // The check object gathers the targets it finds while running around the hex, and a single hit
    // is enough to open the command.
    KVORHexRangeCheckAttakingTroop check(doc, side, troop, col, row, afterMove, slot);
    check.runAround();
    return !check.hits().empty();
}

bool canAttackTroopFrom(KVORDocument& doc, int side, int troop, HexPos from, int targetSide, int targetTroop,
                        bool afterMove, const KVOROptimizeProc* map)
{
    return canAttackTroopFromWithSlot(doc, side, troop, from, targetSide, targetTroop, afterMove, -1, map);
}

// The troop has to be able to stay on the hex, hold a loaded armament of kind 12, and have a
// permitted target around it. The condition limit of 100 holds here even without option 37, unlike
// in canTroopAttackFrom.
bool canTroopSelfDestructAttack(KVORDocument& doc, int side, int troop, int col, int row)
{
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || !canTroopStayAt(doc, side, troop, col, row, true) || t.condition >= 100)
        return false;
    // The usable slots are collected once, so the test of each surrounding troop only has to
    // compare attack values.
    std::vector<int> slots;
    for (int s = 0; s < 5; ++s)
        if (t.IsSlotLoaded(doc, s) && ArmsKind(doc, *w, s) == 12)
            slots.push_back(s);
    if (slots.empty())
        return false;
    const int own = SideOfCode(side);
    return AnyTroopAround(doc, col, row, [&](const TroopRef& it) {
        int other = SideOfCode(it.side);
        if (other == own)
            return false;
        // Friendly troops count only under option 15, and other troops only when the troop's side
        // can see them.
        if (IsFriendly(doc, own, other) ? !RuleOption(doc, kOption15AttackAllies)
                                        : !IsTroopVisibleToSide(doc, own, it.side, it.index))
            return false;
        const WeaponInfo_t* tw = TroopWeapon(doc, it.side, it.index);
        // A target counts when at least one of the collected slots has a positive attack value
        // against the layer it is in.
        for (int s : slots)
            if (tw && w->GetSlotAttack(doc, s, tw->GetEffectiveLayer()) > 0)
                return true;
        return false;
    });
}

bool canTroopOccupyAt(KVORDocument& doc, int side, int troop, int col, int row, bool strict)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    if (!w || OtherTroopInLayer(doc, side, troop, col, row) || !(w->flags & ABILITY_OCCUPIES))
        return false;
    // Base numbers on the map start at 1 and 0 means no base, hence the b - 1 for the record. The
    // owner is stored the same way, so an unowned base gives owner -1.
    int b = HexBaseNo(doc, col, row);
    if (b <= 0)
        return false;
    const BaseRecord& base = Base(doc, b - 1);
    int owner = base.owner1 - 1, own = SideOfCode(side);
    // A base without an owner, or held by a side that is neither the troop's own nor friendly, can
    // be occupied outright.
    if (owner < 0 || (owner != own && !IsFriendly(doc, own, owner)))
        return true;
    // A friendly side's base needs option 15 and a caller that is not strict; isCommandAvailable
    // asks without strict.
    if (owner != own)
        return !strict && RuleOption(doc, kOption15AttackAllies);
    // The side's own base can be occupied again only under option 20 and while its value is below
    // that of its land type: 40 against 100 opens the command, 100 against 100 does not.
    return RuleOption(doc, kOption20OccupationDurability) &&
           base.landValue3 < Land(doc, base.land).landValue3;
}

bool canTroopMergeAt(KVORDocument& doc, int side, int troop, int col, int row)
{
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || (t.flags & TROOP_CARRIES) || OtherTroopInLayer(doc, side, troop, col, row) ||
        t.HasFlagByteBits0Or2() || t.HasFlagByteBit1())
        return false;
    // One suitable partner among the six neighbours is enough. It must be in the same layer, and
    // the edge between the two hexes must be crossable, since adjacency alone does not join them.
    for (int d = 0; d < 6; ++d) {
        HexPos p = Neighbour(doc, col, row, d);
        TroopRef ref;
        if (p.col < 0 || !IsInsideMap(doc, p.col, p.row) || !HexTroop(doc, p.col, p.row, w->GetLayer(), ref))
            continue;
        if (canMergeTroops(doc, side, troop, ref.side, ref.index) && CanCrossHexEdge(doc, col, row, d))
            return true;
    }
    return false;
}

// The test uses the hex the troop stands on and takes no target hex, which fits because
// transforming is refused after a move.
bool canTroopTransform(KVORDocument& doc, int side, int troop, bool afterMove)
{
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (afterMove || !w || w->upgradeTarget == 0 || OtherTroopInLayer(doc, side, troop, t.col, t.row))
        return false;
    // The target weapon is stored as its number plus 1, with 0 for none, so the zero test above
    // must come before this lookup.
    const WeaponInfo_t& alt = WeaponInfo(doc, w->upgradeTarget - 1);
    if (HexMoveCost(doc, t.col, t.row, alt.moveType) <= 0)
        return false;
    // When the new form changes layer, that layer must be clear as well. The present layer was
    // already tested above.
    if (alt.GetLayer() != w->GetLayer() &&
        IsVisibleTroopOnHex(doc, t.col, t.row, alt.GetLayer(), side, troop))
        return false;
    // Such a weapon changes form only on land 37 or 38 with a base, and only while the base lists
    // the troop. The list stores the side plus 1 but the plain troop index: troop 5 of side 2 is
    // found as side1 3, index 5.
    if (w->flags & ABILITY_TRANSFORMS_IN_BASE) {
        int land = HexLandId(doc, t.col, t.row);
        int b = HexBaseNo(doc, t.col, t.row);
        if ((land != 37 && land != 38) || b <= 0)
            return false;
        bool listed = false;
        for (const BaseOccupant& o : Base(doc, b - 1).occupants)
            listed |= o.side1 == side + 1 && o.index == troop;
        return listed;
    }
    return true;
}

bool canTroopBuildPillbox(KVORDocument& doc, int side, int troop, int col, int row)
{
    TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    // More than 1 supply is required, so at least 2, where canTroopBuildRoad is content with 1.
    // The land type must carry flag 0x0040 and the hex must not have a road yet.
    return w && (w->flags & ABILITY_ENGINEERING) && t.SumEngineeringSupplies(doc) > 1 &&
           !OtherTroopInLayer(doc, side, troop, col, row) &&
           (Land(doc, HexLandId(doc, col, row)).flags & 0x0040) && !doc.map().hasRoad(col, row);
}

bool canTroopBuildRoad(KVORDocument& doc, int side, int troop, int col, int row)
{
    TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || !(w->flags & ABILITY_ENGINEERING) || t.SumEngineeringSupplies(doc) <= 0 ||
        OtherTroopInLayer(doc, side, troop, col, row))
        return false;
    // The route the move would take, from the troop's own hex.
    std::vector<HexPos> route{HexPos{t.col, t.row}};
    // For the troop's own hex the route stays one hex long, the loop below has no pair to test,
    // and the answer is false.
    if (!(col == t.col && row == t.row)) {
        KVOROptimizeProc opt(doc, side, troop);
        opt.setMoveLimit(std::max(t.GetMoveRange(doc), t.GetMoveRangeHalfFuel(doc)));
        // The planner is set up like the one in CommandRoute, with a safe route and troops marked,
        // so that the steps tested follow the same routing rules as the player's route.
        opt.setSafeRoute(true);
        opt.setMarkTroops(true);
        opt.buildMaps();
        std::vector<HexPos> leg;
        if (!opt.getRoute(col, row, leg, -1))
            return false;
        route.insert(route.end(), leg.begin(), leg.end());
    }
    // Roads are laid between two neighbouring route hexes, so each step is tested as a pair and
    // the first that can take a road settles it.
    for (size_t i = 1; i < route.size(); ++i)
        if (canBuildRoadBetween(doc, route[i - 1], route[i]))
            return true;
    return false;
}

bool canTroopRemoveMines(KVORDocument& doc, int side, int troop, int col, int row, bool knownOnly)
{
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || OtherTroopInLayer(doc, side, troop, col, row) || Fatigued(t, 95) ||
        !(w->flags & ABILITY_CLEARS_MINES))
        return false;
    const int own = SideOfCode(side);
    return AnyHexAround(doc, col, row, [&](HexPos p) {
        const HexRecord& h = doc.map().getHex(p.col, p.row);
        // With knownOnly a hex counts only if it has mine mark 1 and the bit of the troop's side
        // is set in its mask; side 3 tests bit 8. Otherwise the hex is judged by its road or land
        // type and no mine mark is read, so the answer does not reveal one.
        return knownOnly ? (h.mineMark == 1 && (h.sideMarkMask & (1 << own)))
                         : (h.road > 0 || ((Land(doc, h.land).flags & 0x0100) && h.GetExtraKind() == 0));
    });
}

// A troop that is not carried skips canTroopAct, so one without a character can still be
// disbanded. A carried troop must be able to leave its carrier.
bool canTroopDisband(KVORDocument& doc, int side, int troop, bool afterMove)
{
    const TroopRecord& t = Troop(doc, side, troop);
    return !afterMove && !t.HasActed() && doc.turn().phase().GetPhase() == turnphase::COMMANDS &&
           (!t.IsCarried() || canTroopAct(doc, side, troop, false));
}

bool canTroopBeResupplied(KVORDocument& doc, int side, int troop, int col, int row)
{
    if (!doc.sides().isTroopIndexValid(side, troop) || !isHexInMoveArea(doc, col, row))
        return false;
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || !t.IsActive() || t.HasActed())
        return false;
    // The need is worked out before any supplier is looked for; a troop lacking nothing is refused
    // even beside a supplier.
    SupplyRequest need;
    t.BuildSupplyRequest(doc, need, side, troop);
    if (!need.AnyNeeded())
        return false;
    if (t.IsCarried() && t.CanRefuelFromCarrier(doc, side))
        return true;
    if (const int base = HexBaseNo(doc, col, row); base > 0 && doc.baseCanSupplyWeapon(base - 1, side, *w))
        return true;
    if (t.IsCarried() || t.IsInBase())
        return false; // service troops serve only a troop standing on the map
    // Steps 0 to 5 are the neighbours and step 6 is the hex itself, so a service troop sharing the
    // hex is found too.
    for (int d = 0; d < 7; ++d) {
        const HexPos n = d < 6 ? Neighbour(doc, col, row, d) : HexPos{col, row};
        if (IsInsideMap(doc, n.col, n.row) &&
            TroopRecord::FindServiceTroopOn(doc, side, troop, n.col, n.row, col, row) >= 0)
            return true;
    }
    return false;
}

bool isCommandAvailable(KVORDocument& doc, int side, int troop, int col, int row, int code, bool afterMove,
                        bool standCheck)
{
    // Before it has moved, a troop that can drop from the air is offered the drop and nothing
    // else, not even a plain move.
    if (code != CMD_AIR_DROP && canTroopAirDrop(doc, side, troop) && !afterMove)
        return false;
    if (code == CMD_MOVE) {
        if (canTroopStayAt(doc, side, troop, col, row, true))
            return true;
        // Where the troop cannot stay, the move is offered only if no command from 101 to 118
        // opens there. The recursion goes one level deep because the loop leaves out CMD_MOVE
        // itself.
        for (int c = CMD_ATTACK; c <= CMD_DISBAND; ++c)
            if (isCommandAvailable(doc, side, troop, col, row, c, afterMove, standCheck))
                return false;
        return true;
    }
    // A plain move is answered above without this test; the other commands need the hex to be
    // marked as in range.
    if (!isHexInMoveArea(doc, col, row))
        return false;
    const TroopRecord& t = Troop(doc, side, troop);
    switch (code) {
    case CMD_ATTACK:
        return canTroopAttackFrom(doc, side, troop, col, row, afterMove, 0);
    case CMD_CHANGE_ARMAMENT:
        return false; // the armament supply search is not built yet
    case CMD_DESTROY:
    case CMD_REPAIR:
    case CMD_STRENGTHEN:
    case CMD_BUILD_BRIDGE:
    case CMD_JAMMING:
        return gSpecialCheck && gSpecialCheck(doc, code, side, troop, col, row, afterMove);
    case CMD_SELF_DESTRUCT:
        return canTroopSelfDestructAttack(doc, side, troop, col, row);
    case CMD_OCCUPY:
        return canTroopOccupyAt(doc, side, troop, col, row, false);
    case CMD_STOW:
        return canTroopEnterBaseAt(doc, side, troop, col, row);
    case CMD_MERGE:
        return canTroopMergeAt(doc, side, troop, col, row);
    case CMD_TRANSFORM:
        return canTroopTransform(doc, side, troop, afterMove);
    case CMD_BUILD_PILLBOX:
        return canTroopBuildPillbox(doc, side, troop, col, row);
    case CMD_BUILD_ROAD:
        return canTroopBuildRoad(doc, side, troop, col, row);
    case CMD_BOARD:
        return hasCarrierForTroopAt(doc, side, troop, col, row);
    case CMD_AIR_DROP:
        return canTroopAirDrop(doc, side, troop) && !afterMove;
    case CMD_REMOVE_MINES:
        return canTroopRemoveMines(doc, side, troop, col, row, true);
    case CMD_DISBAND:
        // Disbanding happens where the troop is, so a different target hex closes it.
        return canTroopDisband(doc, side, troop, afterMove) && col == t.col && row == t.row;
    case CMD_STAND:
        if (!standCheck)
            return false;
        // A carried troop does not need room on the hex but must be able to act; a troop on its
        // own must be able to stay there.
        return t.IsCarried() ? canTroopAct(doc, side, troop, false)
                             : canTroopStayAt(doc, side, troop, col, row, true);
    // Codes 120 to 124 have no case of their own and end here as closed.
    default:
        return false;
    }
}

} // namespace ov::rules
