// Standing movement orders.
#include "ai/auto_move.h"

#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/after_move_exec.h"
#include "rules/battle_record.h"
#include "rules/command_cycle.h"
#include "rules/command_rules.h"
#include "rules/hex_marks.h"
#include "rules/route_walk.h"
#include "rules/screen_link.h"

namespace ov::ai {

using namespace ov::model;
using namespace ov::rules;

namespace {
// Byte offsets inside the route block.
constexpr int kActiveByte = 0, kViaBytes = 1, kCountByte = 17, kFollowByte = 18, kTargetA = 20, kTargetB = 22;
constexpr int kBlockBytes = 24;
constexpr uint16_t MARK_AUTO_START = 0x0010;
// Request 1197: the automatic order ended (9: no way this turn, 10: given up).
constexpr int REQ_NOTICE = 1197, NOTICE_AUTO_STUCK = 9, NOTICE_AUTO_CLEARED = 10;

uint8_t BlockByte(const TroopRecord& t, int i)
{
    return uint8_t(t.defValues124[size_t(i / 4)] >> (8 * (i % 4)));
}
void SetBlockByte(TroopRecord& t, int i, uint8_t v)
{
    uint32_t& w = t.defValues124[size_t(i / 4)];
    const int shift = 8 * (i % 4);
    w = (w & ~(uint32_t(0xFF) << shift)) | (uint32_t(v) << shift);
}
int BlockWord(const TroopRecord& t, int i)
{
    return BlockByte(t, i) | BlockByte(t, i + 1) << 8;
}
void SetBlockWord(TroopRecord& t, int i, int v)
{
    SetBlockByte(t, i, uint8_t(v & 0xFF));
    SetBlockByte(t, i + 1, uint8_t((v >> 8) & 0xFF));
}
} // namespace

AutoOrder AutoOrder::Read(const TroopRecord& t)
{
    AutoOrder o;
    o.active = BlockByte(t, kActiveByte);
    for (int i = 0; i < kViaPoints; ++i)
        o.via[size_t(i)] = {BlockByte(t, kViaBytes + 2 * i), BlockByte(t, kViaBytes + 2 * i + 1)};
    o.count = BlockByte(t, kCountByte);
    o.follow = BlockByte(t, kFollowByte);
    o.targetA = BlockWord(t, kTargetA);
    o.targetB = BlockWord(t, kTargetB);
    return o;
}

void AutoOrder::write(TroopRecord& t) const
{
    SetBlockByte(t, kActiveByte, active);
    for (int i = 0; i < kViaPoints; ++i) {
        SetBlockByte(t, kViaBytes + 2 * i, uint8_t(via[size_t(i)].col));
        SetBlockByte(t, kViaBytes + 2 * i + 1, uint8_t(via[size_t(i)].row));
    }
    SetBlockByte(t, kCountByte, uint8_t(count));
    SetBlockByte(t, kFollowByte, follow);
    SetBlockWord(t, kTargetA, targetA);
    SetBlockWord(t, kTargetB, targetB);
}

void AutoOrder::dropFirstVia()
{
    for (int i = 0; i + 1 < kViaPoints; ++i)
        via[size_t(i)] = via[size_t(i + 1)];
    via[kViaPoints - 1] = {0, 0};
}

bool HasAutoOrder(const TroopRecord& t)
{
    return BlockByte(t, kActiveByte) == 1;
}

void ClearAutoOrder(TroopRecord& t)
{
    for (int i = 0; i < kBlockBytes; ++i)
        SetBlockByte(t, i, 0);
    t.defByte122 = 0;
}

void KVORHexRangeOptimizeNear_RefMoveFlag::procHex(int col, int row)
{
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
    if (code >= 8 || !IsSideAlive(doc, code) || index >= TroopCount(doc, code))
        return false;
    const TroopRecord& f = Troop(doc, code, index);
    if (!f.IsActive() || f.IsCarried())
        return false;
    return IsFriendly(doc, side, code) || IsTroopVisibleToSide(doc, side, code, index);
}

// A route object of the troop from the origin within its fuel.
std::unique_ptr<KVOROptimizeProc> LegMap(KVORDocument& doc, int side, int troop, HexPos origin,
                                         bool markTroops)
{
    auto m = std::make_unique<KVOROptimizeProc>(doc, side, troop);
    m->setSafeRoute(true);
    m->setMoveLimit(Troop(doc, side, troop).fuel);
    m->setMarkTroops(markTroops);
    m->setOrigin(origin);
    m->buildMaps();
    if (markTroops)
        m->markStopHexes(true);
    NoteMapBuilt(*m);
    return m;
}

void Notice(KVORDocument& doc, int kind)
{
    SendRequestAndWait(doc, ThinkLink(), REQ_NOTICE, kind);
}

} // namespace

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
            const bool accepted = !(target == origin) && IsInsideMap(doc, target.col, target.row) &&
                                  (leg->getRouteCost(target.col, target.row, -1) >= 0 ||
                                   HexDistance({t.col, t.row}, target) > 2);
            if (accepted)
                break;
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
            auto back = LegMap(doc, side, troop, target, false);
            KVORHexRangeOptimizeNear_RefMoveFlag near(doc, *back, *leg);
            near.run(target.col, target.row, HexDistance(target, origin));
            const HexPos h = near.getBestHex();
            if (h.col != -1)
                leg->getRoute(h.col, h.row, route, -1);
        }
        if (route.empty())
            break;

        // Walk the route within the move left; it always ends on a stop hex.
        std::vector<HexPos> pending;
        for (const HexPos& h : route) {
            if (leg->getRouteCost(h.col, h.row, -1) > moveLeft)
                break;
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
        moveLeft -= leg->getRouteCost(end.col, end.row, -1);
        if (moveLeft <= 0)
            break;
        if (o.count > 0) {
            origin = end;
            o.dropFirstVia();
            --o.count;
            continue;
        }
        finished = o.follow != 1;
        break;
    }

    if (o.active == 1) {
        if (!autoRoute.empty() && last.col >= 0) {
            setHexMarks(doc, t.col, t.row, MARK_AUTO_START);
            ThinkThreadState& st = ThinkState();
            BattleForecastRecord record{};
            const WalkResult walk = WalkTroopRoute(doc, st.action, ThinkLink(), st.settings, side, troop,
                                                   autoRoute, last.col, last.row, CMD_MOVE, 0, 0, record);
            executeAfterMove(doc, st.action, ThinkLink(), st.settings, side, troop, walk, last.col, last.row,
                             walk.command, 0, 0, record);
        } else if (o.follow != 1) {
            Notice(doc, NOTICE_AUTO_STUCK);
            finished = true;
        }
        if (finished)
            o.active = 0;
        else
            o.write(Troop(doc, side, troop));
    }
    if (o.active == 0) {
        ClearAutoOrder(Troop(doc, side, troop));
        if (!finished)
            Notice(doc, NOTICE_AUTO_CLEARED);
    }
}

void KVORThinkTroop_Auto::carryOut()
{
    if (!canTroopAct(doc_, side_, troop_, false))
        return;
    ThinkThreadState& st = ThinkState();
    beginCommand(doc_, st.action, side_, troop_);
    runAutoMove(doc_, side_, troop_);
    endCommand(doc_, st.action, ThinkLink(), st.victory);
    const TroopRecord& t = troop();
    if (!t.IsActive() || t.HasActed())
        doc_.stepThinkProgress();
}

} // namespace ov::ai
