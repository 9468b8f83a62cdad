// Missile launch and strike.
#include "rules/battle/missiles.h"

#include "rules/actions/after_move_exec.h"
#include "rules/battle/battle_calc.h"
#include "rules/commands/command_rules.h"
#include "rules/battle/level_notes.h"
#include "rules/map/map_state.h"
#include "rules/moves/move_hazards.h"
#include "rules/search/move_now_turn.h"
#include "rules/actions/facility_actions.h"
#include "host/base/log.h"

#include <memory>
#include <vector>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ov::rules {

namespace turnphase = ov::model::turnphase;

using namespace ov::model;

namespace {
// Runs missiles as troop records in a side's second array, addressed as side + 100. launchMissile
// fills the first invalid entry, charges the launcher and calls strikeMissile at once, which
// fights a battle against the hex and zeroes the entry. flyMissile instead moves an entry that is
// already there: it picks an end hex within reach, walks the route through interception, then
// charges fuel. It does not strike; its result says whether the missile stands on or beside the
// target.
int FreeSecondArrayEntry(KVORDocument& doc, int side)
{
    for (int i = 0; i < TroopCount(doc, side + 100); ++i)
        if (!Troop(doc, side + 100, i).IsValid())
            return i;
    return -1;
}
} // namespace

bool launchMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                   int side, int troop, int targetCol, int targetRow, int weapon, int slot)
{
    const WeaponInfo_t& mw = WeaponInfo(doc, weapon);
    const int index = FreeSecondArrayEntry(doc, side);
    // The second array has the room the game gave it when it was loaded; a
    // launch that finds it full is refused before anything is spent.
    if (index < 0 || !mw.isDefined) {
        OV_LOG_WARN("rules", "missile launch of side %d refused: %s", side,
                     index < 0 ? "no free missile entry" : "unknown missile weapon");
        return false;
    }
    TroopRecord& t = Troop(doc, side, troop);
    TroopRecord m;
    m.presence = 1;
    std::snprintf(m.name.data(), m.name.size(), "%s", mw.name ? mw.name : "");
    m.weaponNo = mw.number;
    // Each present member of the launcher becomes one missile member at full strength, up to 10: a
    // launcher with 3 members sends 3.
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

    // Read before experience is added, because noteLevelUp compares the levels before and after.
    const int expBefore = t.GetExperience();
    if (slot >= 0 && slot < 5 && t.ammo[size_t(slot)] > 0)
        --t.ammo[size_t(slot)];
    t.AddExperience(doc, 50);
    if (const WeaponInfo_t* w = t.Weapon(doc); w && slot >= 0 && slot < 5)
        t.slotWait[size_t(slot)] = uint8_t(std::max(0, w->GetSlotArmsValue6(doc, slot)));

    // Saved around the strike so the outcome names the same acting troop afterwards, whatever the
    // strike's battle records there.
    const int acting = state.outcome.actingTroop;
    strikeMissile(doc, state, link, settings, side, index, targetCol, targetRow);
    state.outcome.actingTroop = acting;

    noteLevelUp(doc, link, side, troop, t.col, t.row, expBefore, t.GetExperience(), settings.levelEffect);
    t.flags |= TROOP_ACTED;
    if (t.IsInBase()) {
        int b = HexBaseNo(doc, t.col, t.row);
        // The launcher leaves its base: occupants store the side plus one, and the matching entry
        // is emptied along with the flag below.
        if (b > 0)
            for (BaseOccupant& o : Base(doc, b - 1).occupants)
                if (o.side1 == side + 1 && o.index == troop)
                    o = BaseOccupant{};
        t.flags &= uint16_t(~TROOP_IN_BASE);
    }
    const WeaponInfo_t* w = t.Weapon(doc);
    TroopRef ref;
    // Puts the launcher on its map layer only when no troop is there, so another troop's entry is
    // not overwritten.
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
    // The target hex is packed with the column in the low byte and the row above it: column 5, row
    // 3 gives 0x0305.
    SetDefender(doc, r, kHexTargetCode, (col & 0xFF) | ((row & 0xFF) << 8));
    ChooseSlots(doc, r);
    // Set after ChooseSlots, so its choice cannot replace this, and before Calculate, so the
    // forecast is made with no slot for the target.
    r.half[1].slot = kNoSlot;
    Calculate(doc, r);
    executeAction(doc, r, state, link, settings);
    // With bombing the strike also hits a facility, road or base there.
    if (RuleOption(doc, kOption21Bombing)) {
        // Works on the missile's own entry, so it has to run before that entry is zeroed below.
        KVORTroopDestroyAction destroy(doc, code, missile);
        if (destroy.isBombTarget(col, row)) {
            SpecialActionEnv env{state, link, settings, CMD_LAUNCH_MISSILE};
            destroy.execute(PackCommandHex(col, row), r.half[0].slot, env);
        }
    }

    TroopRecord& m = Troop(doc, code, missile);
    const WeaponInfo_t* w = m.Weapon(doc);
    TroopRef ref;
    // The map entry is cleared only if it names this very missile. A missile straight from
    // launchMissile was never put on the map, and its position is the launcher's hex.
    if (w && HexTroop(doc, m.col, m.row, w->GetLayer(), ref) && ref.side == code && ref.index == missile)
        doc.setHexTroop(m.col, m.row, w->GetLayer(), 0, 0);
    MarkHexDirty(doc, col, row);
    if (doc.turn().phase().GetPhase() != turnphase::COMMANDS)
        Notify(link, DamageNote{{col, row}});
    // m refers to the array entry itself, so this empties the entry; the steps after it use only
    // the side and the target hex.
    m = TroopRecord();
    if (doc.hasTreatyWithHexOwner(side, col, row)) {
        // The map stores the owner as side plus one.
        int owner = doc.map().getHex(col, row).owner1 - 1;
        breakTreaty(doc, side, owner);
        SendRequestAndWait(doc, link, REQ_WARNING, 14);
    }
}

