/*
 * Runs a side's turn from a table whose rows each hold a filter code followed by behaviour codes.
 * Rows are the outer loop and troops the inner one, so every troop gets its chance at an early row
 * before a later row begins. One special row runs no behaviour and shares out bases to occupiers
 * instead. The abort code in ThinkState steers all loops: they go on while it is -1, and any other
 * value also cancels the deferred last moves. The command counter in the same state tells whether
 * a cached map is still current.
 */
#include "ai/think_driver.h"

#include "ai/behaviours.h"
#include "ai/strategic_analysis.h"
#include "ai/think_state.h"
#include "ai/think_table.h"
#include "rules/commands/command_rules.h"
#include "rules/framework/doc_adapter.h"

#include <algorithm>
#include <thread>

namespace ov::ai {

using namespace ov::rules;

KVORThinkTroopPatternList::KVORThinkTroopPatternList(KVORDocument& doc, int side, int param,
                                                     const std::atomic<uint8_t>* stop)
    : doc_(doc), side_(side), param_(param), stop_(stop)
{
}

// Codes 0 to 47 are compared directly with the weapon's unit type, so a named filter has to lie
// outside that range to reach the switch. A troop without a weapon record fails even FILTER_ANY,
// and an unknown code lets nobody through.
bool KVORThinkTroopPatternList::passesFilter(int filter, int index)
{
    const TroopRecord& t = Troop(doc_, side_, index);
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, index);
    if (!w)
        return false;
    if (filter >= 0 && filter <= 47)
        return w->unitType == filter;
    switch (filter) {
    case FILTER_ANY:
        return true;
    case FILTER_OCCUPIER:
        return w->flags & 0x80;
    case FILTER_ABILITY_100:
        return w->flags & 0x100;
    case FILTER_ENGINEER:
        return w->flags & 0x1000;
    case FILTER_CAN_FIRE: {
        std::vector<int> slots;
        return t.ListFireableSlots(doc_, true, slots, false) && !slots.empty();
    }
    case FILTER_MINE_CLEARER:
        return w->flags & 0x3;
    case FILTER_LAND_MINES:
        return w->flags & 0x1;
    case FILTER_SEA_MINES:
        return w->flags & 0x2;
    case FILTER_INFANTRY_CARRIER: {
        int mc = w->GetMoveClass();
        return mc >= 1 && mc <= 3 && w->CanCarryClass(4);
    }
    case FILTER_CAPITAL_DEFENCE:
        return GetThinkTask(t).task == 34;
    default:
        return false;
    }
}

// Sets 4 when a human side has no end request pending, 0 when the side is dead and 3 when the stop
// flag is exactly 1; the first match wins. Even 0 stops the loops, since only -1 means carry on.
// Side codes outside 0 to 7 are tested against the stop flag alone.
bool KVORThinkTroopPatternList::abortCheck()
{
    ThinkThreadState& st = ThinkState();
    if (side_ >= 0 && side_ < 8) {
        if (IsHumanSide(doc_, side_) && doc_.turn().handOver().endRequest.load() == 0) {
            st.abortCode = 4;
            return true;
        }
        if (!IsSideAlive(doc_, side_)) {
            st.abortCode = 0;
            return true;
        }
    }
    if (stop_ && stop_->load() == 1) {
        st.abortCode = 3;
        return true;
    }
    return false;
}

// Leaves in supplyAccess where the troop could be supplied: 1 for a reachable friendly base, 2 for
// a carrier, 3 for a servicing troop, 0 for none of these or for a layer above 2. A base ends the
// search, so troops are looked at only when no base qualifies.
void KVORThinkTroopPatternList::computeSupplyAccess(int index, void* plainSlotPtr)
{
    ThinkThreadState& st = ThinkState();
    st.supplyAccess = 0;
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, index);
    if (!w || w->GetLayer() > 2)
        return;
    MapSlot& plain = *static_cast<MapSlot*>(plainSlotPtr);
    // The slot belongs to the caller, which hands the same one to the behaviours of this row, so a
    // map built here can serve them too.
    if (!plain) {
        plain = std::make_unique<KVOROptimizeProc>(doc_, side_, index);
        plain->setMoveLimit(TroopFuel(doc_, side_, index));
        plain->buildMaps(MapMemo(side_, index, MapKind::Plain), &st.grounds);
        NoteMapBuilt(*plain);
    }
    for (int b = 0; b < BaseCount(doc_); ++b) {
        const auto& base = Base(doc_, b);
        // Owners are stored as side plus one, so 0 has to be ruled out before 1 is subtracted. The
        // layer picks one bit of the land's mask: for layer 2 a mask of 4 passes, as (4 >> 2) & 1
        // is 1.
        if (plain->getRouteCost(base.col, base.row, -1) < 0 || base.owner1 == 0 ||
            !IsFriendly(doc_, side_, base.owner1 - 1) ||
            !((Land(doc_, base.land).layerMask[0] >> w->GetLayer()) & 1))
            continue;
        st.supplyAccess = 1;
        return;
    }
    // Only a carrier ends the loop, because it outranks a servicer: with a servicer at index 2 and
    // a carrier at index 5 the result is still 2. A carrier that lacks the ammunition can yet
    // count as a servicer.
    bool carrier = false, servicer = false;
    for (int i = 0; i < TroopCount(doc_, side_) && !carrier; ++i) {
        const TroopRecord& o = Troop(doc_, side_, i);
        if (i == index || !o.IsActive() || plain->getRouteCost(o.col, o.row, -1) < 0)
            continue;
        if (o.CanCarryTroop(doc_, side_, index) && o.SumAmmoOfKind6(doc_) > 0)
            carrier = true;
        else if (o.CanServiceTroop(doc_, side_, index, -1, -1))
            servicer = true;
    }
    st.supplyAccess = carrier ? 2 : servicer ? 3 : 0;
}

