// Special troop actions: bridges, repair, strengthening and jamming, and
// the factory of all of them (the destroy action has its own file).
//
// Facility values: a pillbox or makeshift bridge keeps its current and
// maximum value in its record; a base keeps its durability in `count`, its
// maximum in the byte after it and a third value after that. A terrain's
// full value, strengthened maximum and third value are its land values 1, 2
// and 3; its shape is land value 8.
#include "rules/actions/facility_actions.h"
#include "rules/actions/facility_action_helpers.h"

#include "model/base_table.h"
#include "model/game_document.h"
#include "rules/actions/after_move_exec.h"
#include "rules/actions/bridge_shape.h"
#include "rules/battle/level_notes.h"
#include "rules/map/map_state.h"
#include "rules/search/threat_checks.h"
#include "rules/map/situation_history.h"
#include "rules/map/troop_queries.h"
#include "rules/turn/victory.h"

#include <algorithm>
#include <memory>

namespace ov::rules {

using namespace ov::model;

using namespace special;

// Carries out the commands that work on the map, its facilities and enemy troops, all through the
// shared document. CheckSpecialAction and ExecuteSpecialAction each make a short-lived action for
// one troop by command code, call it and drop it, so nothing passes from the check to the
// execution except the document itself. The checks apply the rules on units, supplies, ownership
// and occupied hexes. The execute methods repeat few of these, so a caller has to check first.
// Bridge, repair and strengthening share the helpers below for experience, work amount and the
// dialog.
bool KVORTroopAction::otherTroopOnHex(int col, int row)
{
    const WeaponInfo_t* w = weapon();
    return w && IsVisibleTroopOnHex(doc_, col, row, w->GetLayer(), code_, troop_);
}

void KVORTroopAction::giveActionExperience(SpecialActionEnv& env)
{
    TroopRecord& t = troop();
    // Read before the award, because the level note compares the experience before and after it.
    const int before = t.GetExperience();
    t.AddActionExperience(doc_);
    noteLevelUp(doc_, env.link, code_, troop_, t.col, t.row, before, t.GetExperience(),
                env.settings.levelEffect);
}

// Occupancy is tested first, so the lister runs only on a hex without another visible troop. An
// empty list means that the command is not possible.
bool KVORTroopAction::freeHexWithTarget(int col, int row,
                                        const std::function<void(std::vector<HexPos>&)>& listTargets)
{
    if (otherTroopOnHex(col, row))
        return false;
    std::vector<HexPos> list;
    listTargets(list);
    return !list.empty();
}

// The caller sets the engineer rate: repair passes ten per member, so 6 members give 60, while
// strengthening passes a flat 5. Other units, and a troop without a weapon, add their strength
// percentage in both cases.
int KVORTroopAction::workAmount(int engineers)
{
    const WeaponInfo_t* w = weapon();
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
    if (!IsInsideMap(doc_, col, row) || !(Land(doc_, HexLandId(doc_, col, row)).flags & 0x20))
        return false;
    const LandRecord& bridge = Land(doc_, kSpecialBridgeLand);
    std::vector<TroopRef> list;
    ListHexTroops(doc_, col, row, list);
    for (const TroopRef& r : list) {
        const WeaponInfo_t* w = TroopWeapon(doc_, r.side, r.index);
        // A move cost of 0 on the bridge land bars that kind of movement, so a single such troop
        // blocks the hex, as does one whose weapon or move kind is unknown. A hex without troops
        // passes.
        const int kind = w ? MoveKind(*w) : -1;
        if (kind < 0 || kind >= kMoveTypeCount || bridge.moveCost[kind] == 0)
            return false;
    }
    return true;
}

void KVORTroopBuildBridgeAction::listStartHexes(std::vector<HexPos>& list, int col, int row)
{
    for (int d = 0; d < 6; ++d) {
        const HexPos p = Neighbour(doc_, col, row, d);
        // A negative column means there is no neighbour in this direction; it is tested first so
        // that no query is made for it.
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
    // Without adjacent hexes there is no crossing direction, and the list stays as it was.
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
    // More than 2 supplies means at least the 3 that execute uses up; execute does not test the
    // amount again.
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
    // The record must be filled before the hex is overwritten, as it keeps the old land, link tile
    // and extra state. Current and maximum value both start at the bridge land's full value.
    MakeshiftBridgeRecord r{
        bridge.col, bridge.row, full, full, hex.land, uint8_t(hex.linkTile), uint8_t(hex.extraState)};
    hex.land = kSpecialBridgeLand;
    hex.landAsLoaded = kSpecialBridgeLand;
    hex.extraState = 0;
    doc_.map().noteTerrainChanged();
    TroopRecord& t = troop();
    int entry = 0, exit = 0;
    // The shape joins the troop's present hex to the far hex, so the troop must still stand on the
    // near side when this runs.
    BridgeDirections(doc_, bridge, HexPos{t.col, t.row}, far, entry, exit);
    hex.linkTile = uint16_t(BridgeShape(entry, exit));
    doc_.map().addBridge(r);
    giveActionExperience(env);
    t.UseEngineeringSupplies(doc_, 3);
    SetMapChangedFlag(doc_, 1);
    MarkHexDirty(doc_, bridge.col, bridge.row);
    Notify(env.link, BridgeMarkNote{{bridge.col, bridge.row}});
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
        if (kind >= kSpecialCapitalKind) {
            const int b = HexBaseNo(doc_, p.col, p.row);
            if (b > 0 && b <= BaseCount(doc_)) {
                const BaseRecord& base = Base(doc_, b - 1);
                // Owners are stored plus one: 0 gives -1, a base without an owner, which may be
                // repaired like a friendly one.
                const int owner = int(base.owner1) - 1;
                target = (owner < 0 || IsFriendly(doc_, owner, side_)) && base.count < full;
            }
        } else if (kind == kSpecialPillboxKind || kind == kSpecialBridgeKind) {
            target = SpecialFacilityValue(doc_, p.col, p.row, kind) < full;
        }
        if (!target)
            return;
        // Directions 0 to 5 are the neighbours and 6 is the centre hex, where the self-excluded
        // kinds are no target.
        if (d == 6 && SpecialSelfExcludedKind(kind))
            return;
        // A weapon with flag 0x0100 reaches only the self-excluded kinds on neighbouring hexes,
        // even if it also has 0x1000; other kinds it can repair only from their own hex.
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
        // The sum is taken as an int and capped before it is narrowed to a byte: 230 + 60 with a
        // maximum of 250 gives 250, where a byte sum would wrap to 34.
        if (PillboxRecord* p = kind == kSpecialPillboxKind ? SpecialPillboxAt(doc_, col, row) : nullptr)
            p->value1 = uint8_t(std::min(int(p->value2), p->value1 + amount));
        if (MakeshiftBridgeRecord* r = kind == kSpecialBridgeKind ? SpecialBridgeAt(doc_, col, row) : nullptr)
            r->value1 = uint8_t(std::min(int(r->value2), r->value1 + amount));
    } else {
        BaseRecord& base = Base(doc_, b - 1);
        // The cap is the base's own maximum, which strengthening can raise above the land's full
        // value. With a full value of 40 and a maximum of 60, a base at 35 that gets 50 ends at
        // 60, although listTargets offers it only while it is below 40.
        base.count = uint8_t(std::min(int(base.landValue1), base.count + amount));
        // A destroyed base returns to use at the land's full value, not at its own maximum, which
        // may be higher. Income is regained only on this change, so repairing a working base does
        // not add it again.
        if (base.count >= Land(doc_, base.land).landValue1 && base.IsDestroyed()) {
            SetMapChangedFlag(doc_, 1);
            base.destroyed = 0;
            gainBaseIncome(doc_, base.owner1, base.land);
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
        // -1 stands for no facility that may be strengthened, including a base owned by an enemy.
        int v = -1;
        const int b = HexBaseNo(doc_, p.col, p.row);
        if (b > 0 && b <= BaseCount(doc_)) {
            const BaseRecord& base = Base(doc_, b - 1);
            const int owner = int(base.owner1) - 1;
            if (owner < 0 || !IsEnemy(doc_, side_, owner))
                v = base.count;
        } else if (kind == kSpecialPillboxKind || kind == kSpecialBridgeKind) {
            v = SpecialFacilityValue(doc_, p.col, p.row, kind);
        }
        // Only an undamaged facility qualifies. With land values 40 and 60, a value of 39 has to
        // be repaired first, 40 to 59 can be strengthened, and 60 is already at the top.
        if (v >= 0 && v >= L.landValue1 && v < L.landValue2)
            list.push_back(p);
    });
}

bool KVORTroopStrengthenAction::check(int col, int row, bool /*moved*/)
{
    return RuleOption(doc_, kOption24Strengthen) &&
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
        // The maximum is raised and the current value is then set to it, so any gap is filled as
        // well: 42 of 45 with an amount of 5 becomes 50 of 50. Pillboxes and bridges below follow
        // the same rule.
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
    // Experience and the one supply are settled only if a facility was found; the dialog is shown
    // either way.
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
    return RuleOption(doc_, kOption31Scouting) && troop().FindKind10Slot(doc_) >= 0;
}

// Both parameters are ignored: the jamming is centred on the troop's own hex, with the range taken
// from its jamming slot.
void KVORTroopJammingAction::execute(int /*a*/, int /*b*/, SpecialActionEnv& env)
{
    TroopRecord& t = troop();
    const int slot = t.FindKind10Slot(doc_);
    const WeaponInfo_t* w = weapon();
    if (slot < 0 || !w)
        return;
    KVORHexRangeCheckEnemy enemies(doc_, side_);
    enemies.setCollect(true);
    enemies.setVisibleOnly(false);
    enemies.setNonFriendlyCounts(false);
    enemies.run(t.col, t.row, w->GetSlotArmsValue1(doc_, slot));
    const HexPositionList& found = enemies.getPositionList();
    for (int i = 0; i < found.Count(); ++i) {
        // The key packs the side code in the low 16 bits and the troop index in the high 16, so
        // 327682 is side 2, troop 5.
        const int64_t key = found.At(i).key;
        const int jc = int(int16_t(key & 0xFFFF));
        const int ji = int((uint32_t(key) >> 16) & 0xFFFF);
        if (jc >= 100 || !doc_.sides().isTroopIndexValid(jc, ji))
            continue;
        const WeaponInfo_t* jw = TroopWeapon(doc_, jc, ji);
        if (jw && jw->GetLayer() == 5)
            continue;
        // One bit for each jamming side, so several sides can jam the same troop without clearing
        // each other's mark.
        Troop(doc_, jc, ji).blinded |= uint8_t(1u << side_);
    }
    // One round is spent even if no troop was found; the test keeps an empty slot from wrapping
    // round.
    if (t.ammo[size_t(slot)] > 0)
        --t.ammo[size_t(slot)];
    giveActionExperience(env);
    refreshFogOfWar(doc_);
    refreshTroopLayers(doc_);
}

// The action keeps a reference to the document and must not outlive it.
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
    // Repair cannot come this way, because it does not override check and would get the base
    // class's false.
    return action->check(col, row, moved);
}

// True means only that the command is known: an execute that returns early, such as a bridge on an
// unsuitable hex, still gives true. The parameters' meaning depends on the command, packed hexes
// for 110 but column and row for 105 and 106.
bool ExecuteSpecialAction(KVORDocument& doc, SpecialActionEnv& env, int command, int code, int troop,
                          int param1, int param2)
{
    const std::unique_ptr<KVORTroopAction> action = MakeSpecialAction(doc, command, code, troop);
    if (!action)
        return false;
    action->execute(param1, param2, env);
    return true;
}

} // namespace ov::rules
