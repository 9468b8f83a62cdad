// Special troop actions: bridges, demolition and bombing, repair,
// strengthening and jamming.
//
// Facility values: a pillbox or makeshift bridge keeps its current and
// maximum value in its record; a base keeps its durability in `count`, its
// maximum in the byte after it and a third value after that. A terrain's
// full value, strengthened maximum and third value are its land values 1, 2
// and 3; its shape is land value 8.
#include "rules/special_actions.h"

#include "model/base_table.h"
#include "model/game_document.h"
#include "rules/after_move_exec.h"
#include "rules/bridge_shape.h"
#include "rules/level_notes.h"
#include "rules/map_state.h"
#include "rules/search/bomb_checks.h"
#include "rules/search/threat_checks.h"
#include "rules/troop_queries.h"
#include "rules/victory.h"

#include <algorithm>
#include <memory>

namespace ov::rules {

using namespace ov::model;

namespace {

// Checks and carries out a troop's engineering, demolition and jamming orders. A command number is
// turned into a short-lived action object, which is asked either whether the order is possible
// from a hex or to perform it. Most checks build a list of targets and succeed when it is not
// empty; execute repeats only some of those tests, so a check belongs before it. Changes go
// straight into the document's map, base and troop records, while troop losses and changes of base
// ownership are also noted in env.state.outcome for whoever handles the command's result.
constexpr int kSpecialPillboxKind = 7;
constexpr int kSpecialBridgeKind = 10;
constexpr int kSpecialCapitalKind = 12;
constexpr int kSpecialBridgeLand = 53;
constexpr int kSpecialGroundLand = 8;
constexpr int kSpecialRuinsLand = 32;
constexpr int kSpecialGroundLayer = 3;

int SpecialHexKind(KVORDocument& doc, int col, int row)
{
    return LandKind(doc, HexLandId(doc, col, row));
}

// Facilities standing on a ground hex: their ground troop falls with them.
bool SpecialGroundFacilityKind(int kind)
{
    return kind == 20 || kind == 25 || kind == 26;
}

// Kinds that demolition and repair do not accept as a target when the troop stands on that very
// hex; from a neighbouring hex they can be chosen.
bool SpecialSelfExcludedKind(int kind)
{
    return kind == kSpecialBridgeKind || SpecialGroundFacilityKind(kind);
}

// Directions 0-5, then the hex itself.
HexPos SpecialAround(KVORDocument& doc, int col, int row, int d)
{
    return d == 6 ? HexPos{col, row} : Neighbour(doc, col, row, d);
}

// Calls f(direction, hex, land, land kind) for the six neighbours on the
// map, then the hex itself.
template <class F> void SpecialForAround(KVORDocument& doc, int col, int row, F f)
{
    for (int d = 0; d <= 6; ++d) {
        const HexPos p = SpecialAround(doc, col, row, d);
        // A negative col means there is no neighbour in that direction, and it must be dropped
        // before the land is read.
        if (p.col < 0 || !IsInsideMap(doc, p.col, p.row))
            continue;
        const int land = HexLandId(doc, p.col, p.row);
        f(d, p, land, LandKind(doc, land));
    }
}

int SpecialPack(int col, int row)
{
    // Row goes in the high half and col in the low: col 5, row 2 gives 0x00020005. The mask keeps
    // a negative col from spilling into the row bits.
    return int((uint32_t(row) << 16) | (uint32_t(col) & 0xFFFF));
}

PillboxRecord* SpecialPillboxAt(KVORDocument& doc, int col, int row)
{
    const int n = doc.map().findPillboxAt(col, row);
    // The pointer leads into the map's own list, so look it up again after a pillbox is added or
    // removed.
    return n >= 0 ? &doc.map().pillboxes()[size_t(n)] : nullptr;
}

MakeshiftBridgeRecord* SpecialBridgeAt(KVORDocument& doc, int col, int row)
{
    const int n = doc.map().findBridgeAt(col, row);
    return n >= 0 ? &doc.map().bridges()[size_t(n)] : nullptr;
}

// The current value of the pillbox or bridge at the hex (0 without a record).
int SpecialFacilityValue(KVORDocument& doc, int col, int row, int kind)
{
    if (kind == kSpecialPillboxKind) {
        const PillboxRecord* p = SpecialPillboxAt(doc, col, row);
        return p ? p->value1 : 0;
    }
    // Any kind but a pillbox is looked up as a bridge, so callers must first make sure the kind is
    // one of the two.
    const MakeshiftBridgeRecord* b = SpecialBridgeAt(doc, col, row);
    return b ? b->value1 : 0;
}

// The ground troop on the hex whose weapon is a ground weapon.
bool SpecialGroundTroop(KVORDocument& doc, int col, int row, TroopRef& out)
{
    // Being in the ground layer's place is not enough; the troop's weapon must belong to that
    // layer as well.
    if (!HexTroop(doc, col, row, kSpecialGroundLayer, out))
        return false;
    const WeaponInfo_t* w = TroopWeapon(doc, out.side, out.index);
    return w && w->GetLayer() == kSpecialGroundLayer;
}

// A troop lost to a special action: its members are booked as lost (credited
// to `causeSide`, -1 none), then it is removed. The removal leaves a record
// without members alone, so the command's outcome is marked here.
void SpecialLoseTroop(KVORDocument& doc, ActionState& state, int code, int troop, int causeSide,
                      int causeKind, int destroyer)
{
    Troop(doc, code, troop).SetMemberStrengths(doc, code, nullptr, causeSide, causeKind);
    removeDestroyedTroop(doc, code, troop, false, destroyer, &state.outcome);
    // Only codes 0 to 7 are reported as a lost troop; a troop with another code is removed without
    // marking the outcome.
    if (code >= 0 && code < 8) {
        state.outcome.troopDestroyed = true;
        state.outcome.changeBits |= CHANGE_TROOP_LOST;
    }
}

} // namespace

bool KVORTroopAction::otherTroopOnHex(int col, int row)
{
    const WeaponInfo_t* w = weapon();
    // Only the layer of the troop's own weapon is looked at, so a troop in another layer does not
    // block the hex. Without a weapon record the answer is false.
    return w && IsVisibleTroopOnHex(doc_, col, row, w->GetLayer(), code_, troop_);
}

void KVORTroopAction::giveActionExperience(SpecialActionEnv& env)
{
    TroopRecord& t = troop();
    // The old experience must be read before the gain is added, because noteLevelUp is given both
    // values to compare.
    const int before = t.GetExperience();
    t.AddActionExperience(doc_);
    noteLevelUp(doc_, env.link, code_, troop_, t.col, t.row, before, t.GetExperience(),
                env.settings.levelEffect);
}

bool KVORTroopAction::freeHexWithTarget(int col, int row,
                                        const std::function<void(std::vector<HexPos>&)>& listTargets)
{
    // Occupation is tested first, so the list is not built for a hex the troop could not use.
    if (otherTroopOnHex(col, row))
        return false;
    std::vector<HexPos> list;
    listTargets(list);
    return !list.empty();
}

int KVORTroopAction::workAmount(int engineers)
{
    const WeaponInfo_t* w = weapon();
    // The argument counts for engineers alone; any other troop works by its strength percent. In a
    // repair, engineers with 8 members give 80 points, while another troop at 60 percent gives 60.
    return (w && w->unitType == UNIT_ENGINEERS) ? engineers : troop().GetStrengthPercent(doc_);
}

void KVORTroopAction::showHexCommand(SpecialActionEnv& env, int col, int row)
{
    if (IsHumanSide(doc_, side_) && isDisplayOn(env.settings))
        env.link.showHexCommand(env.command, code_, troop_, col, row);
}

// --- Makeshift bridge ---

bool KVORTroopBuildBridgeAction::canBridgeHex(int col, int row)
{
    // The map bounds must be tested first, since the land lookup needs a real hex. Only land with
    // flag 0x20 can carry a bridge.
    if (!IsInsideMap(doc_, col, row) || !(Land(doc_, HexLandId(doc_, col, row)).flags & 0x20))
        return false;
    const LandRecord& bridge = Land(doc_, kSpecialBridgeLand);
    std::vector<TroopRef> list;
    ListHexTroops(doc_, col, row, list);
    for (const TroopRef& r : list) {
        const WeaponInfo_t* w = TroopWeapon(doc_, r.side, r.index);
        const int kind = w ? MoveKind(*w) : -1;
        // Troops already on the hex will stand on the bridge, so each must be able to move on
        // bridge land. A move kind outside the table or a cost of 0 refuses the hex.
        if (kind < 0 || kind >= kMoveTypeCount || bridge.moveCost[kind] == 0)
            return false;
    }
    return true;
}

void KVORTroopBuildBridgeAction::listStartHexes(std::vector<HexPos>& list, int col, int row)
{
    for (int d = 0; d < 6; ++d) {
        const HexPos p = Neighbour(doc_, col, row, d);
        // A hostile ground troop on the neighbour rules it out as a building place.
        if (p.col < 0 || IsHostileTroopOnHex(doc_, p.col, p.row, kSpecialGroundLayer, side_))
            continue;
        if (canBridgeHex(p.col, p.row))
            list.push_back(p);
    }
}

void KVORTroopBuildBridgeAction::listEndHexes(std::vector<HexPos>& list, int fromCol, int fromRow, int col,
                                              int row)
{
    int d = -1;
    for (int k = 0; k < 6 && d < 0; ++k)
        if (Neighbour(doc_, fromCol, fromRow, k) == HexPos{col, row})
            d = k;
    // If the two hexes are not neighbours no direction is found, and the list is left as it came.
    if (d < 0)
        return;
    for (int k = 0; k < 3; ++k) {
        const HexPos p = Neighbour(doc_, col, row, (d + k + 2) % 6);
        if (p.col >= 0 && !doc_.map().hasHexExtraState(p.col, p.row))
            list.push_back(p);
    }
}

bool KVORTroopBuildBridgeAction::check(int col, int row, bool /*moved*/)
{
    const WeaponInfo_t* w = weapon();
    // The supply must be at least 3, which is what execute uses up.
    if (!w || !(w->flags & 0x1000) || troop().SumEngineeringSupplies(doc_) <= 2 || otherTroopOnHex(col, row))
        return false;
    std::vector<HexPos> list;
    listStartHexes(list, col, row);
    return !list.empty();
}

void KVORTroopBuildBridgeAction::execute(int a, int b, SpecialActionEnv& env)
{
    const HexPos bridge = UnpackCommandHex(a);
    const HexPos far = UnpackCommandHex(b);
    if (!canBridgeHex(bridge.col, bridge.row))
        return;
    HexRecord& hex = doc_.map().getHex(bridge.col, bridge.row);
    const uint8_t full = Land(doc_, kSpecialBridgeLand).landValue1;
    // The record must be filled before the hex is overwritten below: demolition puts the old land,
    // link tile and low byte of the extra state back from it. Current and maximum value both start
    // at the bridge land's full value.
    MakeshiftBridgeRecord r{
        bridge.col, bridge.row, full, full, hex.land, uint8_t(hex.linkTile), uint8_t(hex.extraState)};
    hex.land = kSpecialBridgeLand;
    hex.landAsLoaded = kSpecialBridgeLand;
    hex.extraState = 0;
    TroopRecord& t = troop();
    int entry = 0, exit = 0;
    // The tile depends on which two sides the bridge joins, worked out from the troop's own hex
    // and the far hex.
    BridgeDirections(doc_, bridge, HexPos{t.col, t.row}, far, entry, exit);
    hex.linkTile = uint16_t(BridgeShape(entry, exit));
    doc_.map().addBridge(r);
    giveActionExperience(env);
    t.UseEngineeringSupplies(doc_, 3);
    SetMapChangedFlag(doc_, 1);
    MarkHexDirty(doc_, bridge.col, bridge.row);
    env.link.notify(1252, SpecialPack(bridge.col, bridge.row), 0);
}

// --- Destroy ---

bool KVORTroopDestroyAction::isBombTarget(int col, int row)
{
    if (!IsInsideMap(doc_, col, row))
        return false;
    const int b = HexBaseNo(doc_, col, row);
    // Without a valid base number, a pillbox or bridge is a target only while it has value left,
    // and any other hex only if it has a road.
    if (b <= 0 || b > BaseCount(doc_)) {
        const int kind = SpecialHexKind(doc_, col, row);
        if (kind == kSpecialPillboxKind)
            return SpecialFacilityValue(doc_, col, row, kind) > 0;
        if (kind == kSpecialBridgeKind)
            return SpecialFacilityValue(doc_, col, row, kind) > 0;
        return doc_.map().hasRoad(col, row);
    }
    const BaseRecord& base = Base(doc_, b - 1);
    const int owner = int(base.owner1) - 1;
    // A base with no durability left gives nothing to destroy, and a side's own base is refused
    // under every rule setting.
    if (base.count == 0 || owner == side_)
        return false;
    // Option 15 opens the bases of friendly sides to attack. An unowned base has owner -1 and
    // passes this test either way.
    if (!RuleOption(doc_, 15) && owner >= 0 && owner < 8 && IsFriendly(doc_, side_, owner))
        return false;
    // Capitals can be attacked only when option 22 is on.
    if (!RuleOption(doc_, 22) && LandKind(doc_, base.land) == kSpecialCapitalKind)
        return false;
    return true;
}

void KVORTroopDestroyAction::listDemolitionTargets(std::vector<HexPos>& list, int col, int row)
{
    const WeaponInfo_t* w = weapon();
    if (!w)
        return;
    // Either of the flags 0x1000 and 0x0100 is enough here, but only under option 21.
    if (RuleOption(doc_, 21) && (w->flags & 0x1100)) {
        for (int d = 0; d <= 6; ++d) {
            const HexPos p = SpecialAround(doc_, col, row, d);
            if (p.col < 0 || !isBombTarget(p.col, p.row))
                continue;
            if (d == 6 && SpecialSelfExcludedKind(SpecialHexKind(doc_, col, row)))
                continue;
            list.push_back(p);
        }
    }
    // With flag 0x1000 a pillbox under the troop can be demolished even without option 21 and
    // whatever its value. The loop above may have listed the same hex already, so the list can
    // hold it twice.
    if ((w->flags & 0x1000) && IsInsideMap(doc_, col, row) &&
        SpecialHexKind(doc_, col, row) == kSpecialPillboxKind)
        list.push_back({col, row});
}

bool KVORTroopDestroyAction::check(int col, int row, bool moved)
{
    if (otherTroopOnHex(col, row))
        return false;
    std::vector<HexPos> list;
    listDemolitionTargets(list, col, row);
    if (!list.empty())
        return true;
    // With nothing to demolish at hand, the troop may still bomb from a distance. That needs
    // option 21 and a usable weapon slot, and a troop that has moved is held to the stricter slot
    // mask 0x80.
    if (!RuleOption(doc_, 21) || !troop().IsValue58NotAtHundred(doc_) ||
        FindFirstUsableSlot(doc_, code_, troop_, moved ? 0x80 : 0, 0) < 0)
        return false;
    KVORHexRangeCheckBombBuild bomb(doc_, code_, troop_, col, row, moved);
    bomb.runAround();
    return !bomb.getPositionList().IsEmpty();
}

void KVORTroopDestroyAction::demolishAt(int col, int row, SpecialActionEnv& env)
{
    if (SpecialHexKind(doc_, col, row) == kSpecialPillboxKind) {
        HexRecord& hex = doc_.map().getHex(col, row);
        hex.land = kSpecialGroundLand;
        // The link tile has to change with the land, otherwise the hex would keep the pillbox's
        // shape.
        hex.linkTile = uint16_t(Land(doc_, kSpecialGroundLand).landValue8);
        // Experience for a destroyed pillbox is given here, so executeOnTerrain gives it only for
        // one still standing.
        giveActionExperience(env);
        doc_.map().removePillboxAt(col, row);
        MarkHexDirty(doc_, col, row);
    }
    // Tested for every hex, so a road through a demolished pillbox goes as well.
    if (doc_.map().hasRoad(col, row)) {
        SetMapChangedFlag(doc_, 1);
        doc_.map().getHex(col, row).road = 0;
        MarkHexDirty(doc_, col, row);
    }
}

void KVORTroopDestroyAction::spend(int slot)
{
    TroopRecord& t = troop();
    // Troops with codes from 100 up use no ammunition. A slot outside 0 to 4 is ignored, which
    // lets an order without a weapon slot pass through, and a count of 0 stays 0.
    if (code_ < 100 && slot >= 0 && slot < 5 && t.ammo[size_t(slot)] > 0)
        --t.ammo[size_t(slot)];
}

void KVORTroopDestroyAction::impactNotice(SpecialActionEnv& env, int col, int row, int flag)
{
    // The notice is for display alone, so skipping it changes nothing in the game state.
    if (isDisplayOn(env.settings) && env.settings.bombAnimation)
        env.link.notify(1225, SpecialPack(col, row), flag);
}

void KVORTroopDestroyAction::loseGroundTroop(int col, int row, int gCode, int gTroop, SpecialActionEnv& env)
{
    // The acting troop may fall with its own target. It is only emptied here, not removed, because
    // the caller still works with its record; the CountMembers tests that follow then deny it
    // experience.
    if (gCode == code_ && gTroop == troop_) {
        troop().members.fill(0);
        return;
    }
    if (!doc_.sides().isTroopIndexValid(gCode, gTroop))
        return;
    SpecialLoseTroop(doc_, env.state, gCode, gTroop, -1, 0, code_);
    // The hex still names the removed troop, so its ground entry is cleared.
    doc_.setHexTroop(col, row, kSpecialGroundLayer, 0, 0);
}

void KVORTroopDestroyAction::executeOnTerrain(int col, int row, int slot, int damage, SpecialActionEnv& env)
{
    HexRecord& hex = doc_.map().getHex(col, row);
    const int owner = int(hex.owner1) - 1;
    // Attacking terrain owned by a treaty partner breaks the treaty, whether or not the facility
    // falls.
    if (owner >= 0 && owner < 8 && owner != side_ && doc_.sides().getSide(side_).HasTreatyWith(owner))
        breakTreaty(doc_, side_, owner);
    const int kind = SpecialHexKind(doc_, col, row);
    TroopRef ground;
    bool remembered = false;
    if (kind == kSpecialPillboxKind || kind == kSpecialBridgeKind) {
        PillboxRecord* p = kind == kSpecialPillboxKind ? SpecialPillboxAt(doc_, col, row) : nullptr;
        MakeshiftBridgeRecord* b = kind == kSpecialBridgeKind ? SpecialBridgeAt(doc_, col, row) : nullptr;
        uint8_t* value = p ? &p->value1 : (b ? &b->value1 : nullptr);
        // A missing record counts as destroyed. With value 30, damage 30 destroys the facility and
        // damage 29 leaves it at 1.
        const bool destroyed = !value || int(*value) - damage < 1;
        if (value)
            *value = destroyed ? 0 : uint8_t(*value - damage);
        // The troop on the bridge is noted while the bridge still stands and is lost only once the
        // old land is back.
        if (destroyed && kind == kSpecialBridgeKind)
            remembered = SpecialGroundTroop(doc_, col, row, ground);
        spend(slot);
        impactNotice(env, col, row, 0);
        if (destroyed)
            impactNotice(env, col, row, 1);
        if (kind == kSpecialPillboxKind) {
            if (destroyed)
                demolishAt(col, row, env);
            else if (troop().CountMembers() > 0)
                giveActionExperience(env);
        } else {
            if (destroyed) {
                SetMapChangedFlag(doc_, 1);
                if (b) {
                    hex.land = b->landUnder;
                    // Only the low byte was saved when the bridge was built, so the high byte
                    // stays as it is: 0x1200 with a saved 0x05 becomes 0x1205.
                    hex.extraState = uint16_t((hex.extraState & 0xFF00) | b->linkByte);
                    hex.linkTile = b->linkTileUnder;
                }
                // b points into the bridge list, so the saved values have to be copied back before
                // the record is removed.
                doc_.map().removeBridgeAt(col, row);
                hex.road = 0;
                if (remembered)
                    loseGroundTroop(col, row, ground.side, ground.index, env);
            }
            // If the acting troop stood on the bridge it has no members by now and gains nothing.
            if (troop().CountMembers() > 0)
                giveActionExperience(env);
        }
        MarkHexDirty(doc_, col, row);
        return;
    }
    // Without a road there is nothing left to destroy, and the order ends with no ammunition
    // spent.
    if (!doc_.map().hasRoad(col, row))
        return;
    const bool extra = doc_.map().hasHexExtraState(col, row);
    // The road must go before the move cost is asked below, so that the cost is that of the bare
    // land.
    hex.road = 0;
    SetMapChangedFlag(doc_, 1);
    if (extra && SpecialGroundTroop(doc_, col, row, ground)) {
        const WeaponInfo_t* gw = TroopWeapon(doc_, ground.side, ground.index);
        // A cost of 0 means the troop cannot be on this land without the road, so it is lost with
        // it.
        remembered = gw && HexMoveCost(doc_, col, row, MoveKind(*gw)) == 0;
    }
    impactNotice(env, col, row, 1);
    if (remembered)
        loseGroundTroop(col, row, ground.side, ground.index, env);
    if (troop().CountMembers() > 0)
        giveActionExperience(env);
    // Losing the road can make the hex unusable, and a mine mark does not stay on such a hex.
    if (hex.mineMark == 1 && !doc_.hexIsUsable(col, row))
        hex.ClearMarks();
    spend(slot);
    MarkHexDirty(doc_, col, row);
}

void KVORTroopDestroyAction::executeOnBase(int col, int row, int baseNo, int slot, int damage,
                                           SpecialActionEnv& env)
{
    BaseRecord& base = Base(doc_, baseNo);
    // The durability before the hit is kept because the garrison's losses are worked out from the
    // ratio of new to old.
    const int old = base.count;
    const int kind = LandKind(doc_, base.land);
    base.count = uint8_t(std::max(0, old - damage));
    TroopRef ground;
    // The troop is looked for before the base is marked destroyed, since the test needs a base
    // that is still operational.
    const bool remembered = base.count == 0 && base.IsOperational() && SpecialGroundFacilityKind(kind) &&
                            SpecialGroundTroop(doc_, col, row, ground);
    impactNotice(env, base.col, base.row, 0);

    const int owner = int(base.owner1) - 1;
    SideRecord& me = doc_.sides().getSide(side_);
    // For an unowned base the owner of the hex is the one offended, and only a treaty with that
    // side can be broken.
    if (owner < 0 || owner > 7) {
        const int hexOwner = int(doc_.map().getHex(col, row).owner1) - 1;
        if (hexOwner >= 0 && hexOwner < 8 && hexOwner != side_ && me.HasTreatyWith(hexOwner))
            breakTreaty(doc_, side_, hexOwner);
    } else if (IsFriendly(doc_, side_, owner)) {
        // Hitting a friendly side's base ends the alliance; hitting the side's own has no
        // diplomatic effect.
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
            // Rounded down: 40 member points in a base cut from 100 to 25 leave 40 * 25 / 100 =
            // 10.
            int left = t.SumMembers() * base.count / std::max(1, old);
            uint8_t strengths[10];
            for (size_t m = 0; m < 10; ++m) {
                // The remaining points fill the members from the first on, none above its present
                // strength: 10 points over members of 8 each become 8, 2, 0 and so on.
                const int take = std::min<int>(t.members[m], left);
                strengths[m] = uint8_t(take);
                left -= take;
            }
            // Rounding can leave nothing: 3 points at 20 of 100 give 0. Such a troop is removed
            // and its place in the base freed, since zero strengths alone would leave an empty
            // troop there.
            if (std::all_of(strengths, strengths + 10, [](uint8_t v) { return v == 0; })) {
                SpecialLoseTroop(doc_, env.state, oc, oi, side_, 0, code_);
                o = BaseOccupant{};
                continue;
            }
            t.SetMemberStrengths(doc_, oc, strengths, side_, 0);
        }
        // Everything below applies only to a base brought down to 0.
        return;
    }