void KVORThinkTroopPatternList::assignOccupationBases()
{
    // Occupiers' old assignments are cleared; the order's bases are shared out
    // among them, nearest by turns and then by cost.
    std::vector<int> occupiers;
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        TroopRecord& t = Troop(doc_, side_, i);
        const WeaponInfo_t* w = TroopWeapon(doc_, side_, i);
        if (!t.IsValid() || !w || !(w->flags & 0x80))
            continue;
        occupiers.push_back(i);
        ThinkTask k = GetThinkTask(t);
        // Task 3 is dropped only where it pursued the base assigned here earlier; an occupier that
        // chose another base keeps its task.
        if (k.task == 3 && k.key == GetAssignedBase(t))
            SetThinkTask(t, 0);
        SetAssignedBase(t, 0);
    }
    std::vector<int> bases;
    StrategicAnalysisOf(doc_).getTargetOrder().listTargetBases(doc_, bases, param_);
    // At most half of the occupiers, rounded up, are tied to bases, and never more than 12. With 7
    // occupiers and 10 listed bases this gives min(4, 10, 12) = 4.
    const int n = std::min({(int(occupiers.size()) + 1) / 2, int(bases.size()), 12});
    int assigned = 0;
    auto report = [&] {
        if (HasThinkReport() && !occupiers.empty())
            ThinkReport("assign side=" + std::to_string(side_) +
                        " occupiers=" + std::to_string(occupiers.size()) +
                        " listed=" + std::to_string(bases.size()) + " assigned=" + std::to_string(assigned));
    };
    if (n <= 0) {
        report();
        return;
    }
    struct Slot
    {
        int turns = -1;
        int64_t cost = 0;
    };
    std::vector<int> candidates;
    std::vector<std::vector<Slot>> slots;
    for (int i : occupiers) {
        const TroopRecord& t = Troop(doc_, side_, i);
        if (canTroopOccupyAt(doc_, side_, i, t.col, t.row, true))
            continue;
        MapSlot map = std::make_unique<KVOROptimizeProc>(doc_, side_, i);
        map->setMoveLimit(t.fuel);
        map->setMarkTroops(true);
        map->setAreaLimit(true);
        map->setAvoidMines(true);
        map->buildMaps();
        NoteMapBuilt(*map);
        const int r = std::max(0, Troop(doc_, side_, i).GetMoveRange(doc_));
        std::vector<Slot> row(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            const auto& base = Base(doc_, bases[size_t(k)]);
            int64_t c = map->getRouteCost(base.col, base.row, -1);
            // Turns are rounded up: cost 13 at range 5 gives (13 + 4) / 5 = 3. The test on r
            // prevents a division by zero, and a base out of reach keeps turns at -1, which bars
            // the troop from it below.
            if (c >= 0 && r > 0)
                row[size_t(k)] = {int((c + r - 1) / r), c};
        }
        candidates.push_back(i);
        slots.push_back(row);
    }
    // Bases are served in list order, and a troop taken by an earlier base is out for the later
    // ones, even if it is the closest there. Strict comparisons leave a full tie with the lower
    // troop index.
    for (int k = 0; k < n; ++k) {
        int chosen = -1, bestTurns = 1000;
        int64_t bestCost = 65535;
        for (size_t c = 0; c < candidates.size(); ++c) {
            const Slot& s = slots[c][size_t(k)];
            if (s.turns < 0 || GetAssignedBase(Troop(doc_, side_, candidates[c])) != 0)
                continue;
            if (s.turns < bestTurns || (s.turns == bestTurns && s.cost < bestCost))
                chosen = int(c), bestTurns = s.turns, bestCost = s.cost;
        }
        if (chosen >= 0) {
            SetAssignedBase(Troop(doc_, side_, candidates[size_t(chosen)]), bases[size_t(k)] + 1);
            ++assigned;
        }
    }
    report();
}

