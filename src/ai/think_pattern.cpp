/*
 * Turns one troop's plan into game commands, and supplies the route maps, target scoring and
 * exchange forecasts that plans are made from. run() drives it: it gets a full map if one is
 * needed, looks for a plan, and carries it out through moveToward(), attackTarget() or
 * holdPosition(). These move and attack steps end in executeOrder(), which wraps the command
 * between beginCommand and endCommand and then refreshes the shared grounds, the counters and the
 * strategic analysis. Maps are built on first use and may be lent by the caller, so one search can
 * serve several patterns. Orders given to escorts or to a blocking troop can change the document
 * in mid-plan, so the acting troop is checked again after them.
 */
#include "ai/think_pattern.h"

#include "ai/land_sets.h"
#include "ai/move_ranges.h"
#include "ai/strategic_analysis.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/battle/battle_calc.h"
#include "rules/map/capital_maps.h"
#include "rules/commands/command_cycle.h"
#include "rules/commands/command_rules.h"
#include "rules/moves/route_walk.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace ov::ai {

using namespace ov::rules;

namespace {
// A troop's full map: troops marked, a safe table, the strategic area kept
// to and known mines avoided, within the budget.
void SetFullMapSettings(KVOROptimizeProc& m, int budget)
{
    m.setMoveLimit(budget);
    m.setMarkTroops(true);
    m.setSafeRoute(true);
    m.setAreaLimit(true);
    m.setAvoidMines(true);
}
} // namespace

// Answers a reach question with the settings BuildFullMap uses and the whole fuel as budget, but
// hands the test to the search itself and keeps no map afterwards.
bool FullMapReachesSafely(KVORDocument& doc, int side, int troop, int64_t limit,
                          const std::function<bool(size_t hex)>& accepts)
{
    KVOROptimizeProc m(doc, side, troop);
    SetFullMapSettings(m, TroopFuel(doc, side, troop));
    return m.reachesSafely(limit, accepts, ThinkState().grounds);
}

// A negative origin column means the search starts from the troop's own position. A map from
// another origin gets its own memo kind, so its tables do not mix with those of the troop's
// ordinary full map. Stop hexes are marked after the build because isStopHex and the later
// final-hex searches read those marks.
MapSlot BuildFullMap(KVORDocument& doc, int side, int troop, int budget, HexPos origin)
{
    auto m = std::make_unique<KVOROptimizeProc>(doc, side, troop);
    if (origin.col >= 0)
        m->setOrigin(origin);
    SetFullMapSettings(*m, budget);
    // A troop's map often searches what its last one did (another troop's
    // command changed nothing it reads): the memo gives the same tables.
    m->buildMaps(MapMemo(side, troop, origin.col >= 0 ? MapKind::FullOrigin : MapKind::Full),
                 &ThinkState().grounds);
    m->markStopHexes(false);
    NoteMapBuilt(*m);
    return m;
}

// Call this after buildMaps, since the memo use and the queue peak are read from the finished map.
// The peak is a maximum over the maps, the other two are running sums.
void NoteMapBuilt(const KVOROptimizeProc& map)
{
    ThinkStats& s = ThinkState().stats;
    ++s.mapsBuilt;
    s.mapsReused += map.tablesFromMemo();
    s.queuePeak = std::max(s.queuePeak, int(map.queuePeak()));
}

// Used as the budget of the long-range maps, so they cover what the fuel allows over several turns
// and not just this turn's move range. Callers compare route costs with the move range themselves.
int TroopFuel(KVORDocument& doc, int side, int troop)
{
    return Troop(doc, side, troop).fuel;
}

namespace {

bool IsOwnHex(const TroopRecord& t, int col, int row)
{
    return t.col == col && t.row == row;
}

// A missing weapon record counts as worth nothing, which makes its side of an exchange score zero.
int UnitValue(const WeaponInfo_t* w)
{
    return w ? w->unitPrice : 0;
}

// A base can resupply troops of the side on the layer.
bool BaseSupplies(KVORDocument& doc, int base, int side, int layer)
{
    // owner1 holds the side index plus one, with 0 for an unowned base, hence the subtraction
    // before the friend test. The layer range is checked before the shift, as the weapon's layer
    // is used as a bit number in the land's mask.
    const auto& b = Base(doc, base);
    if (b.owner1 == 0 || !IsFriendly(doc, side, b.owner1 - 1) || !b.IsOperational() || layer < 0 || layer > 5)
        return false;
    return (Land(doc, b.land).layerMask[0] >> layer) & 1;
}

// Longest range among the loaded slots that have an attack value against the layer. A result of 0
// means the troop cannot fire at that layer, so callers test for more than 0 before comparing
// distances.
int FireRange(KVORDocument& doc, int side, int troop, int layer, bool afterMove)
{
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    if (!w || !t.IsValue58NotAtHundred(doc))
        return 0;
    int best = 0;
    for (int s = 0; s < 5; ++s) {
        if (!t.IsSlotLoaded(doc, s) || w->GetSlotAttack(doc, s, layer) <= 0)
            continue;
        // Slots with this flag can fire only from where the troop already stands, so they drop out
        // of the range after a move.
        if (!afterMove && (w->GetSlotArmsFlags(doc, s) & 0x80))
            continue;
        best = std::max(best, w->GetSlotArmsValue1(doc, s));
    }
    return best;
}

} // namespace

KVORThinkTroopPattern::KVORThinkTroopPattern(KVORDocument& doc, int side, int troop, int param)
    : doc_(doc), side_(side), troop_(troop), param_(param)
{
}

TroopRecord& KVORThinkTroopPattern::troop()
{
    return Troop(doc_, side_, troop_);
}

const WeaponInfo_t* KVORThinkTroopPattern::weapon()
{
    return TroopWeapon(doc_, side_, troop_);
}

// The pattern borrows all three and owns none of them. A slot may still be empty: the ensure
// methods fill it on first use, so the map stays with the caller for the next pattern. With a null
// slot the pattern fills its own.
void KVORThinkTroopPattern::setMaps(KVOROptimizeProc* full, MapSlot* routeSlot, MapSlot* plainSlot)
{
    full_ = full;
    routeSlot_ = routeSlot;
    plainSlot_ = plainSlot;
}

bool KVORThinkTroopPattern::canAct()
{
    return canTroopAct(doc_, side_, troop_, false);
}