namespace {

// Needs both the presence mark and a living member; flyMissile asks before the flight, after each
// interception and once more after the walk.
bool MissileAlive(const TroopRecord& m)
{
    return m.presence == 1 && m.CountMembers() > 0;
}

void MissileNotifyWalked(ScreenLink& link, const std::vector<HexPos>& walked)
{
    if (!walked.empty())
        Notify(link, RouteWalkedNote{walked.front(), walked.back()});
}

} // namespace

bool flyMissile(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                int side, int missile, int col, int row, const KVOROptimizeProc* map, MissileFlight* flight)
{
    MissileFlight local;
    MissileFlight& out = flight ? *flight : local;
    const int code = side + 100;
    if (side < 0 || side > 7 || !doc.sides().isTroopIndexValid(code, missile))
        return false;
    TroopRecord& m = Troop(doc, code, missile);
    const WeaponInfo_t* w = m.Weapon(doc);
    if (!w || !MissileAlive(m))
        return false;
    // Already on the target: success with no fuel spent and moved left false.
    if (m.col == col && m.row == row)
        return true;
    const int layer = w->GetLayer();
    const int reach = m.GetMoveRange(doc);

    // The command's route map, or one of the missile's own for this flight.
    std::unique_ptr<KVOROptimizeProc> own;
    if (!map) {
        own = std::make_unique<KVOROptimizeProc>(doc, side, m.col, m.row, MoveKind(*w), layer);
        // Limited by fuel rather than by reach, as the route to the target may be longer than this
        // move; the loop below picks the part within reach.
        own->setMoveLimit(m.fuel);
        own->buildMaps();
        map = own.get();
    }
    std::vector<HexPos> toTarget;
    map->getRoute(col, row, toTarget, -1);
    HexPos best{-1, -1};
    // Keeps the last route hex within reach: with costs 2, 4 and 7 and a reach of 5 it is the
    // second. Negative costs are skipped.
    for (const HexPos& h : toTarget) {
        const int64_t c = map->getRouteCost(h.col, h.row, -1);
        if (c >= 0 && c <= reach)
            best = h;
    }
    if (best.col < 0)
        return false;
    KVORHexRangeOptimizeMoveNowTurn near(doc, *map, reach);
    near.run(best.col, best.row, reach);
    int ec = 0, er = 0;
    if (near.getPositionList().IsEmpty() || !near.getPosition(0, ec, er))
        return false;
    const HexPos end{ec, er};
    std::vector<HexPos> route;
    if (!map->getRoute(end.col, end.row, route, -1))
        return false;

    const HexPos start{m.col, m.row};
    TroopRef on;
    // Takes the missile off the map for the walk, but only if the entry is its own; it is put down
    // again after the fuel is charged.
    if (HexTroop(doc, start.col, start.row, layer, on) && on.side == code && on.index == missile) {
        doc.setHexTroop(start.col, start.row, layer, 0, 0);
        MarkHexDirty(doc, start.col, start.row);
    }
    m.flags &= uint16_t(~(TROOP_ACTED | TROOP_RESERVE));
    out.moved = true;
    HexPos lastFree = start;
    std::vector<HexPos> walked{start};
    size_t passed = 0;
    BattleForecastRecord action;
    for (const HexPos& h : route) {
        walked.push_back(h);
        if (map->getRouteCost(h.col, h.row, -1) > reach)
            break;
        ++passed;
        // Hexes held by a troop on this layer are flown over: they cause no interception test and
        // do not become the last free hex.
        if (!HexTroop(doc, h.col, h.row, layer, on)) {
            lastFree = h;
            if (RuleOption(doc, kOption41Interception) && isInterceptedAt(doc, h.col, h.row, code, missile)) {
                // Interception works with the troop's record, so the missile is placed on this hex
                // for the moment and goes back to the start if it survives.
                m.col = uint8_t(lastFree.col), m.row = uint8_t(lastFree.row);
                std::vector<int64_t> list;
                if (listInterceptors(doc, side, code, missile, list)) {
                    MissileNotifyWalked(link, walked);
                    // The stretch so far has been reported, so the next one starts here.
                    walked.assign(1, h);
                    performInterception(doc, state, link, settings, code, missile, 100, list, action);
                    if (!MissileAlive(m)) {
                        out.destroyed = true;
                        out.destroyedAt = h;
                        break;
                    }
                }
                MarkHexDirty(doc, h.col, h.row);
                m.col = uint8_t(start.col), m.row = uint8_t(start.row);
            }
        }
        // The end hex is taken even when a troop stands on it.
        if (h == end) {
            lastFree = end;
            break;
        }
    }
    // A missile lost on the way stops here, before scouting and the fuel charge.
    if (!MissileAlive(m))
        return false;
    MissileNotifyWalked(link, walked);
    for (size_t i = 0; i < passed && i < route.size(); ++i)
        scoutAround(doc, route[i].col, route[i].row, code, missile);
    m.col = uint8_t(lastFree.col), m.row = uint8_t(lastFree.row);
    // Computed in 64 bits and held at zero: fuel 30 with cost 12 leaves 18, and a cost of 40
    // leaves 0 instead of wrapping.
    m.fuel = uint16_t(std::max<int64_t>(
        0, int64_t(m.fuel) - std::max<int64_t>(0, map->getRouteCost(lastFree.col, lastFree.row, -1))));
    const bool onTarget = m.col == col && m.row == row;
    // An empty tank matters only away from the target. The map entry is already gone, so clearing
    // presence is enough.
    if (m.fuel == 0 && !onTarget) {
        m.presence = 0;
        out.removed = true;
        return false;
    }
    // On the target hex the missile is not entered on the map.
    if (onTarget && !out.destroyed)
        return true;
    if (!HexTroop(doc, m.col, m.row, layer, on))
        doc.setHexTroop(m.col, m.row, layer, code, missile);
    if (out.destroyed)
        return false;
    for (int d = 0; d < 6; ++d)
        if (Neighbour(doc, m.col, m.row, d) == HexPos{col, row})
            return true;
    return false;
}

} // namespace ov::rules