    // The base is destroyed.
    if (IsHumanSide(doc_, side_))
        doc_.events().notifyTacticsPanel64(39);
    else if (owner >= 0 && owner < 8 && IsHumanSide(doc_, owner))
        doc_.events().notifyTacticsPanel64(42);
    SetMapChangedFlag(doc_, 1);
    // Must be read before the destroyed mark is set on the next line.
    const bool wasOperational = base.IsOperational();
    base.destroyed = 1;
    if (wasOperational && remembered)
        loseGroundTroop(col, row, ground.side, ground.index, env);
    bool first = true;
    for (BaseOccupant& o : base.occupants) {
        if (o.side1 == 0)
            continue;
        const int oc = int(o.side1) - 1, oi = int(o.index);
        // Code and index are copied out first, because the place is emptied before the troop is
        // removed, and it is emptied even when the troop index proves invalid.
        o = BaseOccupant{};
        if (!doc_.sides().isTroopIndexValid(oc, oi))
            continue;
        // No side is credited for these losses, unlike those in a base that survives. The first
        // valid occupant is booked with cause kind 0 and the others with 1.
        SpecialLoseTroop(doc_, env.state, oc, oi, -1, first ? 0 : 1, -1);
        first = false;
    }
    for (int layer = 0; layer < 6; ++layer) {
        TroopRef r;
        // Troops in the hex's alternate places are removed too, except those friendly to the
        // attacker.
        if (!doc_.getHexTroopAlt(col, row, layer, r) || IsFriendly(doc_, side_, SideOfCode(r.side)))
            continue;
        removeDestroyedTroop(doc_, r.side, r.index, false, code_, &env.state.outcome);
        doc_.setHexTroopAlt(col, row, layer, 0, 0);
    }
    // Without option 23 a destroyed base loses its owner. A capital is left out because its owner
    // is settled further down.
    if (!RuleOptionRaw(doc_, 23) && kind != kSpecialCapitalKind && base.owner1 != 0) {
        base.owner1 = 0;
        env.state.outcome.changeBits |= CHANGE_BASE_OWNER;
    }
    // A base on an objective marker: its loss counts for the victory check.
    const int marker = int(doc_.getHexOccupancy(col, row).mapRecord1) - 1;
    if (marker >= 0 && marker < 100 && doc_.map().mapRecords()[marker].bytes[36] != 0)
        env.state.outcome.changeBits |= CHANGE_KEY_TROOP;
    if (kind == kSpecialCapitalKind) {
        env.state.outcome.changeBits |= CHANGE_BASE_OWNER;
        const LandRecord& ruins = Land(doc_, kSpecialRuinsLand);
        HexRecord& hex = doc_.map().getHex(col, row);
        // A destroyed capital turns into ruins. Hex and base record must change land together,
        // since kind and limits are looked up through either of them.
        hex.land = hex.landAsLoaded = kSpecialRuinsLand;
        base.land = kSpecialRuinsLand;
        base.count = std::min(base.count, ruins.landValue1);
        // The ruins start with the strengthened maximum as their limit, not the ordinary full
        // value.
        base.landValue1 = ruins.landValue2;
        base.landValue3 = std::min(base.landValue3, ruins.landValue3);
        hex.linkTile = uint16_t(ruins.landValue8);
        // Option 25 hands the ruins to the attacker, stored one-based: side 2 becomes 3. Otherwise
        // they belong to nobody.
        base.owner1 = RuleOptionRaw(doc_, 25) ? uint8_t(side_ + 1) : 0;
    }
    MarkHexDirty(doc_, col, row);
}