// Returns true when the troop needs no further pattern: its side is gone, it is inactive, it has
// acted, it is marked done, or the pattern set finished_. False leaves it open for another
// attempt.
bool KVORThinkTroopPattern::run()
{
    // The search is skipped when the caller lent a map, when a source for one is set, or when the
    // pattern works without maps.
    if (!full_ && !fullSource_ && needsMaps()) {
        ownFull_ = BuildFullMap(doc_, side_, troop_, TroopFuel(doc_, side_, troop_));
        full_ = ownFull_.get();
    }
    if (canAct()) {
        // An action from the present hex is tried first. The search for a plan elsewhere runs only
        // if that finds nothing, and carryOut() depends on one of the two having succeeded.
        bool ok = tryInPlace();
        if (!ok)
            ok = searchPlan();
        if (ok)
            carryOut();
    }
    // The order just carried out may have ended the side, so this is settled before the troop's
    // record is read for the answer.
    if (side_ < 8 && !IsSideAlive(doc_, side_))
        return true;
    const TroopRecord& t = troop();
    return !t.IsActive() || t.HasActed() || (t.flags & ov::model::TROOP_AI_DONE) || finished_;
}

// Differs from the full map by leaving out the limit to the strategic area, so it can give routes
// the full map refuses. It is built once and then reused from the slot.
KVOROptimizeProc* KVORThinkTroopPattern::ensureRouteMap()
{
    MapSlot& slot = routeSlot_ ? *routeSlot_ : ownRoute_;
    if (!slot) {
        slot = std::make_unique<KVOROptimizeProc>(doc_, side_, troop_);
        slot->setMoveLimit(TroopFuel(doc_, side_, troop_));
        slot->setMarkTroops(true);
        slot->setSafeRoute(true);
        slot->setAvoidMines(true);
        slot->buildMaps(MapMemo(side_, troop_, MapKind::Route), &ThinkState().grounds);
        slot->markStopHexes(false);
        NoteMapBuilt(*slot);
    }
    return slot.get();
}

// Sets only the move limit, with none of the options for troops, safety, area or mines.
// moveToward() falls back on it when the full map has no route, and its stop hexes are not marked.
KVOROptimizeProc* KVORThinkTroopPattern::ensurePlainMap()
{
    MapSlot& slot = plainSlot_ ? *plainSlot_ : ownPlain_;
    if (!slot) {
        slot = std::make_unique<KVOROptimizeProc>(doc_, side_, troop_);
        slot->setMoveLimit(TroopFuel(doc_, side_, troop_));
        slot->buildMaps(MapMemo(side_, troop_, MapKind::Plain), &ThinkState().grounds);
        NoteMapBuilt(*slot);
    }
    return slot.get();
}

// Types 41 and 42 count by type alone, while 43 and 45 count only while flag bit 2 is set on the
// troop, so the answer for those two can change during play.
bool KVORThinkTroopPattern::isCarrierKind(int index)
{
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, index);
    if (!w)
        return false;
    if (w->unitType == 41 || w->unitType == 42)
        return true;
    return (w->unitType == 43 || w->unitType == 45) && Troop(doc_, side_, index).HasFlagBit2();
}

// Shortens a route to the part that can be used now, and returns its last hex. With a = 6 and
// costs 4, 6, 7 the result is the second hex. With the long move allowed and b = 10, a first hex
// at cost 8 is accepted, but a second at 9 stops the walk, because b applies to the first hex
// alone.
HexPos KVORThinkTroopPattern::clipRouteToArea(const KVOROptimizeProc& map, int a, int b, int col, int row)
{
    std::vector<HexPos> route;
    map.getRoute(col, row, route, -1);
    // No steps means there is nothing to shorten, so the target comes back unchanged. The callers
    // have checked beforehand that the map has a cost for it.
    if (route.empty())
        return {col, row};
    auto scouted = [&](HexPos h) {
        for (int layer = 0; layer < 6; ++layer)
            if ((layerMask_ >> layer) & 1)
                if (!Layers(doc_).scouted.isScoutedOnLayer(side_, h.col, h.row, layer))
                    return false;
        return true;
    };
    // A first step outside the area refuses the whole route, which the caller sees as no
    // destination. A first step that fails on scouting or cost instead gives the troop's own hex.
    if (!IsInStrategicArea(doc_, route[0].col, route[0].row))
        return {-1, -1};
    // From the troop's hex, step on while the hex is in the area, scouted
    // in the layers of the mask and within the cost (the first hex may use
    // the long move's range with rule option 40).
    HexPos result{troop().col, troop().row};
    const bool longFirst = RuleOption(doc_, kOption40HighSpeedMove) != 0 && a < b;
    for (size_t i = 0; i < route.size(); ++i) {
        HexPos h = route[i];
        int64_t c = map.getRouteCost(h.col, h.row, -1);
        bool costOk = c <= a || (i == 0 && longFirst && c <= b);
        if (!IsInStrategicArea(doc_, h.col, h.row) || !scouted(h) || !costOk)
            break;
        result = h;
    }
    return result;
}

// Tells whether the troop may use its long range to a hex. The answer needs the full map, and a
// hex with no route there is refused.
bool KVORThinkTroopPattern::canUseLongMove(int col, int row)
{
    if (RuleOption(doc_, kOption40HighSpeedMove) == 0)
        return false;
    const TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    int64_t c = fullMap()->getRouteCost(col, row, -1);
    if (!w || c < 0)
        return false;
    // The route is charged twice and a third of the armament's fuel must remain. With fuel 60 and
    // a full load of 90, cost 12 leaves 36 against 30 and passes, while cost 16 leaves 28 and is
    // refused.
    if (int64_t(t.fuel) - 2 * c < w->GetArmsFuel(t.armamentSet) / 3)
        return false;
    if (!CanWeaponEnterHex(doc_, *w, col, row, side_))
        return false;
    return t.GetMoveRangeHalfFuel(doc_) > t.GetMoveRange(doc_);
}

