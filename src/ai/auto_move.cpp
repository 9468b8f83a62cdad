// Standing movement orders.
#include "ai/auto_move.h"

#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/actions/after_move_exec.h"
#include "rules/battle/battle_record.h"
#include "rules/commands/command_cycle.h"
#include "rules/commands/command_rules.h"
#include "rules/framework/screen_link.h"
#include "rules/map/hex_marks.h"
#include "rules/moves/route_walk.h"

namespace ov::ai {

using namespace ov::model;
using namespace ov::rules;

namespace {
// Set on the hex the troop starts from, just before its planned route is walked.
constexpr uint16_t MARK_AUTO_START = 0x0010;
// Request 1197: the automatic order ended (9: no way this turn, 10: given up).
constexpr int NOTICE_AUTO_STUCK = 9, NOTICE_AUTO_CLEARED = 10;
} // namespace

// The via bytes alternate column and row, so via point 2 comes from bytes 4 and 5. The count is
// copied unchecked; runAutoMove tests it before it indexes anything by it.
AutoOrder AutoOrder::Read(const TroopRecord& t)
{
    AutoOrder o;
    o.active = t.autoOrder;
    for (int i = 0; i < kViaPoints; ++i)
        o.via[size_t(i)] = {t.autoVia[size_t(2 * i)], t.autoVia[size_t(2 * i + 1)]};
    o.count = t.autoViaCount;
    o.follow = t.autoFollow;
    o.targetA = t.autoTargetA;
    o.targetB = t.autoTargetB;
    return o;
}

// Writes all eight via pairs whatever the count, so entries shifted by dropFirstVia replace the
// old ones in the record.
void AutoOrder::write(TroopRecord& t) const
{
    t.autoOrder = active;
    for (int i = 0; i < kViaPoints; ++i) {
        t.autoVia[size_t(2 * i)] = uint8_t(via[size_t(i)].col);
        t.autoVia[size_t(2 * i + 1)] = uint8_t(via[size_t(i)].row);
    }
    t.autoViaCount = uint8_t(count);
    t.autoFollow = follow;
    t.autoTargetA = uint16_t(targetA);
    t.autoTargetB = uint16_t(targetB);
}

// Leaves count alone: the caller must lower it in the same step, or the zeroed tail would be taken
// for a via point.
void AutoOrder::dropFirstVia()
{
    for (int i = 0; i + 1 < kViaPoints; ++i)
        via[size_t(i)] = via[size_t(i + 1)];
    via[kViaPoints - 1] = {0, 0};
}

void KVORHexRangeOptimizeNear_RefMoveFlag::procHex(int col, int row)
{
    // The ring outranks the cost: once a ring beyond the best hex's ring begins, the search ends.
    // With a hex of cost 5 found on ring 2, a hex of cost 4 on ring 3 is not considered.
    if (bestRing_ < ringNumber()) {
        stop();
        return;
    }
    if (!second_.isStopHex(col, row))
        return;
    // Only hexes the first map reaches can be nearest by it.
    const int64_t a = first_.getRouteCost(col, row, -1);
    if (a < 0)
        return;
    const int64_t b = second_.getRouteCost(col, row, -1);
    if (a < bestFirst_) {
        bestFirst_ = a, bestSecond_ = b, bestRing_ = ringNumber(), bestCol_ = col, bestRow_ = row;
    } else if (a == bestFirst_ && b < bestSecond_) {
        bestSecond_ = b, bestCol_ = col, bestRow_ = row;
    }
}

namespace {

// The followed troop may still be followed by the side.
bool IsFollowable(KVORDocument& doc, int side, const AutoOrder& o)
{
    const int code = o.targetA, index = o.targetB;
    // Both bounds are tested before Troop reads the record, since the code and index come straight
    // from the stored order.
    if (code >= 8 || !IsSideAlive(doc, code) || index >= TroopCount(doc, code))
        return false;
    const TroopRecord& f = Troop(doc, code, index);
    if (!f.IsActive() || f.IsCarried())
        return false;
    // A friendly side's troop can be followed unseen; any other must be visible to the side.
    return IsFriendly(doc, side, code) || IsTroopVisibleToSide(doc, side, code, index);
}

// A route object of the troop from the origin within its fuel.
std::unique_ptr<KVOROptimizeProc> LegMap(KVORDocument& doc, int side, int troop, HexPos origin,
                                         bool markTroops)
{
    auto m = std::make_unique<KVOROptimizeProc>(doc, side, troop);
    m->setSafeRoute(true);
    // The limit is the whole fuel, not this turn's move, so a leg can reach past this turn;
    // runAutoMove cuts the walk to the move left.
    m->setMoveLimit(Troop(doc, side, troop).fuel);
    m->setMarkTroops(markTroops);
    m->setOrigin(origin);
    m->buildMaps();
    if (markTroops)
        m->markStopHexes(true);
    NoteMapBuilt(*m);
    return m;
}

// The move counts as a command of the computer turn's current code.
void NoteAutoMove(int side, int troop, HexPos to)
{
    ThinkThreadState& st = ThinkState();
    ++st.stats.commands;
    // The code indexes the counter table, so a value outside it adds to the total alone.
    if (st.currentCode >= 0 && st.currentCode < int(st.stats.codeCommands.size()))
        ++st.stats.codeCommands[size_t(st.currentCode)];
    if (HasThinkReport())
        ThinkReport("cmd side=" + std::to_string(side) + " troop=" + std::to_string(troop) +
                    " code=" + std::to_string(st.currentCode) + " action=100 to=" + std::to_string(to.col) +
                    "," + std::to_string(to.row));
}

// Request 1197: the screens hear that the troop's order ended.
void Notice(KVORDocument& doc, int side, int troop, int kind)
{
    if (HasThinkReport())
        ThinkReport("auto side=" + std::to_string(side) + " troop=" + std::to_string(troop) +
                    " notice=" + std::to_string(kind));
    SendRequestAndWait(doc, ThinkLink(), REQ_WARNING, kind);
}

} // namespace

// Plans on a working copy of the order, joining legs into one route until the move is used up,
// then walks that route as a single move. The record's order fields are updated at the end:
// rewritten if the order goes on, cleared if it ended.
void runAutoMove(KVORDocument& doc, int side, int troop)
{
    TroopRecord& t = Troop(doc, side, troop);
    AutoOrder o = AutoOrder::Read(t);
    int64_t moveLeft = t.GetMoveRange(doc);
    HexPos origin{t.col, t.row};
    std::vector<HexPos> autoRoute;
    HexPos last{-1, -1};
    bool finished = false;

    // A stored count beyond the eight entries is a broken order: given up.
    if (o.count < 0 || o.count > AutoOrder::kViaPoints)
        o.active = 0;
    if (o.active == 1 && o.follow == 1 && !IsFollowable(doc, side, o))
        o.active = 0;

    // Each pass plans one leg. Another pass follows only after a via point is dropped, so the loop
    // ends.
    while (o.active == 1) {
        auto leg = LegMap(doc, side, troop, origin, true);
        // The leg's target: the next via point, the followed troop, or the destination.
        HexPos target{-1, -1};
        for (;;) {
            if (o.count > 0)
                target = o.via[0];
            else if (o.follow == 1)
                target = {Troop(doc, o.targetA, o.targetB).col, Troop(doc, o.targetA, o.targetB).row};
            else
                target = {o.targetA, o.targetB};
            // An unreachable target is still accepted when it lies more than two hexes from the
            // troop, which then moves as near as it can. At distance 2 without a route it is
            // refused.
            const bool accepted = !(target == origin) && IsInsideMap(doc, target.col, target.row) &&
                                  (leg->getRouteCost(target.col, target.row, -1) >= 0 ||
                                   HexDistance({t.col, t.row}, target) > 2);
            if (accepted)
                break;
            // With no via points left, the refused target was the final one, so the whole order is
            // given up.
            if (o.count == 0) {
                o.active = 0;
                break;
            }
            o.dropFirstVia();
            --o.count;
        }
        if (o.active != 1)
            break;

        // The leg's route: to the target, or to the stop hex nearest to it.
        std::vector<HexPos> route;
        if (leg->isStopHex(target.col, target.row)) {
            leg->getRoute(target.col, target.row, route, -1);
        } else {
            // The target can't be stopped on, so costs are measured outward from it, ignoring
            // troops, and the cheapest stop hex of the leg on the nearest ring is taken.
            auto back = LegMap(doc, side, troop, target, false);
            KVORHexRangeOptimizeNear_RefMoveFlag near(doc, *back, *leg);
            near.run(target.col, target.row, HexDistance(target, origin));
            const HexPos h = near.getBestHex();
            if (h.col != -1)
                leg->getRoute(h.col, h.row, route, -1);
        }
        // The order stays active here, and legs already joined are still walked.
        if (route.empty())
            break;

        // Walk the route within the move left; it always ends on a stop hex.
        std::vector<HexPos> pending;
        for (const HexPos& h : route) {
            if (leg->getRouteCost(h.col, h.row, -1) > moveLeft)
                break;
            // Hexes that can't be stopped on wait in pending until a later stop hex is reached.
            // With 5 move left and costs 2 (stop), 4 (no stop) and 6, only the first hex is kept.
            if (leg->isStopHex(h.col, h.row)) {
                autoRoute.insert(autoRoute.end(), pending.begin(), pending.end());
                pending.clear();
                autoRoute.push_back(h);
                last = h;
            } else {
                pending.push_back(h);
            }
        }
        const HexPos end = route.back();
        // The full leg cost is subtracted, even if the walk was cut short. A via point reached
        // with exactly 0 left stays in the order; next turn it equals the origin and is dropped.
        moveLeft -= leg->getRouteCost(end.col, end.row, -1);
        if (moveLeft <= 0)
            break;
        if (o.count > 0) {
            origin = end;
            o.dropFirstVia();
            --o.count;
            continue;
        }
        // A follow order has no end point, so it is kept for the next turn.
        finished = o.follow != 1;
        break;
    }

    if (o.active == 1) {
        if (!autoRoute.empty() && last.col >= 0) {
            setHexMarks(doc, t.col, t.row, MARK_AUTO_START);
            ThinkThreadState& st = ThinkState();
            BattleForecastRecord record{};
            const RouteWalkWorld world{doc, st.action, ThinkLink(), st.settings, record};
            const RouteWalkOrder order{.code = side,
                                       .troop = troop,
                                       .route = autoRoute,
                                       .target = last,
                                       .command = CMD_MOVE,
                                       .param1 = 0,
                                       .param2 = 0};
            const WalkResult walk = WalkTroopRoute(world, order);
            executeAfterMove(world, AfterMoveCommand::Of(order, walk), walk);
            NoteAutoMove(side, troop, last);
        } else if (o.follow != 1) {
            // Not one step was possible. Setting finished clears the order below without a second
            // notice; a following troop just waits.
            Notice(doc, side, troop, NOTICE_AUTO_STUCK);
            finished = true;
        }
        if (finished)
            o.active = 0;
        else
            o.write(Troop(doc, side, troop));
    }
    if (o.active == 0) {
        Troop(doc, side, troop).ClearRoute();
        if (!finished)
            Notice(doc, side, troop, NOTICE_AUTO_CLEARED);
    }
}

void KVORThinkTroop_Auto::carryOut()
{
    // runAutoMove needs a troop that may still act and a command already begun, hence this test
    // and the begin and end calls around it.
    if (!canTroopAct(doc_, side_, troop_, false))
        return;
    ThinkThreadState& st = ThinkState();
    beginCommand(doc_, st.action, side_, troop_);
    runAutoMove(doc_, side_, troop_);
    endCommand(doc_, st.action, ThinkLink(), st.victory);
    st.grounds.noteDocumentChanged();
    const TroopRecord& t = troop();
    if (!t.IsActive() || t.HasActed())
        doc_.stepThinkProgress();
}

} // namespace ov::ai