void KVORTroopDestroyAction::execute(int a, int b, SpecialActionEnv& env)
{
    const HexPos at = UnpackCommandHex(a);
    if (!IsInsideMap(doc_, at.col, at.row))
        return;
    // b is the weapon slot: it sets the damage here and is charged for ammunition later. Damage is
    // taken first, while the acting troop is still untouched by the results.
    const int damage = troop().AttackStrength(doc_, b);
    const int baseNo = HexBaseNo(doc_, at.col, at.row);
    if (baseNo > 0 && baseNo <= BaseCount(doc_))
        executeOnBase(at.col, at.row, baseNo - 1, b, damage, env);
    else
        executeOnTerrain(at.col, at.row, b, damage, env);
    showHexCommand(env, at.col, at.row);
}

// --- Repair ---

void KVORTroopRepairAction::listTargets(std::vector<HexPos>& list, int col, int row)
{
    const WeaponInfo_t* w = weapon();
    if (!w || !(w->flags & 0x1100))
        return;
    SpecialForAround(doc_, col, row, [&](int d, HexPos p, int land, int kind) {
        const int full = Land(doc_, land).landValue1;
        bool target = false;
        // Kinds from 12 up are handled as bases, so without a valid base number they are no
        // target. An unowned or friendly base qualifies while it is below its land's full value.
        if (kind >= kSpecialCapitalKind) {
            const int b = HexBaseNo(doc_, p.col, p.row);
            if (b > 0 && b <= BaseCount(doc_)) {
                const BaseRecord& base = Base(doc_, b - 1);
                const int owner = int(base.owner1) - 1;
                target = (owner < 0 || IsFriendly(doc_, owner, side_)) && base.count < full;
            }
        } else if (kind == kSpecialPillboxKind || kind == kSpecialBridgeKind) {
            target = SpecialFacilityValue(doc_, p.col, p.row, kind) < full;
        }
        if (!target)
            return;
        if (d == 6 && SpecialSelfExcludedKind(kind))
            return;
        // A weapon with flag 0x0100 may reach out only to bridges and ground facilities. It can
        // repair a pillbox it stands on, but not one next to it.
        if (d < 6 && (w->flags & 0x0100) && !SpecialSelfExcludedKind(kind))
            return;
        list.push_back(p);
    });
}