// Checks that a troop ending at the hex with fuelLeft can still get to a provider. supplyAccess
// picks what counts: 0 skips the check, 1 accepts supplying bases, 2 troops that can carry it and
// hold kind 6 ammunition, and 3 troops that can service it. The troop's origin carrier and origin
// base are tried first under any nonzero value.
bool KVORThinkTroopPattern::checkServiceAfterMove(int col, int row, int fuelLeft)
{
    const int status = ThinkState().supplyAccess;
    if (status == 0)
        return true;
    const TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    // A transport carrying its passenger to an unowned base that takes it:
    // the base will serve it there.
    const ThinkTask k = GetThinkTask(t);
    // The two tasks are linked: the transport's key is the passenger's index, and the passenger's
    // e is the target base plus one. Both are range-checked before use, since a task can outlast
    // what it refers to.
    if (t.HasFlagBit2() && k.task == 5 && k.key >= 0 && k.key < TroopCount(doc_, side_)) {
        const ThinkTask p = GetThinkTask(Troop(doc_, side_, k.key));
        if (p.task == 4 && p.e > 0 && p.e <= BaseCount(doc_)) {
            const auto& b = Base(doc_, p.e - 1);
            const int moveClass = w->GetMoveClass();
            if (b.owner1 == 0 && b.IsOperational() && moveClass >= 0 && moveClass < 16 &&
                ((Land(doc_, b.land).flags >> moveClass) & 1))
                return true;
        }
    }
    // Built from the planned end hex, not from the present one, and with only the fuel left there.
    // It does not use the memo, as each candidate hex and fuel value gives a different search.
    KVOROptimizeProc map(doc_, side_, troop_);
    map.setOrigin({col, row});
    map.setMoveLimit(std::max(0, fuelLeft));
    map.buildMaps();
    NoteMapBuilt(map);
    auto reachable = [&](int idx) {
        const TroopRecord& o = Troop(doc_, side_, idx);
        int64_t c = map.getRouteCost(o.col, o.row, -1);
        // Half the provider's move range is held in reserve, because a provider can change its
        // place. With 10 fuel left and a provider range of 6, a route cost of 7 passes and 8
        // fails.
        return c >= 0 && fuelLeft >= o.GetMoveRange(doc_) / 2 + c;
    };
    int carrier = t.GetOriginCarrier();
    if (carrier >= 0 && carrier < TroopCount(doc_, side_)) {
        const TroopRecord& c = Troop(doc_, side_, carrier);
        // A usable origin carrier settles the answer alone: when it is out of reach, no base or
        // other troop is tried. If it is inactive, cannot take the troop or has no kind 6
        // ammunition, the search goes on.
        if (c.IsActive() && c.CanCarryTroop(doc_, side_, troop_) && c.SumAmmoOfKind6(doc_) > 0)
            return reachable(carrier);
    }
    int home = t.GetOriginBase();
    if (home >= 0 && home < BaseCount(doc_)) {
        // Bases stay where they are, so the plain route cost is compared with the fuel and no
        // reserve is kept.
        int64_t c = map.getRouteCost(Base(doc_, home).col, Base(doc_, home).row, -1);
        if (c >= 0 && c <= fuelLeft && BaseSupplies(doc_, home, side_, w->GetLayer()))
            return true;
    }
    if (status == 1) {
        for (int b = 0; b < BaseCount(doc_); ++b) {
            int64_t c = map.getRouteCost(Base(doc_, b).col, Base(doc_, b).row, -1);
            if (c >= 0 && c <= fuelLeft && BaseSupplies(doc_, b, side_, w->GetLayer()))
                return true;
        }
        return false;
    }
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        if (i == troop_ || !Troop(doc_, side_, i).IsActive() || !reachable(i))
            continue;
        const TroopRecord& o = Troop(doc_, side_, i);
        if (status == 2 && o.CanCarryTroop(doc_, side_, troop_) && o.SumAmmoOfKind6(doc_) > 0)
            return true;
        if (status == 3 && o.CanServiceTroop(doc_, side_, troop_, -1, -1))
            return true;
    }
    return false;
}

// Carries out one command for the troop. For an attack, a packs the target and b is the weapon
// slot; for other actions both pass through to the move code. The route map must be one that
// reaches the hex, since the troop follows it there.
void KVORThinkTroopPattern::executeOrder(int col, int row, int action, int64_t a, int64_t b, bool longMove,
                                         const KVOROptimizeProc* route)
{
    ThinkThreadState& st = ThinkState();
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    // Read before the command, because the analysis update at the end needs the position and
    // strength from before the move.
    const int oldCol = t.col, oldRow = t.row, oldStrength = t.GetStrengthPercent(doc_);
    beginCommand(doc_, st.action, side_, troop_);
    // Staying put only marks the troop as acted, unless the hex cannot keep it.
    if (IsOwnHex(t, col, row) && action == CMD_MOVE && t.IsStandingOnMap() &&
        !doc_.isTroopOutOfSupportAt(side_, troop_, col, row)) {
        t.SetActed(doc_);
    } else {
        BattleForecastRecord record{};
        if (action == CMD_ATTACK) {
            // The attack's action record: our troop firing from the hex (having
            // moved when the hex is not its own) with slot b at the troop packed
            // in a, or at the hex packed in a (row, column, 250) of an area attack.
            const int targetSide = int(a & 0xFFFF), targetIndex = int(a >> 16);
            SetAttacker(doc_, record, side_, troop_, col, row, !IsOwnHex(t, col, row));
            SetDefender(doc_, record, targetSide, targetIndex);
            ChooseSlots(doc_, record);
            // The planned slot replaces our half of what ChooseSlots picked, and the enemy's
            // choice stays. This must come before Calculate, or the forecast would be made for
            // another weapon than the one that fires.
            record.half[0].slot = int16_t(b);
            Calculate(doc_, record);
            if (record.HasTroop(1))
                record.half[1].revealed = 1;
        }
        if (!MoveTroopByPlan(doc_, st.action, ThinkLink(), st.settings, side_, troop_, col, row, action,
                             int(a), int(b), longMove, record, nullptr, route))
            t.SetActed(doc_); // no way there: the troop stays this turn
    }
    endCommand(doc_, st.action, ThinkLink(), st.victory);
    // The grounds are shared by the map searches of this thread, so they must hear of the change
    // before the next map is built.
    st.grounds.noteDocumentChanged();
    doc_.stepThinkProgress();
    ++st.stats.commands;
    if (action != CMD_MOVE)
        ++st.stats.actions;
    if (st.currentCode >= 0 && st.currentCode < int(st.stats.codeCommands.size()))
        ++st.stats.codeCommands[size_t(st.currentCode)];
    if (HasThinkReport()) {
        char line[160];
        std::snprintf(line, sizeof line, "cmd side=%d troop=%d code=%d action=%d to=%d,%d", side_, troop_,
                      st.currentCode, action, col, row);
        ThinkReport(line);
    }
    KVORStrategicAnalysis& an = StrategicAnalysisOf(doc_);
    // These two actions can change the terrain that joins or parts regions, so the region labels
    // are made anew after them.
    if (action == CMD_BUILD_BRIDGE || action == CMD_DESTROY)
        an.getRegionMap().labelRegions(doc_, side_);
    if (w)
        an.updatePowerAfterMove(doc_, side_, troop_, oldCol, oldRow, oldStrength, w->GetLayer(),
                                w->GetRoleClass());
}