void KVORThinkTroopPatternList::procTroopThinkList()
{
    ThinkThreadState& st = ThinkState();
    st.lastMoves.clear();
    std::vector<int> troops;
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        TroopRecord& t = doc_.sides().getTroopChecked(side_, i);
        if (!t.IsActive() || t.HasActed())
            continue;
        // Clears the mark left from before, as a troop still carrying it would be passed over in
        // every row.
        t.flags &= uint16_t(~ov::model::TROOP_AI_DONE);
        troops.push_back(i);
    }
    // A troop's full map is a function of the document alone, and the document
    // changes only through commands: a map built since the last command is
    // reused for the troop's next row instead of being built again.
    struct CachedMap
    {
        MapSlot map;
        int stamp = -1;
    };
    std::vector<CachedMap> cache(size_t(std::max(0, TroopCount(doc_, side_))));
    // The cache owns the map and replaces it once the command count has moved on, so a pointer
    // obtained before a command must not be used after the next call for that troop.
    auto fullMapOf = [&](int index) {
        CachedMap& c = cache[size_t(index)];
        if (!c.map || c.stamp != st.stats.commands) {
            c.map = BuildFullMap(doc_, side_, index, TroopFuel(doc_, side_, index));
            c.stamp = st.stats.commands;
        }
        return c.map.get();
    };
    // Never builds: a behaviour gets null when no current map exists and can so avoid the cost of
    // a new one.
    auto heldFullMapOf = [&](int index) {
        const CachedMap& c = cache[size_t(index)];
        return c.map && c.stamp == st.stats.commands ? c.map.get() : nullptr;
    };
    for (int row = 0; row < kThinkRows && st.abortCode == -1; ++row) {
        const int16_t* r = kThinkPatternTable[row];
        if (r[0] == FILTER_OCCUPATION_BASES) {
            assignOccupationBases();
            continue;
        }
        for (int index : troops) {
            TroopRecord& t = Troop(doc_, side_, index);
            if (!t.IsActive() || t.HasActed() || (t.flags & ov::model::TROOP_AI_DONE) ||
                !passesFilter(r[0], index))
                continue;
            std::this_thread::yield();
            // Rows whose codes are all stand-ins read no map: none is built for them.
            bool built = false;
            for (int col = 1; col < kThinkColumns && r[col] != 0; ++col)
                built = built || IsBehaviourBuilt(r[col]);
            MapSlot routeMap, plainMap;
            computeSupplyAccess(index, &plainMap);
            for (int col = 1; col < kThinkColumns && r[col] != 0; ++col) {
                // The record is fetched again for each code because the behaviour just run may
                // have used up or removed the troop.
                if (!Troop(doc_, side_, index).IsActive() || Troop(doc_, side_, index).HasActed())
                    break;
                const int code = r[col];
                auto b = CreateBehaviour(code, doc_, side_, index, param_);
                b->setMaps(nullptr, &routeMap, &plainMap);
                if (built) {
                    b->setFullMapSource([&fullMapOf, index] { return fullMapOf(index); });
                    b->setFullMapHeld([&heldFullMapOf, index] { return heldFullMapOf(index); });
                }
                st.currentCode = code;
                const bool done = b->run();
                if (code > 0 && code < int(st.stats.tried.size())) {
                    ++st.stats.tried[size_t(code)];
                    st.stats.finished[size_t(code)] += done;
                }
                b.reset();
                // This break leaves only the column loop; the abort code then ends the troop loop
                // and the row loop.
                if (doc_.turn().isInterrupted()) {
                    st.abortCode = 2;
                    break;
                }
                if (done)
                    break;
            }
            if (st.abortCode != -1)
                break;
            // The side's state is checked only after a troop has acted, not after each behaviour
            // that was merely tried.
            if (Troop(doc_, side_, index).HasActed() && abortCheck())
                break;
        }
    }
    if (st.abortCode == -1) {
        // A request may be added while the pass runs (a last move never adds one).
        for (size_t i = 0; i < st.lastMoves.size(); ++i) {
            // Taken as a copy, since a request added during the run could make the vector
            // reallocate and leave a reference dangling.
            const LastMoveRequest req = st.lastMoves[i];
            TroopRecord& t = Troop(doc_, req.side, req.troop);
            if (!t.IsActive() || t.HasActed())
                continue;
            MapSlot full = BuildFullMap(doc_, req.side, req.troop, TroopFuel(doc_, req.side, req.troop));
            MapSlot routeMap, plainMap;
            KVORThinkTroop_LastMove last(doc_, req.side, req.troop, param_, req);
            last.setMaps(full.get(), &routeMap, &plainMap);
            st.currentCode = 0;
            last.run();
            ++st.stats.lastMoves;
            if (abortCheck())
                break;
        }
    }
    st.lastMoves.clear();
}

} // namespace ov::ai