bool KVORTroopRepairAction::checkTarget(int /*code*/, int /*troop*/, int col, int row, bool /*moved*/)
{
    return freeHexWithTarget(col, row, [&](std::vector<HexPos>& list) { listTargets(list, col, row); });
}

void KVORTroopRepairAction::execute(int col, int row, SpecialActionEnv& env)
{
    if (!IsInsideMap(doc_, col, row))
        return;
    const int amount = workAmount(10 * troop().CountMembers());
    const int b = HexBaseNo(doc_, col, row);
    if (b <= 0 || b > BaseCount(doc_)) {
        const int kind = SpecialHexKind(doc_, col, row);
        // The limit is the record's own maximum, which strengthening may have raised. It is
        // applied before the cast, so 60 + 80 with a maximum of 100 gives 100 and a large sum
        // cannot wrap around in the byte.
        if (PillboxRecord* p = kind == kSpecialPillboxKind ? SpecialPillboxAt(doc_, col, row) : nullptr)
            p->value1 = uint8_t(std::min(int(p->value2), p->value1 + amount));
        if (MakeshiftBridgeRecord* r = kind == kSpecialBridgeKind ? SpecialBridgeAt(doc_, col, row) : nullptr)
            r->value1 = uint8_t(std::min(int(r->value2), r->value1 + amount));
    } else {
        BaseRecord& base = Base(doc_, b - 1);
        base.count = uint8_t(std::min(int(base.landValue1), base.count + amount));
        // A destroyed base returns to service only when it reaches its land's full value. With a
        // full value of 100, a repair that ends at 90 raises the durability but leaves it
        // destroyed.
        if (base.count >= Land(doc_, base.land).landValue1 && base.IsDestroyed()) {
            SetMapChangedFlag(doc_, 1);
            base.destroyed = 0;
        }
    }
    MarkHexDirty(doc_, col, row);
    giveActionExperience(env);
    showHexCommand(env, col, row);
}