// Moves the troop as near as it can get to the hex, and does the action of the mode if it arrives.
// The stages run in a fixed order: a free hex on the route, the part usable this turn, a stop hex
// near it, the action, then the coast, air and escort steps. Each stage narrows the result of the
// one before. Several of them return without giving an order, which leaves the troop unacted.
void KVORThinkTroopPattern::moveToward(int col, int row, int mode, int64_t a, int64_t b)
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    // A target off the map (a plan that never found its hex) is refused.
    if (!w || !fullMap() || !IsInsideMap(doc_, col, row))
        return;
    // A move cost of 0 marks a hex this kind of movement cannot enter, so there is no point in
    // planning a route to it.
    if (HexMoveCost(doc_, col, row, MoveKind(*w)) == 0)
        return;
    // Mask 31 has bits 0 to 4 set, so for this type the route must be scouted on those layers and
    // layer 5 is left out.
    if (w->unitType == 5)
        layerMask_ = 31;
    // The stages below overwrite col and row, while the action and a remembered move need the hex
    // that was asked for.
    const int reqCol = col, reqRow = row;
    const int layer = w->GetLayer();
    // These flags are read only in the route pre-scan, so they have an effect in modes 3, 8, 15
    // and 17. There, a hex that touches an own troop in a service relation with this one is passed
    // over.
    bool needsService = false, servesOthers = false;
    if (mode != 0 && mode != 2 && mode != 4 && mode != 16) {
        if (t.SumAmmoOfKind6(doc_) == 0)
            needsService = true;
        else if (HexBaseNo(doc_, t.col, t.row) == 0)
            servesOthers = true;
    }
    bool longMove = false;
    if (RuleOption(doc_, kOption40HighSpeedMove) != 0 && (mode == 2 || mode == 4 || mode == 6))
        longMove = canUseLongMove(col, row);
    const int moveRange = t.GetMoveRange(doc_), longRange = t.GetMoveRangeHalfFuel(doc_);
    int budget = longMove ? longRange : moveRange;

    // Route pre-scan: the last hex of the route within the budget that is free.
    if (mode == 2 || mode == 3 || mode == 8 || mode == 15 || mode == 16 || mode == 17) {
        std::vector<HexPos> route;
        // rm follows whichever map gave the route, because the costs read in the loop must come
        // from that same map.
        const KVOROptimizeProc* rm = full_;
        if (IsOwnHex(t, col, row) && t.IsInBase()) {
            // A move to the troop's own hex has no route steps, so the hex is entered by hand and
            // the scan has something to test.
            route.push_back({col, row});
        } else if (!full_->getRoute(col, row, route, -1)) {
            rm = ensurePlainMap();
            rm->getRoute(col, row, route, -1);
        }
        auto neighbourServes = [&](HexPos h, bool weServe) {
            for (int d = 0; d < 6; ++d) {
                HexPos n = Neighbour(doc_, h.col, h.row, d);
                TroopRef o;
                if (!IsInsideMap(doc_, n.col, n.row) || !HexTroop(doc_, n.col, n.row, layer, o) ||
                    o.side != side_ || o.index == troop_)
                    continue;
                if (weServe ? t.CanServiceTroop(doc_, side_, o.index, -1, -1)
                            : Troop(doc_, side_, o.index).CanServiceTroop(doc_, side_, troop_, -1, -1))
                    return true;
            }
            return false;
        };
        // The scan runs from the target backwards, so the first hex accepted is the farthest one.
        // With costs 3, 6, 9 and a budget of 7, the third is skipped and the second is tried
        // first. If no hex is accepted, col and row keep the requested hex.
        for (size_t i = route.size(); i-- > 0;) {
            HexPos h = route[i];
            int64_t c = rm->getRouteCost(h.col, h.row, -1);
            if (c < 0 || c > budget)
                continue;
            if (servesOthers && neighbourServes(h, true))
                continue;
            if (needsService && neighbourServes(h, false))
                continue;
            TroopRef o;
            if (!HexTroop(doc_, h.col, h.row, layer, o)) {
                col = h.col, row = h.row;
                break;
            }
            // When boarding, the troop on the requested hex is expected to be there, so the scan
            // stops and the target stays as asked.
            if (mode == 3 && h.col == reqCol && h.row == reqRow)
                break;
            if (o.side == side_ && o.index != troop_ && !Troop(doc_, side_, o.index).HasActed() &&
                makeWayFor(o.index)) {
                // The blocker has moved, so the old tables no longer fit the board. The map is
                // rebuilt in place, which also renews it for a caller that lent it, and the stop
                // marks must be set again after that.
                full_->buildMaps();
                full_->markStopHexes(false);
                col = h.col, row = h.row;
                break;
            }
        }
    }

    // Destination.
    HexPos dest{-1, -1};
    if (full_->getRouteCost(col, row, -1) >= 0) {
        bool ok = true;
        // A move that can be remembered is held to a stricter test when the hex is within this
        // turn's budget: it must be a stop hex and, for mode 4, a base the troop can enter there.
        // Otherwise the move is put off below instead of ending somewhere else. Targets beyond the
        // budget skip the test, as they are approached over several turns.
        if (rememberMove_ && full_->getRouteCost(col, row, -1) <= budget) {
            ok = full_->isStopHex(col, row);
            if (ok && mode == 4 && col == reqCol && row == reqRow)
                ok = canTroopEnterBaseAt(doc_, side_, troop_, col, row);
        }
        if (ok) {
            dest = clipRouteToArea(*full_, budget, longRange, col, row);
            // The clip may have accepted a first hex that only the long range covers. The budget
            // has to rise with it, or the final-hex search would rule that hex out.
            if (dest.col >= 0 && full_->getRouteCost(dest.col, dest.row, -1) > budget)
                longMove = true, budget = longRange;
        }
    } else if (!rememberMove_) {
        KVOROptimizeProc* pm = ensurePlainMap();
        if (pm->getRouteCost(col, row, -1) >= 0)
            dest = clipRouteToArea(*pm, moveRange, longRange, col, row);
    }
    if (dest.col < 0) {
        if (rememberMove_) {
            // The original hex and mode are stored, not the narrowed ones, so the request can be
            // taken up again as it was made. The done flag makes run() report the troop as
            // finished for now.
            ThinkState().lastMoves.push_back(
                {uint16_t(side_), uint16_t(troop_), reqCol, reqRow, int64_t(mode), a, b});
            t.flags |= ov::model::TROOP_AI_DONE;
        }
        return;
    }

    // Final hex: the nearest safe stop hex around the destination.
    HexPos fin = dest;
    {
        KVORHexRangeMinMove mm(doc_, *full_);
        mm.setIgnoreZone(mode != 1);
        // The safe search depends on the full map's tables, so it is turned off when the
        // destination came from the plain map.
        mm.setSafeMode(full_->getRouteCost(dest.col, dest.row, -1) >= 0);
        mm.setCostLimit(budget);
        mm.run(dest.col, dest.row, 2 * budget);
        // When the search finds nothing, the destination itself remains the final hex.
        if (mm.bestCol >= 0)
            fin = {mm.bestCol, mm.bestRow};
    }

    // Action code.
    int action = CMD_MOVE;
    // The mode's action belongs to the requested hex. A troop that stops short of it just moves,
    // except for an occupation that is also possible where it ends.
    if (fin.col == reqCol && fin.row == reqRow) {
        switch (mode) {
        case 2:
            action = CMD_OCCUPY;
            break;
        case 3:
            // Here a and b are the side and index of the troop to board. If this troop is carrying
            // that one, or the pair names this troop itself, the order stays a plain move.
            if (!t.IsCarrying(doc_, int(a), int(b), false, side_) && !(a == side_ && b == troop_))
                action = CMD_BOARD;
            break;
        case 4:
            if (canTroopEnterBaseAt(doc_, side_, troop_, fin.col, fin.row))
                action = CMD_STOW;
            break;
        case 5:
        case 10:
            action = CMD_DESTROY;
            break;
        case 6:
            action = CMD_CHANGE_ARMAMENT;
            break;
        case 7:
            action = CMD_TRANSFORM;
            break;
        case 8:
            action = CMD_BUILD_BRIDGE;
            break;
        case 9:
            action = CMD_JAMMING;
            break;
        case 11:
            action = CMD_REPAIR;
            break;
        case 12:
            action = CMD_MERGE;
            break;
        case 13:
            action = CMD_REMOVE_MINES;
            break;
        case 14:
            action = CMD_REMOVE_SEA_MINES;
            break;
        case 15:
            // The first flag wins when a weapon has both, and with neither the troop only moves.
            action = (w->flags & 0x1) ? CMD_REMOVE_MINES : (w->flags & 0x2) ? CMD_REMOVE_SEA_MINES : CMD_MOVE;
            break;
        default:
            break;
        }
    } else if (mode == 2 && canTroopOccupyAt(doc_, side_, troop_, fin.col, fin.row, true)) {
        // The occupying troop ended on another hex than the one asked for, but it can occupy
        // there, so the turn is used for that.
        action = CMD_OCCUPY;
    }

    // Coast step: a ship does not end next to land when a hex off the coast serves.
    if (action == CMD_MOVE && (layer == 4 || layer == 5) && IsNextToFlaggedLand(doc_, fin.col, fin.row)) {
        int64_t c = full_->getRouteCost(fin.col, fin.row, -1);
        if (c >= 0) {
            // Among the neighbours off the coast that cost no more than the planned hex, the
            // dearest is taken, which gives up the least progress. With a planned cost of 8 and
            // neighbours at 6, 7 and 9, the one at 7 is chosen. If none fits, the ship keeps its
            // hex.
            HexPos best{-1, -1};
            int64_t bestCost = -1;
            for (int d = 0; d < 6; ++d) {
                HexPos n = Neighbour(doc_, fin.col, fin.row, d);
                if (!IsInsideMap(doc_, n.col, n.row) || IsNextToFlaggedLand(doc_, n.col, n.row))
                    continue;
                int64_t nc = full_->getRouteCost(n.col, n.row, -1);
                if (nc >= 0 && nc <= c && nc > bestCost)
                    best = n, bestCost = nc;
            }
            if (best.col >= 0)
                fin = best;
        }
    }

    // Air check: an aircraft moves only where it can still be serviced.
    if (layer <= 2) {
        // A hex the full map does not reach has a negative cost and is counted as 0, so that it
        // cannot add fuel to what is left.
        int64_t c = std::max<int64_t>(0, full_->getRouteCost(fin.col, fin.row, -1));
        if (!checkServiceAfterMove(fin.col, fin.row, int(t.fuel) - int(c)))
            return;
    }

    // Escorts are sent before the troop, while it still stands at its starting hex. An escort's
    // own move does not send further escorts, which keeps the calls from nesting without end.
    if (!escortMove_ && ((w->unitType == 32 && (w->flags & 0x80)) || (layer >= 2 && t.HasFlagBit2()) ||
                         isCarrierKind(troop_)))
        moveEscorts(t.col, t.row, fin.col, fin.row);

    // The escorts' commands change the document and may have cost the troop its life, so its
    // record is checked before the order.
    if (!troop().IsValid())
        return;
    executeOrder(fin.col, fin.row, action, a, b, longMove, full_);
}

