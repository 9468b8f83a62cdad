/*
 * Carries one side through its computer turn: construction opens the progress panel, startThink
 * makes the plan and runs the pattern driver, and destruction tells the screens that the orders
 * have ended. The plan is stored in the document before the driver starts, because the driver's
 * rows work from it. The outcome comes back as the abort code in the thread's ThinkState. Waits
 * for the screens run in short slices so that a stop can end them.
 */
#include "ai/think_base.h"

#include "ai/strategic_analysis.h"
#include "ai/think_driver.h"
#include "ai/think_state.h"
#include "model/document_services.h"
#include "rules/map/capital_maps.h"
#include "rules/framework/doc_adapter.h"
#include "rules/turn/phase_steps.h"
#include "host/base/log.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace ov::ai {

using namespace ov::rules;

namespace {
constexpr int kSliceMs = 34;
} // namespace

KVORThinkBase::KVORThinkBase(KVORDocument& doc, int side, const std::atomic<uint8_t>* stop,
                             TurnScreens* screens)
    : doc_(doc), side_(side), param_(side > 7 ? 2 : GetSideByte(doc, side, SideByte::ThinkParameter)),
      stop_(stop), screens_(screens)
{
    if (screens_)
        screens_->post(MSG_COMMAND_FLAG, 1, 0);
    showPanel(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (side_ >= 0 && side_ < 8)
        doc_.beginThinkProgress(side_);
}

KVORThinkBase::~KVORThinkBase()
{
    // The limit of one second keeps destruction from hanging when no answer comes. After a
    // completed startThink this is a second message, as that path has already posted one and
    // waited for it.
    orderEnded(1000);
}

bool KVORThinkBase::stopped() const
{
    return (stop_ && stop_->load() != 0) || doc_.turn().handOver().running.load() == 0;
}

void KVORThinkBase::showPanel(int percent)
{
    ov::model::zqCEvent ev;
    doc_.reportThinkProgress(percent, &ev);
    // Without a screen that shows the panel nothing would ever answer.
    if (!doc_.services().reportThinkProgress)
        return;
    while (ev.wait(kSliceMs) != 0) {
        if (stopped())
            return;
    }
}

void KVORThinkBase::orderEnded(int limitMs)
{
    if (!screens_) {
        OV_LOG_ERROR("ai", "App.m_mainwin == NULL");
        return;
    }
    ov::model::zqCEvent ev;
    screens_->post(MSG_ORDER_ENDED, reinterpret_cast<intptr_t>(&ev), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // A result other than 0 means the slice passed unanswered, so stop and deadline are looked at
    // about every 34 ms. With a negative limit only an answer or a stop ends the loop.
    while (ev.wait(kSliceMs) != 0) {
        if (stopped() || (limitMs >= 0 && std::chrono::steady_clock::now() >= until))
            return;
    }
}

int KVORThinkBase::startThink()
{
    ThinkThreadState& st = ThinkState();
    // -1 stands for no abort. The driver's loops run only while it holds, so a code left over from
    // an earlier turn would make them skip every row.
    st.abortCode = -1;
    if (side_ < 8) {
        auto t0 = std::chrono::steady_clock::now();
        chooseTargetSide();
        StrategicAnalysisOf(doc_).buildTargetOrder(doc_, side_);
        st.stats.orderMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    if (RuleOption(doc_, kOption27SupplyPhase) == 0)
        ResupplySide(doc_, side_);
    // Must come before the driver, whose capital defence filter passes only troops that already
    // hold task 34.
    assignCapitalDefence(side_);
    {
        auto t0 = std::chrono::steady_clock::now();
        KVORThinkTroopPatternList list(doc_, side_, param_, stop_);
        list.procTroopThinkList();
        st.stats.driverMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    std::vector<LastMoveRequest>().swap(st.lastMoves);
    // Code 0, set when the side is no longer alive, ends the driver early but counts here as a
    // normal finish, just like -1.
    const int result = st.abortCode != -1 ? st.abortCode : 0;
    if (result != 0) {
        if (screens_)
            screens_->post(MSG_ORDER_ENDED, 0, 0);
    } else {
        showPanel(100);
        orderEnded(-1);
    }
    return result;
}

void KVORThinkBase::chooseTargetSide()
{
    ChooseTargetSide(doc_, side_);
}

// Considers enemy sides first and treaty sides only when that pass gives no target. A lone
// candidate wins at once. Otherwise the choice falls to a random near capital, then to the best
// score from route costs, then to the capital closest in hexes. Without any candidate, 0 is
// stored.
void ChooseTargetSide(KVORDocument& doc_, int s)
{
    int target = -1;
    for (int pass = 0; pass < 2 && target < 0; ++pass) {
        uint32_t cost[8];
        std::vector<int> candidates;
        for (int j = 0; j < 8; ++j) {
            cost[j] = 0xFFFFFFFFu;
            if (j == s || !IsSideAlive(doc_, j))
                continue;
            bool fits = pass == 0 ? IsEnemy(doc_, s, j) : doc_.sides().hasTreaty(s, j);
            if (!fits)
                continue;
            HexPos cap = getCapitalHex(doc_, j);
            uint32_t c = uint32_t(getCapitalRouteCost(doc_, s, 9, cap.col, cap.row));
            // A route cost of -1 becomes 0xFFFFFFFF as unsigned and is capped to 0xFFFF, which
            // keeps an unreachable candidate distinct from a side that is no candidate at all.
            cost[j] = c > 0xFFFFu ? 0xFFFFu : c;
            candidates.push_back(j);
        }
        if (candidates.empty())
            continue;
        if (candidates.size() == 1) {
            target = candidates[0];
            break;
        }
        const uint32_t threshold = uint32_t(GetRandom(doc_, 9, 15) + 12);
        std::vector<int> nearList;
        for (int j = 0; j < 8; ++j)
            if (cost[j] < threshold)
                nearList.push_back(j);
        if (!nearList.empty()) {
            target = nearList[size_t(GetRandom(doc_, 0, int(nearList.size()) - 1))];
            break;
        }
        int32_t b[8] = {};
        for (int i = 0; i < BaseCount(doc_); ++i) {
            const auto& base = Base(doc_, i);
            if (base.owner1 == 0 || base.owner1 > 8)
                continue;
            int j = base.owner1 - 1;
            int32_t c = int32_t(getCapitalRouteCost(doc_, s, 9, base.col, base.row));
            if (b[j] == 0 || c < b[j])
                b[j] = c;
        }
        int32_t bestV = 0xFFFFF;
        for (int j = 0; j < 8; ++j) {
            if (cost[j] >= 0xFFFFu)
                continue;
            // The capital's cost counts for at most twice the cost of the side's cheapest base,
            // and that base cost is added. Capital 40 with base 15 gives 30 + 15 = 45; capital 40
            // with base 25 gives 40 + 25 = 65. The lowest sum wins, and a tie keeps the lower side
            // number.
            uint32_t m = std::min<uint32_t>(cost[j], uint32_t(2 * b[j]));
            int32_t v = int32_t(m + uint32_t(b[j]));
            if (v < bestV)
                bestV = v, target = j;
        }
        if (target >= 0)
            break;
        int bestD = 1 << 30;
        HexPos own = getCapitalHex(doc_, s);
        for (int j = 0; j < 8; ++j) {
            if (cost[j] > 0xFFFFu)
                continue;
            int d = ov::model::HexDistance(own, getCapitalHex(doc_, j));
            if (d < bestD)
                bestD = d, target = j;
        }
    }
    SetSideTargetSide(doc_, s, target < 0 ? 0 : target);
}

// For each pair of unit types, an existing holder of task 34 is kept; otherwise the eligible troop
// with the cheapest route cost gets the task in place of the one it had. If none costs less than
// 10000, the pair stays without a defender.
void KVORThinkBase::assignCapitalDefence(int side)
{
    if (side < 0 || side > 7)
        return;
    static constexpr int kGroups[3][2] = {{16, 20}, {21, 23}, {25, 26}};
    for (const auto& g : kGroups) {
        auto inGroup = [&](int i) {
            const WeaponInfo_t* w = TroopWeapon(doc_, side, i);
            return w && (w->unitType == g[0] || w->unitType == g[1]);
        };
        bool has = false;
        for (int i = 0; i < TroopCount(doc_, side) && !has; ++i)
            has =
                Troop(doc_, side, i).IsValid() && inGroup(i) && GetThinkTask(Troop(doc_, side, i)).task == 34;
        if (has)
            continue;
        int best = -1;
        int64_t bestCost = 10000;
        for (int i = 0; i < TroopCount(doc_, side); ++i) {
            const TroopRecord& t = Troop(doc_, side, i);
            if (!t.IsValid() || t.IsCarried() || t.HasFlagBit2() || !inGroup(i))
                continue;
            int64_t c = getCapitalRouteCost(doc_, side, MoveKind(*TroopWeapon(doc_, side, i)), t.col, t.row);
            if (c != -1 && c < bestCost)
                bestCost = c, best = i;
        }
        if (best >= 0)
            SetThinkTask(Troop(doc_, side, best), 34);
    }
}

} // namespace ov::ai