// --- Strengthen ---

void KVORTroopStrengthenAction::listTargets(std::vector<HexPos>& list, int col, int row)
{
    const WeaponInfo_t* w = weapon();
    if (!w || !(w->flags & 0x1000) || troop().SumEngineeringSupplies(doc_) <= 0)
        return;
    SpecialForAround(doc_, col, row, [&](int, HexPos p, int land, int kind) {
        const LandRecord& L = Land(doc_, land);
        // -1 stands for nothing to strengthen, which keeps it apart from a facility whose value is
        // 0.
        int v = -1;
        const int b = HexBaseNo(doc_, p.col, p.row);
        if (b > 0 && b <= BaseCount(doc_)) {
            const BaseRecord& base = Base(doc_, b - 1);
            const int owner = int(base.owner1) - 1;
            // Enemy bases are left out; unowned ones and those of any other side qualify.
            if (owner < 0 || !IsEnemy(doc_, side_, owner))
                v = base.count;
        } else if (kind == kSpecialPillboxKind || kind == kSpecialBridgeKind) {
            v = SpecialFacilityValue(doc_, p.col, p.row, kind);
        }
        // A damaged facility has to be repaired first. With a full value of 100 and a strengthened
        // maximum of 150, a value of 90 is refused, 100 to 149 is accepted and 150 is finished.
        if (v >= 0 && v >= L.landValue1 && v < L.landValue2)
            list.push_back(p);
    });
}