// Sends the troops whose think task is 6, 14 or 15 with this troop as key to guard hexes around
// its planned end. Troops that cannot act are left out, and an escort with no suitable hex gets no
// order.
void KVORThinkTroopPattern::moveEscorts(int fromCol, int fromRow, int toCol, int toRow)
{
    MapSlot reach;
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        const TroopRecord& e = Troop(doc_, side_, i);
        ThinkTask k = GetThinkTask(e);
        if (i == troop_ || !e.IsValid() || !canTroopAct(doc_, side_, i, false) ||
            !(k.task == 6 || k.task == 14 || k.task == 15) || k.key != troop_)
            continue;
        // The escorted troop's map from its starting hex is the same for each escort, so it is
        // built once, and only if an escort is found.
        if (!reach) {
            reach = std::make_unique<KVOROptimizeProc>(doc_, side_, troop_);
            reach->setOrigin({fromCol, fromRow});
            reach->setMoveLimit(TroopFuel(doc_, side_, troop_));
            reach->buildMaps();
        }
        MapSlot map = BuildFullMap(doc_, side_, i, TroopFuel(doc_, side_, i));
        // The escorted troop has not arrived yet, so its end hex still looks free. Without this an
        // escort could stop there and take its place.
        map->clearStopMark(toCol, toRow);
        // A guard hex around the escorted troop's end hex: a moving escort
        // (not an anti-air or engineer type) tries the first ring before the
        // second, the others take the best of both rings.
        const WeaponInfo_t* ew = TroopWeapon(doc_, side_, i);
        const bool ringByRing = ew && ew->GetMoveClass() != 0 && ew->unitType != 16 && ew->unitType != 20;
        HexPos best{-1, -1};
        // A ring-by-ring escort runs this with ring 1 and then, if nothing was found, with ring 2.
        // For the others the value 0 stands for one search over rings 1 to 2, after which the loop
        // ends.
        for (int ring = ringByRing ? 1 : 0; ring <= 2 && best.col < 0; ++ring) {
            KVORHexRangeGuard guard(doc_, *reach, *map, SideTargetSide(doc_, side_));
            guard.setMinRing(ring == 0 ? 1 : ring);
            guard.run(toCol, toRow, ring == 0 ? 2 : ring);
            guard.getBestHex(best.col, best.row);
            if (ring == 0)
                break;
        }
        if (best.col < 0)
            continue;
        KVORThinkTroop_MoveTo mv(doc_, side_, i, param_);
        mv.setDestination(best.col, best.row);
        mv.setMaps(map.get(), nullptr, nullptr);
        // Tells the nested move not to send escorts of its own.
        mv.setEscortMove(true);
        mv.run();
    }
}