bool KVORTroopStrengthenAction::check(int col, int row, bool /*moved*/)
{
    return RuleOption(doc_, 24) &&
           freeHexWithTarget(col, row, [&](std::vector<HexPos>& list) { listTargets(list, col, row); });
}

void KVORTroopStrengthenAction::execute(int col, int row, SpecialActionEnv& env)
{
    if (!IsInsideMap(doc_, col, row))
        return;
    TroopRecord& t = troop();
    const int amount = workAmount(5);
    const int land = HexLandId(doc_, col, row);
    const int top = Land(doc_, land).landValue2;
    const int kind = LandKind(doc_, land);
    const int b = HexBaseNo(doc_, col, row);
    bool changed = true;
    if (b > 0 && b <= BaseCount(doc_)) {
        BaseRecord& base = Base(doc_, b - 1);
        // The maximum itself is raised, up to the land's limit, and the current value is then set
        // to it: 100 becomes 105 for both when engineers add 5.
        base.landValue1 = uint8_t(std::min(top, base.landValue1 + amount));
        base.count = base.landValue1;
    } else if (PillboxRecord* p = kind == kSpecialPillboxKind ? SpecialPillboxAt(doc_, col, row) : nullptr) {
        p->value2 = uint8_t(std::min(top, p->value2 + amount));
        p->value1 = p->value2;
    } else if (MakeshiftBridgeRecord* r =
                   kind == kSpecialBridgeKind ? SpecialBridgeAt(doc_, col, row) : nullptr) {
        r->value2 = uint8_t(std::min(top, r->value2 + amount));
        r->value1 = r->value2;
    } else {
        changed = false;
    }
    // If no base or record was found, the troop gains no experience and uses no supplies.
    if (changed) {
        giveActionExperience(env);
        t.UseEngineeringSupplies(doc_, 1);
        MarkHexDirty(doc_, col, row);
    }
    showHexCommand(env, col, row);
}