// Ends the turn in place. A troop that does not stand on the map is simply marked as acted. One
// that does goes through a normal move to its own hex, so the checks of a move apply to staying as
// well.
void KVORThinkTroopPattern::holdPosition()
{
    TroopRecord& t = troop();
    if (!t.IsStandingOnMap()) {
        t.SetActed(doc_);
        return;
    }
    KVORThinkTroop_MoveTo mv(doc_, side_, troop_, param_);
    mv.setMaps(fullMap(), nullptr, nullptr);
    mv.setDestination(t.col, t.row);
    mv.run();
}

// Gets an own troop off a hex that this one needs. True means the blocker was given an order and
// this troop is still valid, so the caller can rely on a changed board and must rebuild its map.
bool KVORThinkTroopPattern::makeWayFor(int blocker)
{
    TroopRecord& bt = Troop(doc_, side_, blocker);
    const WeaponInfo_t* bw = TroopWeapon(doc_, side_, blocker);
    if (!bw)
        return false;
    // Troops with this flag are left alone on a base that is unowned or not in friendly hands.
    // Base numbers from HexBaseNo start at 1, and 0 means no base.
    if (bw->flags & 0x80) {
        int base = HexBaseNo(doc_, bt.col, bt.row);
        if (base > 0) {
            int owner = Base(doc_, base - 1).owner1;
            if (owner == 0 || !IsFriendly(doc_, side_, owner - 1))
                return false;
        }
    }
    if (bt.HasActed())
        return false;
    // Limited to the move range, since the blocker has to leave the hex this turn.
    MapSlot map = BuildFullMap(doc_, side_, blocker, bt.GetMoveRange(doc_));
    auto order = [&](int col, int row, int action) {
        ThinkThreadState& st = ThinkState();
        beginCommand(doc_, st.action, side_, blocker);
        BattleForecastRecord record{};
        MoveTroopByPlan(doc_, st.action, ThinkLink(), st.settings, side_, blocker, col, row, action, 0, 0,
                        false, record, nullptr, map.get());
        endCommand(doc_, st.action, ThinkLink(), st.victory);
        st.grounds.noteDocumentChanged();
        doc_.stepThinkProgress();
        ++st.stats.commands;
    };
    bool moved = false;
    // Going into the base on its own hex clears the way without a move, so it is tried before any
    // neighbouring hex.
    if (!bt.IsInBase() && canTroopEnterBaseAt(doc_, side_, blocker, bt.col, bt.row)) {
        order(bt.col, bt.row, CMD_STOW);
        moved = true;
    } else {
        KVORHexRangeAround around(doc_, *map, SideTargetSide(doc_, side_));
        around.run(bt.col, bt.row, bt.fuel);
        const auto& list = around.getPositionList();
        for (int i = 0; i < list.Count(); ++i) {
            const auto& e = list.At(i);
            // The list is taken in its own order and the first hex that allows a plain move ends
            // the search, so no better place is looked for.
            if (isCommandAvailable(doc_, side_, blocker, e.col, e.row, CMD_MOVE, false, false)) {
                order(e.col, e.row, CMD_MOVE);
                moved = true;
                break;
            }
            if (canTroopEnterBaseAt(doc_, side_, blocker, e.col, e.row)) {
                order(e.col, e.row, CMD_STOW);
                moved = true;
                // Once the blocker has acted it takes no further order.
                if (Troop(doc_, side_, blocker).HasActed() || !Troop(doc_, side_, blocker).IsActive())
                    break;
            }
        }
    }
    // The blocker's command may have removed the troop that asked, and then there is nobody to
    // make way for.
    if (!troop().IsValid())
        return false;
    return moved;
}

// ---- Attacks ----

int KVORThinkTroopPattern::forecastExchange(int targetSide, int targetIndex, int distance, bool afterMove,
                                            int& slot, ExchangeForecast& f)
{
    SlotChoice ours;
    // fromRow holds the firing distance in both queries, not a map row.
    ours.fromRow = distance;
    ours.targetSide = targetSide;
    ours.targetTroop = targetIndex;
    // A shot after a move adds a requirement of 128 to the 8 used for firing in place. The enemy's
    // reply is chosen with its own requirement, 16.
    ours.required = afterMove ? 8 + 128 : 8;
    int a = 0, b = 0;
    slot = ChooseAttackSlot(doc_, side_, troop_, ours, &a);
    SlotChoice theirs;
    theirs.fromRow = distance;
    theirs.targetSide = side_;
    theirs.targetTroop = troop_;
    theirs.required = 16;
    ChooseAttackSlot(doc_, targetSide, targetIndex, theirs, &b);
    f.ours = a;
    f.oursValue = a * UnitValue(TroopWeapon(doc_, targetSide, targetIndex));
    f.theirs = b;
    f.theirsValue = b * UnitValue(weapon());
    return slot >= 0 ? a - b : -10;
}

// True when no troop of our own or a friendly side stands next to the target. Troops of the
// target's side beside it do not change the answer. Side codes of 100 and more are brought back to
// their side before the test.
bool KVORThinkTroopPattern::isTargetUnescorted(int targetSide, int targetIndex)
{
    const TroopRecord& e = Troop(doc_, targetSide, targetIndex);
    for (int d = 0; d < 6; ++d) {
        HexPos n = Neighbour(doc_, e.col, e.row, d);
        if (!IsInsideMap(doc_, n.col, n.row))
            continue;
        TroopRef list[6];
        int count = HexTroops(doc_, n.col, n.row, list);
        for (int i = 0; i < count; ++i) {
            int s = SideOfCode(list[i].side);
            if (s == side_ || (s < 8 && IsFriendly(doc_, side_, s)))
                return false;
        }
    }
    return true;
}

// Judges whether the way to a hex can be taken in the face of interception by enemies the side can
// see. Part of the answer is drawn at random, so two calls for the same hex may differ.
bool KVORThinkTroopPattern::isApproachSafe(int col, int row)
{
    if (RuleOption(doc_, kOption41Interception) == 0)
        return true;
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return true;
    std::vector<HexPos> route;
    if (!IsOwnHex(t, col, row)) {
        // The route map is used because firing hexes are searched on it, and the route is limited
        // to what this turn's move covers.
        ensureRouteMap()->getRoute(col, row, route, t.GetMoveRange(doc_));
    } else if (!t.IsStandingOnMap()) {
        route.push_back({col, row});
    }
    // On its own hex a troop standing on the map has nothing to cross: safe.
    if (route.empty())
        return true;
    for (int s = 0; s < 8; ++s) {
        if (s == side_ || !IsSideAlive(doc_, s) || !IsEnemy(doc_, side_, s))
            continue;
        for (int i = 0; i < TroopCount(doc_, s); ++i) {
            const TroopRecord& e = Troop(doc_, s, i);
            if (!e.IsActive() || !e.IsStandingOnMap() || !ThinkState().grounds.sees(doc_, side_, s, i))
                continue;
            // m and M become the nearest and farthest distance between the enemy and the route.
            // For distances 3, 2, 1 they are 1 and 3, so interception is tested at 1 and at 2. For
            // 4 and 3 the only test is at 3.
            int m = 1 << 20, M = 0;
            for (HexPos h : route) {
                int d = ov::model::HexDistance({e.col, e.row}, h);
                m = std::min(m, d), M = std::max(M, d);
            }
            m = std::max(m, 1);
            int reach = (m == 1 && M > 1) ? 2 : m;
            bool can =
                (m == 1 && canInterceptAtDistance(doc_, s, i, 1, w->GetLayer(), w->GetEffectiveLayer())) ||
                canInterceptAtDistance(doc_, s, i, reach, w->GetLayer(), w->GetEffectiveLayer());
            if (!can)
                continue;
            const WeaponInfo_t* ew = TroopWeapon(doc_, s, i);
            // An interceptor is accepted only if its layer is 3 or lower, it has fewer members
            // than our troop and the draw gives 0. The draw comes last, so a number is taken from
            // the game's random sequence only when the other two tests leave the matter open.
            if ((ew && ew->GetLayer() > 3) || e.CountMembers() >= t.CountMembers() ||
                GetRandom(doc_, 0, 1) == 1)
                return false;
        }
    }
    return true;
}

// Picks a target, a firing hex and a slot by weighing the expected exchange. Each enemy is tried
// from the present hex first, and a firing hex after a move is looked for only if that did not
// make it the choice. out is written only when a choice is made, and the return value tells
// whether it was.
bool KVORThinkTroopPattern::searchAttackTarget(AttackChoice& out)
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    // A troop armed only for self-destruction (and not the side's last) looks for a blast worth itself.
    if (isSelfDestructReady() && doc_.sides().countActiveTroops(side_) > 1) {
        // Unused slots do not count against the troop. One used slot of another kind than 12 sends
        // it on to the normal search.
        bool onlySelfDestruct = true;
        for (int s = 0; s < 5; ++s)
            onlySelfDestruct = onlySelfDestruct && (!w->IsSlotUsed(s) || w->GetSlotArmsKind(doc_, s) == 12);
        if (onlySelfDestruct)
            return searchSelfDestructTarget(out);
    }
    // The ranges depend on the layer and not on the single enemy, so they are worked out once and
    // looked up in the loops.
    int inPlace[8], afterMove[8];
    for (int n = 0; n < 8; ++n) {
        inPlace[n] = FireRange(doc_, side_, troop_, n, false);
        afterMove[n] = FireRange(doc_, side_, troop_, n, true);
    }
    const int own = doc_.sides().countValidTroops(side_);
    const int moveRange = t.GetMoveRange(doc_);
    const int ourValue = UnitValue(w);
    int64_t best = -100000;
    // adj below is 0 or 1, so 2 lets each target through at first. Once a target next to one of
    // our own or friendly troops is chosen, the limit falls to 0 and targets without such a
    // neighbour are no longer considered.
    int limit = 2;
    bool chosen = false;
    for (int n = 0; n < 8 && !chosen; ++n) {
        if (n == side_ || !IsSideTakingPart(doc_, n) || IsFriendly(doc_, side_, n) ||
            (treaty_ && !IsEnemy(doc_, side_, n)))
            continue;
        const int c = doc_.sides().countValidTroops(n);
        // Superior numbers allow a losing exchange. With 12 troops against 5 the threshold is -2,
        // so a result of -2 is still accepted. Against an equal or larger side it is 0.
        const int threshold = (c > 0 && c < own) ? -(own / c) : 0;
        for (int code : {n, n + 100}) {
            for (int i = 0; i < TroopCount(doc_, code); ++i) {
                const TroopRecord& e = Troop(doc_, code, i);
                const WeaponInfo_t* ew = TroopWeapon(doc_, code, i);
                if (!e.IsActive() || !ew)
                    continue;
                const int elayer = std::clamp(ew->GetEffectiveLayer(), 0, 7);
                const int dist = ov::model::HexDistance({t.col, t.row}, {e.col, e.row});
                // Only a troop within the weapon's reach, from here or after
                // a move, can be chosen: the others are passed over first.
                const bool inReach = (inPlace[elayer] > 0 && inPlace[elayer] >= dist) ||
                                     (afterMove[elayer] > 0 && moveRange + afterMove[elayer] >= dist);
                if (!inReach || !ThinkState().grounds.sees(doc_, side_, code, i) ||
                    !IsInsideMap(doc_, e.col, e.row) || !IsInStrategicArea(doc_, e.col, e.row))
                    continue;
                // A bonus lifts the target above the threshold test and adds a hundred times its
                // value to the score. It goes to troops with flag 0x80 on a base that is unowned
                // or hostile to them, 200 on land 12 and 100 elsewhere.
                int bonus = 0;
                if (ew->flags & 0x80) {
                    int base = HexBaseNo(doc_, e.col, e.row);
                    int owner = base > 0 ? Base(doc_, base - 1).owner1 : -1;
                    if (base > 0 && (owner == 0 || IsEnemy(doc_, SideOfCode(code), owner - 1)))
                        bonus = Base(doc_, base - 1).land == 12 ? 200 : 100;
                }
                // Off such a base, the costlier area check around the troop runs, and a hit within
                // its move range is worth 50.
                if (bonus == 0 && (ew->flags & 0x80)) {
                    KVORHexRangeCheckEnemyBuild check(doc_, SideOfCode(code));
                    check.run(e.col, e.row, e.GetMoveRange(doc_));
                    if (check.found())
                        bonus = 50;
                }
                const int adj = isTargetUnescorted(code, i) ? 1 : 0;
                bool direct = false;
                auto reject = [&](int slot, int result, int col, int row) {
                    if (slot < 0 || (bonus == 0 && result < threshold))
                        return true;
                    // With this rule on, a slot with flag 4 is refused while one of our own or
                    // friendly troops stands next to the target, as it could be hit too.
                    if (RuleOption(doc_, kOption44StrayFriendlyDamage) != 0 &&
                        (w->GetSlotArmsFlags(doc_, slot) & 4) && !isTargetUnescorted(code, i))
                        return true;
                    (void)col, (void)row;
                    return false;
                };
                if (inPlace[elayer] > 0 && inPlace[elayer] >= dist && adj <= limit) {
                    int slot;
                    ExchangeForecast f;
                    int r = forecastExchange(code, i, dist, false, slot, f);
                    if (!reject(slot, r, t.col, t.row)) {
                        // Each result is multiplied by the price of the unit it strikes. Results
                        // of 4 and 2 with prices 50 and 60 give 200 - 120 = 80, and a bonus of 50
                        // would add 5000.
                        int64_t score = int64_t(f.ours) * UnitValue(ew) - int64_t(f.theirs) * ourValue +
                                        int64_t(bonus) * 100;
                        if (score > best) {
                            best = score, limit = adj, direct = true, chosen = true;
                            out = {code, i, t.col, t.row, slot};
                        }
                    }
                }
                const int r2 = afterMove[elayer];
                if (!direct && r2 > 0 && moveRange + r2 >= dist && adj <= limit) {
                    int slot;
                    ExchangeForecast f;
                    // Forecast at the full range after a move, although the firing hex is not
                    // known yet. It is chosen further down.
                    int res = forecastExchange(code, i, r2, true, slot, f);
                    if (reject(slot, res, -1, -1))
                        continue;
                    int64_t score =
                        int64_t(f.ours) * UnitValue(ew) - int64_t(f.theirs) * ourValue + int64_t(bonus) * 100;
                    // Tests the score with the highest multiplier before the map and the hex
                    // search are paid for. A positive score that fails here could not win with
                    // either multiplier.
                    if (score * 10 <= best)
                        continue;
                    KVOROptimizeProc* rm = ensureRouteMap();
                    int multiplier = 10;
                    int fc = -1, fr = -1;
                    {
                        KVORHexRangeMinMoveArea area(doc_, *rm);
                        area.setCostLimit(moveRange);
                        // With a range above 1 the search begins at the second ring, so the troop
                        // does not end up next to its target.
                        area.setMinRing(r2 > 1 ? 2 : 0);
                        area.setIgnoreZone(true);
                        area.setSafeMode(true);
                        area.setAvoidCoast(w->GetLayer() == 4 || w->GetLayer() == 5);
                        area.run(e.col, e.row, r2);
                        area.getBestHex(fc, fr);
                    }
                    // No safe hex was found, so a second pass drops the safety and coast
                    // conditions. Its hex must pass the interception check instead, and it counts
                    // without the factor of ten.
                    if (fc < 0) {
                        KVORHexRangeMinMoveArea area(doc_, *rm);
                        area.setCostLimit(moveRange);
                        area.setMinRing(r2 > 1 ? 2 : 0);
                        area.setIgnoreZone(true);
                        area.run(e.col, e.row, r2);
                        if (area.getBestHex(fc, fr) && !isApproachSafe(fc, fr))
                            fc = -1;
                        multiplier = 1;
                    }
                    // Kind 5 needs more than distance: a path from the firing hex must reach the
                    // target within the slot's range, or the hex is dropped.
                    if (fc >= 0 && w->GetSlotArmsKind(doc_, slot) == 5) {
                        auto path = MakePathReachMap(doc_, side_, fc, fr, w->GetSlotArmsValue1(doc_, slot));
                        if (!path || path->getRouteCost(e.col, e.row, -1) < 0)
                            fc = -1;
                    }
                    if (fc >= 0 && score * multiplier > best) {
                        // The multiplied score becomes the mark to beat. A score of 80 from a safe
                        // hex stores 800, so a later shot in place needs more than 800.
                        best = score * multiplier, limit = adj, chosen = true;
                        out = {code, i, fc, fr, slot};
                    }
                }
            }
            // The search ends after the first troop array that gave a choice.
            if (chosen)
                break;
        }
    }
    return chosen;
}