// --- Jamming ---

bool KVORTroopJammingAction::check(int /*col*/, int /*row*/, bool /*moved*/)
{
    // Needs option 31 and a slot found by FindKind10Slot; position does not matter, as execute
    // works around the troop's own hex.
    return RuleOption(doc_, 31) && troop().FindKind10Slot(doc_) >= 0;
}

void KVORTroopJammingAction::execute(int /*a*/, int /*b*/, SpecialActionEnv& env)
{
    TroopRecord& t = troop();
    const int slot = t.FindKind10Slot(doc_);
    const WeaponInfo_t* w = weapon();
    if (slot < 0 || !w)
        return;
    KVORHexRangeCheckEnemy enemies(doc_, side_);
    // Collecting is needed to reach every troop in range. Unseen troops are included, and only
    // real enemies count, not sides that are merely not friendly.
    enemies.setCollect(true);
    enemies.setVisibleOnly(false);
    enemies.setNonFriendlyCounts(false);
    enemies.run(t.col, t.row, w->GetSlotArmsValue1(doc_, slot));
    const HexPositionList& found = enemies.getPositionList();
    for (int i = 0; i < found.Count(); ++i) {
        const int64_t key = found.At(i).key;
        // Undoes the packing of the key: 0x00070002 is code 2, index 7.
        const int jc = int(int16_t(key & 0xFFFF));
        const int ji = int((uint32_t(key) >> 16) & 0xFFFF);
        // Codes from 100 up are left alone, and the index is tested before the record is touched.
        if (jc >= 100 || !doc_.sides().isTroopIndexValid(jc, ji))
            continue;
        const WeaponInfo_t* jw = TroopWeapon(doc_, jc, ji);
        if (jw && jw->GetLayer() == 5)
            continue;
        // One bit per jamming side: side 3 sets 0x08. Bits set by other sides are kept.
        Troop(doc_, jc, ji).blinded |= uint8_t(1u << side_);
    }
    if (t.ammo[size_t(slot)] > 0)
        --t.ammo[size_t(slot)];
    giveActionExperience(env);
    // Both refreshes come after the blinded bits are set, so that they work from the new state.
    refreshFogOfWar(doc_);
    refreshTroopLayers(doc_);
}