// Carries out a choice from the target search. A slot of 100 or more means self-destruction with
// slot - 100. For lower slots an area attack is tried first, and the direct attack follows only if
// none was made.
void KVORThinkTroopPattern::attackTarget(const AttackChoice& c)
{
    const WeaponInfo_t* w = weapon();
    // A firing hex off the map (a plan that never found its hex) is refused.
    if (!w || !IsInsideMap(doc_, c.col, c.row) || HexMoveCost(doc_, c.col, c.row, MoveKind(*w)) == 0)
        return;
    if (c.slot < 100 && fireAreaAttack(c))
        return;
    // Readiness is tested again here, since the choice may have been made before other commands
    // were carried out.
    if (c.slot >= 100 && !isSelfDestructReady())
        return;
    // Matches the unpacking in executeOrder(): index 5 of side 2 becomes 5 * 65536 + 2 = 327682.
    const int64_t packed = int64_t(c.targetIndex) * 65536 + c.targetSide;
    // Firing hexes are searched on the route map, which is not bound to the strategic area. One
    // that the full map does not reach is therefore approached with the route map.
    const KVOROptimizeProc* route =
        fullMap()->getRouteCost(c.col, c.row, -1) >= 0 ? fullMap() : ensureRouteMap();
    if (c.slot >= 100)
        executeOrder(c.col, c.row, CMD_SELF_DESTRUCT, packed, c.slot - 100, false, route);
    else
        executeOrder(c.col, c.row, CMD_ATTACK, packed, c.slot, false, route);
}

// Chooses at random a hex near the point the troop can get to this turn on its way to a target.
// {-1, -1} means no hex, and callers must check for it.
HexPos KVORThinkTroopPattern::pickStagingHex(const KVOROptimizeProc& map, int col, int row, int capitalSide)
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    const int r = t.GetMoveRange(doc_);
    if (r <= 0 || !w)
        return {-1, -1};
    std::vector<HexPos> route;
    map.getRoute(col, row, route, -1);
    HexPos last{-1, -1};
    // k counts the steps that fit into the move range and later serves as the search radius. With
    // a range of 5 and costs 2, 4, 7, the second hex is the last one and k is 2.
    int k = 0;
    for (HexPos h : route) {
        if (map.getRouteCost(h.col, h.row, -1) > r)
            break;
        last = h, ++k;
    }
    // An empty route (the target is the troop's own hex) gives no hex.
    if (last.col < 0)
        return {-1, -1};
    KVORHexRangeOptimizeMoveNowTurn now(doc_, map, r);
    now.run(last.col, last.row, k);
    const auto& list = now.getPositionList();
    // An empty list gives no hex (a draw from it would name an entry that does not exist).
    if (list.IsEmpty())
        return {-1, -1};
    // Both ends of the draw are included, so the upper end is the last valid index.
    const auto& e = list.At(GetRandom(doc_, 0, list.Count() - 1));
    HexPos pick{e.col, e.row};
    // With a capital side given, the pick must bring the troop closer to that capital by route
    // cost. An equal or higher cost returns the troop's own hex, which means stay. A negative side
    // skips the test.
    if (capitalSide >= 0) {
        int kind = MoveKind(*w);
        int64_t there = getCapitalRouteCost(doc_, capitalSide, kind, pick.col, pick.row);
        int64_t here = getCapitalRouteCost(doc_, capitalSide, kind, t.col, t.row);
        if (there >= here)
            return {t.col, t.row};
    }
    return pick;
}

} // namespace ov::ai