std::unique_ptr<KVORTroopAction> MakeSpecialAction(KVORDocument& doc, int command, int code, int troop)
{
    switch (command) {
    case 103:
        return std::make_unique<KVORTroopDestroyAction>(doc, code, troop);
    case 105:
        return std::make_unique<KVORTroopRepairAction>(doc, code, troop);
    case 106:
        return std::make_unique<KVORTroopStrengthenAction>(doc, code, troop);
    case 110:
        return std::make_unique<KVORTroopBuildBridgeAction>(doc, code, troop);
    case 114:
        return std::make_unique<KVORTroopJammingAction>(doc, code, troop);
    default:
        // An unknown command gives null, which both functions below turn into false.
        return nullptr;
    }
}

bool CheckSpecialAction(KVORDocument& doc, int command, int code, int troop, int col, int row, bool moved)
{
    const std::unique_ptr<KVORTroopAction> action = MakeSpecialAction(doc, command, code, troop);
    if (!action)
        return false;
    // Repair asks for its target rather than the plain check.
    if (command == 105)
        return static_cast<KVORTroopRepairAction&>(*action).checkTarget(code, troop, col, row, moved);
    return action->check(col, row, moved);
}

bool ExecuteSpecialAction(KVORDocument& doc, SpecialActionEnv& env, int command, int code, int troop,
                          int param1, int param2)
{
    const std::unique_ptr<KVORTroopAction> action = MakeSpecialAction(doc, command, code, troop);
    if (!action)
        return false;
    // The parameters depend on the command: destroy takes a packed hex and a weapon slot, the
    // bridge two packed hexes, repair and strengthen a col and a row, and jamming ignores both.
    // True means the action was run, even if execute returned early without effect.
    action->execute(param1, param2, env);
    return true;
}

} // namespace ov::rules
