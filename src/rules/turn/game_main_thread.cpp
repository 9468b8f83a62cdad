// The turn thread's loop and phase steps.
#include "rules/turn/game_main_thread.h"
#include "rules/framework/user_options.h"

#include "model/document_lock.h"
#include "model/game_document.h"
#include "model/game_events.h"
#include "rules/map/capital_maps.h"
#include "rules/map/map_state.h"
#include "rules/battle/missiles.h"
#include "rules/moves/move_hazards.h"
#include "rules/actions/troop_removal.h"
#include "rules/turn/capital_hex.h"
#include "rules/turn/computer_turn.h"
#include "rules/turn/game_start.h"
#include "rules/turn/phase_steps.h"
#include "rules/turn/reinforcements.h"
#include "rules/turn/troop_service.h"
#include "rules/turn/victory.h"

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ov::rules {

namespace turnphase = ov::model::turnphase;

namespace {

ov::model::PhaseRecord& TurnPhase(KVORDocument& doc)
{
    return doc.turn().phase();
}

int TurnLimitOf(KVORDocument& doc)
{
    return doc.map().mapHeader().GetTurnLimit();
}

constexpr int kTurnOrderAt = 24; // side order of the turn, 8 bytes

} // namespace

int SideIncome(KVORDocument& doc, int side)
{
    int income = doc.sumBaseLandValue(side);
    if (IsHumanSide(doc, side))
        income = int(float(income) * doc.getInvestFactor(59));
    return income;
}

void CheckCargo(KVORDocument& doc, int side)
{
    auto& sides = doc.sides();
    for (int i = 0; i < sides.getTroopCount(side); ++i) {
        auto& t = sides.getTroop(side, i);
        if (t.presence != 1 || !(t.flags & 0x04))
            continue;
        bool kept = false;
        for (int e = 0; e < 8; ++e) {
            int code = 0;
            int n = t.GetCargoEntry(e, code);
            if (n <= 0)
                continue;
            // An entry past that side's troop count names nobody: it goes
            // instead of being read out of range.
            if (code != 8 && n <= sides.getTroopCount(side)) {
                const auto& c = sides.getTroop(side, n - 1);
                if (c.presence == 1 && c.IsCarried()) {
                    kept = true;
                    continue;
                }
            }
            t.ClearCargoEntry(e);
        }
        if (!kept)
            t.flags &= uint16_t(~0x04);
    }
}

int MarketPriceLevel(uint32_t spending, int income, int level)
{
    uint32_t q = spending / 3;
    if (income > 0)
        q /= uint32_t(income);
    int64_t p = (int64_t(q) * 100 + 3 * int64_t(level)) / 4;
    return int(std::clamp<int64_t>(p, 70, 200));
}

int32_t FundsAfterIncome(int32_t funds, int income, uint32_t limit)
{
    int64_t f = int64_t(funds) + income;
    // A limit of 0 sets none: a side without a stored limit keeps what it earns.
    if (limit != 0)
        f = std::min<int64_t>(f, limit);
    return int32_t(std::clamp<int64_t>(f, INT32_MIN, INT32_MAX));
}

bool HasHumanSide(KVORDocument& doc)
{
    for (int s = 0; s < 8; ++s)
        if (IsHumanSide(doc, s))
            return true;
    return false;
}

bool HasHumanSideNotFinished(KVORDocument& doc)
{
    for (int s = 0; s < 8; ++s)
        if (IsHumanSide(doc, s) && IsSideAlive(doc, s) && doc.sides().getSide(s).result != 1)
            return true;
    return false;
}

int GameResult(KVORDocument& doc)
{
    auto& ph = TurnPhase(doc);
    if (!ph.IsInterrupted())
        return -1;
    bool pastLimit = ph.GetTurn() > TurnLimitOf(doc);
    bool late = ph.GetTurn() >= MapSecondTurnValue(doc);
    if (!HasHumanSide(doc))
        return pastLimit ? 3 : (late ? 1 : 0);
    if (!HasHumanSideNotFinished(doc))
        return 2;
    if (pastLimit) {
        int o = GetSideByte(doc, 0, SideByte::TimeLimitOutcome);
        return o == 1 ? 1 : o == 2 ? 2 : 3;
    }
    for (int s = 0; s < 8; ++s)
        if (IsHumanSide(doc, s) && IsSideAlive(doc, s) && doc.sides().getSide(s).result == 3)
            return 4;
    return late ? 1 : 0;
}

KVORGameMainThread::KVORGameMainThread(KVORDocument& doc, TurnScreens& screens) : doc_(doc), screens_(screens)
{
    KVORDocument* d = &doc;
    screens_.setScrollRelease([d] { d->turn().releaseScrollEvent(); });
}

KVORGameMainThread::~KVORGameMainThread()
{
    // The body uses this object's members: it must have ended before they go.
    stopAndJoin();
}

bool KVORGameMainThread::alive(int side)
{
    return IsSideAlive(doc_, side);
}

int KVORGameMainThread::request(uint32_t msg, Wait how, bool post, intptr_t wparam)
{
    // A posted request may still sit in the screens' queue after a stop has
    // ended the wait: its event is the object's own, which outlives the body
    // (the queue is drained before the object goes), not one on this stack.
    zqCEvent local;
    zqCEvent& ev = post ? postedEvent_ : local;
    ev.reset();
    ev.setAnswer(0);
    intptr_t e = intptr_t(reinterpret_cast<uintptr_t>(&ev));
    if (post)
        screens_.post(msg, wparam, e);
    else
        screens_.send(msg, wparam, e);
    return awaitAnswer(ev, how);
}

int KVORGameMainThread::awaitAnswer(zqCEvent& ev, Wait how)
{
    // Every wait also ends on the stop request, so a stopped game never
    // leaves the thread behind on a request nobody answers.
    for (;;) {
        if (isStopRequested())
            return -1;
        if (how != Wait::Blocking && !screens_.hasSubWindow()) {
            if (how == Wait::GiveUp)
                return -1;
            ov::model::DocumentUnheld unheld;
            std::this_thread::sleep_for(std::chrono::milliseconds(34));
            sleptMs_.fetch_add(34, std::memory_order_relaxed);
            continue;
        }
        if (ev.wait(34) != 258)
            return ev.answer();
    }
}

void KVORGameMainThread::scrollToHex(int col, int row)
{
    // No map command window: no scroll request goes out, so nothing would
    // ever release the wait.
    if (!screens_.hasSubWindow() || !doc_.turn().handOver().running.load())
        return;
    scrollEvent_.reset();
    doc_.turn().setScrollEvent(&scrollEvent_);
    screens_.send(MSG_SHOW_HEX, intptr_t((row << 16) | (col & 0xFFFF)), 0);
    // The screens release the slot once the hex is in view. A screen that
    // does not know the slot must not hold the turn: after about a second
    // the thread takes its event back and goes on.
    for (int tries = 0; tries < 30 && !isStopRequested(); ++tries)
        if (scrollEvent_.wait(34) != 258)
            break;
    doc_.turn().setScrollEvent(nullptr);
}

void KVORGameMainThread::sendNote(const ScreenNote& note)
{
    const ScreenNoteMessage m = ScreenNoteToMessage(note);
    screens_.send(m.message, intptr_t(m.First()), m.b);
}

void KVORGameMainThread::refreshAll()
{
    // refreshAll of the engine window with no event: the map command
    // thread's refresh, then the troop list and the panels.
    screens_.refreshSubWindow();
    int16_t record[3] = {-1, 0, 0};
    zqCEvent listEvent;
    screens_.send(MSG_TROOP_LIST, intptr_t(reinterpret_cast<uintptr_t>(record)),
                  intptr_t(reinterpret_cast<uintptr_t>(&listEvent)));
    screens_.post(MSG_MAP_RESET_DONE, 0, 0);
    screens_.send(MSG_REFRESH_PANELS, 0, 0);
    screens_.post(MSG_REFRESH_DONE, 0, 0);
}

void KVORGameMainThread::run()
{
    SetTurnThreadName("KVORGameMainThread");
    // The passes' 10 ms sleeps are the game's pace: wake as near their end
    // as the timer allows, not up to the default 50 us slack later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // The map command thread's start hand-shake: it signals the event once
    // it has initialised. Without a starter (headless) there is none to wait for.
    {
        zqCEvent ready;
        screens_.post(MSG_MAP_THREAD_START, 0, 0);
        bool started = mapStart_ && mapStart_(ready);
        screens_.post(MSG_TURN_THREAD_START, 0, 0);
        while (started && !isStopRequested() && ready.wait(34) == 258) {
        }
    }
    // The supply dialog of a human side's troops is asked from this thread.
    SetSupplyAsk([this](SupplyRecord& rec) {
        // The record the screens answer in lives with the object, as the posted event does.
        supplyRecord_ = rec;
        request(MSG_SUPPLY_DIALOG, Wait::Blocking, true,
                intptr_t(reinterpret_cast<uintptr_t>(&supplyRecord_)));
        rec = supplyRecord_;
    });
    // So is the resupply dialog (request 1145), unless the services apply unasked.
    ov::model::SetResupplyAsk([this](ov::model::SupplyRequest& req) {
        if (!IsHumanSide(doc_, req.side) || ReadUserOption(UserOption::AskSupply) != 0)
            return;
        if (TurnPhase(doc_).GetPhase() == turnphase::COMMANDS && doc_.turn().handOver().endRequest.load() != 0)
            return;
        resupplyRecord_ = SupplyDialogOf(req);
        request(MSG_RESUPPLY_DIALOG, Wait::Blocking, true,
                intptr_t(reinterpret_cast<uintptr_t>(&resupplyRecord_)));
        TakeSupplyChoice(resupplyRecord_, req);
    });
    {
        ov::model::DocumentHold hold;
        if (hold.owns() && TurnPhase(doc_).IsInterrupted())
            endGame();
        else
            gameOver_ = 0;
    }
    while (!isStopRequested()) {
        runPass();
        if (isStopRequested())
            break;
        if (passSleepMs_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(passSleepMs_));
            sleptMs_.fetch_add(passSleepMs_, std::memory_order_relaxed);
        }
    }
    SetSupplyAsk(nullptr);
    ov::model::SetResupplyAsk(nullptr);
    screens_.post(MSG_TURN_THREAD_END, 0, 0);
    if (GetComputerTurnHook().threadEnded)
        GetComputerTurnHook().threadEnded(doc_);
    screens_.post(MSG_TURN_THREAD_DONE, 0, 0);
}

void KVORGameMainThread::runPass()
{
    // Each step holds the document; its waits on the screens let go of it.
    ov::model::DocumentHold hold;
    if (!hold.owns())
        return; // stopping
    auto& ph = TurnPhase(doc_);
    if (ph.GetTurn() == 0) {
        gameStart();
        return;
    }
    switch (ph.GetPhase()) {
    case 0:
        startCountryFase();
        break;
    case 1:
        missileFase();
        break;
    case 2:
        incomeFase();
        break;
    case 3:
        upkeepFase();
        break;
    case 4:
        supplyFase();
        break;
    case 5:
        commandFase();
        break;
    case 6:
        productionFase();
        break;
    case 7:
        endCountryFase();
        break;
    default:
        break;
    }
}

void KVORGameMainThread::gameStart()
{
    doc_.events().applyListIfEnabled({0, 0, 0, 0, 0});
    request(REQ_SYNC, Wait::Polled);
    recordSituation();
    auto& ph = TurnPhase(doc_);
    ph.SetTurn(1);
    ph.SetPhase(turnphase::SIDE_START);
    ph.SetCurrentSide(9);
    for (int i = 0; i < 8; ++i)
        ph.bytes[kTurnOrderAt + i] = uint8_t(i);
    for (int s = 0; s < 8; ++s) {
        auto& side = doc_.sides().getSide(s);
        // The received-funds and members-lost totals have no stored field: the turn state keeps them.
        doc_.turn().sideTotals()[size_t(s)] = {int64_t(side.funds), 0};
        side.spentTotal = 0;
        uint32_t members = 0;
        for (int i = 0; i < doc_.sides().getTroopCount(s); ++i) {
            const auto& t = doc_.sides().getTroop(s, i);
            if (t.IsValid())
                members += uint32_t(t.CountMembers());
        }
        side.memberTotal = members;
    }
    prepareCountryOrder();
}

void KVORGameMainThread::prepareCountryOrder()
{
    for (int i = 0; i < 8; ++i)
        nextOrder_[i] = uint8_t(i);
    if (RuleOption(doc_, kOption9RandomSidePhases) == 0)
        return;
    for (int i = 0; i < 8; ++i)
        std::swap(nextOrder_[i], nextOrder_[GetRandom(doc_, 0, 7)]);
    if (RuleOption(doc_, kOption10SameSideTwice) != 0)
        return;
    auto& ph = TurnPhase(doc_);
    int last = -1;
    for (int i = 0; i < 8; ++i)
        if (alive(ph.bytes[kTurnOrderAt + i]))
            last = ph.bytes[kTurnOrderAt + i];
    int first = -1;
    for (int i = 0; i < 8; ++i)
        if (alive(nextOrder_[i])) {
            first = i;
            break;
        }
    if (first < 0 || nextOrder_[first] != last)
        return;
    for (int j = first + 1; j < 8; ++j)
        if (alive(nextOrder_[j])) {
            std::swap(nextOrder_[first], nextOrder_[j]);
            return;
        }
}

void KVORGameMainThread::startTurn()
{
    auto& ph = TurnPhase(doc_);
    for (int i = 0; i < 8; ++i)
        if (alive(ph.bytes[kTurnOrderAt + i])) {
            ph.SetCurrentSide(ph.bytes[kTurnOrderAt + i]);
            break;
        }
    screens_.send(MSG_NEW_SIDE, 0, 0);
    int view = -1;
    for (int i = 0; i < 8 && view < 0; ++i) {
        int s = ph.bytes[kTurnOrderAt + i];
        if (alive(s) && IsHumanSide(doc_, s))
            view = s;
    }
    for (int i = 0; i < 8 && view < 0; ++i)
        if (alive(ph.bytes[kTurnOrderAt + i]))
            view = ph.bytes[kTurnOrderAt + i];
    if (view >= 0)
        ph.bytes[8] = uint8_t(view);
    if (ph.GetTurn() >= 2) {
        doc_.events().applyListIfEnabled({0, int32_t(ph.GetTurn()), 0, 0, 0});
        request(REQ_SYNC, Wait::Polled);
    }
    recordSituation();
}

void KVORGameMainThread::startCountryFase()
{
    auto& ph = TurnPhase(doc_);
    if (ph.GetCurrentSide() > 7)
        startTurn();
    int side = ph.GetCurrentSide();
    // The chime of a human side's turn (the user's chime setting is the sound hook's).
    if (side >= 0 && side < 8 && IsHumanSide(doc_, side) && doc_.services().playSoundEffect)
        doc_.services().playSoundEffect(251);
    RebuildTroopStates(doc_);
    CountDownProduction(doc_, side);
    for (int s = 0; s < 8; ++s) {
        if (!alive(s))
            continue;
        for (int i = 0; i < doc_.sides().getTroopCount(s); ++i) {
            auto& t = doc_.sides().getTroop(s, i);
            if (t.presence == 1 && (t.flags & 0x400) && !(t.flags & 0xC0))
                t.flags &= uint16_t(~0x400);
        }
    }
    if (side >= 0 && side < 8) {
        CheckCargo(doc_, side);
        TurnStartMapWork(doc_, side);
        UpdateCapitalHex(doc_, side);
    }
    // The side display: the human side whose phase this is, else the view side.
    int shown = (side >= 0 && side < 8 && IsHumanSide(doc_, side)) ? side : ph.bytes[8];
    if (shown > 7)
        shown = -1;
    screens_.post(MSG_SHOW_SIDE, shown, 0);
    screens_.post(MSG_SHOW_SIDE_2, shown, 0);
    doc_.turn().resetCycleCursors();
    markAllHexesDirty(doc_);
    refreshAll();
    if (isStopRequested())
        return;
    request(REQ_PHASE_START, Wait::Blocking);
    if (isStopRequested())
        return;
    request(REQ_SYNC, Wait::Polled);
    if (isStopRequested())
        return;
    doc_.turn().setPhaseStarted(true);
    ph.SetPhase(turnphase::MISSILES);
}

void KVORGameMainThread::missileFase()
{
    auto& ph = TurnPhase(doc_);
    int side = ph.GetCurrentSide();
    if (side >= 0 && side < 8) {
        for (int i = 0; i < TroopCount(doc_, side + 100) && !ph.IsInterrupted(); ++i) {
            auto& m = Troop(doc_, side + 100, i);
            if (!m.IsActive())
                continue;
            // A missile in flight (from a saved game: a launch strikes at
            // once) comes down where it stands.
            int fuel = m.fuel;
            strikeMissile(doc_, action_, link_, settings_, side, i, m.col, m.row);
            if (MissileFuelStep(doc_, side, i, fuel))
                Troop(doc_, side + 100, i).flags |= 0x01;
        }
    }
    if (ph.IsInterrupted()) {
        UpdateSituation(doc_);
        endGame();
        return;
    }
    ph.SetPhase(turnphase::INCOME);
}

void KVORGameMainThread::incomeFase()
{
    auto& ph = TurnPhase(doc_);
    int side = ph.GetCurrentSide();
    if (ph.GetTurn() >= 2 && side >= 0 && side < 8) {
        auto& rec = doc_.sides().getSide(side);
        int income = SideIncome(doc_, side);
        int32_t f0 = rec.funds;
        rec.funds = FundsAfterIncome(rec.funds, income, rec.maxFunds);
        doc_.turn().sideTotals()[size_t(side)].receivedFunds += int64_t(rec.funds) - f0;
        int pay = 0;
        if (doc_.turn().isStory()) {
            pay = OfficerPay(doc_, side);
            doc_.paySideFunds(side, pay);
        }
        if (RuleOption(doc_, kOption3MarketPrice) != 0 && ph.GetTurn() > 3) {
            int level = GetSideByte(doc_, side, SideByte::PriceLevel);
            SetSideByte(doc_, side, SideByte::PriceLevel,
                        MarketPriceLevel(uint32_t(rec.turnSpending), income, level));
        }
        rec.turnSpending = 0; // the spending of this turn (i32 at 140)
        screens_.send(MSG_REFRESH_PANELS, 0, 0);
        // The income window of a human side: the screens read the figures
        // from the document and answer when it closes.
        if (IsHumanSide(doc_, side)) {
            lastIncome_ = income, lastPay_ = pay;
            SetShownIncome(income);
            if (ReadUserOption(UserOption::ShowIncome) != 1)
                request(MSG_INCOME, Wait::Blocking, true);
        }
    }
    if (!isStopRequested())
        ph.SetPhase(turnphase::UPKEEP);
}

void KVORGameMainThread::upkeepFase()
{
    auto& ph = TurnPhase(doc_);
    int side = ph.GetCurrentSide();
    if (ph.GetTurn() >= 2 && side >= 0 && side < 8) {
        for (int i = 0; i < doc_.sides().getTroopCount(side); ++i) {
            auto& t = doc_.sides().getTroop(side, i);
            if (!t.IsActive())
                continue;
            RecoverFatigue(t);
        }
        if (RuleOption(doc_, kOption27SupplyPhase) != 0) {
            ResupplySide(doc_, side);
            screens_.refreshSubWindow();
        }
    }
    ph.SetPhase(turnphase::SUPPLY);
}

void KVORGameMainThread::supplyFase()
{
    auto& ph = TurnPhase(doc_);
    int side = ph.GetCurrentSide();
    if (side >= 0 && side < 8) {
        for (int i = 0; i < doc_.sides().getTroopCount(side); ++i) {
            const auto& t = doc_.sides().getTroop(side, i);
            if (!t.IsActive())
                continue;
            if (t.IsCarried())
                SupplyCarriedTroop(doc_, side, i);
            else
                SupplyTroop(doc_, side, i);
        }
        for (int i = 0; i < doc_.sides().getTroopCount(side); ++i) {
            auto& t = doc_.sides().getTroop(side, i);
            if (!t.IsActive())
                continue;
            for (uint8_t& w : t.slotWait)
                if (w > 0)
                    --w;
        }
        CountDownBaseProduction(doc_, side);
        markAllHexesDirty(doc_);
        refreshAll();
        ReinforcementHooks hooks;
        hooks.findPlace = [this](int s, int i, ReinforcementPlace& out) {
            return FindDeployPlace(doc_, s, i, out);
        };
        hooks.arrived = [this](int s, int i, bool announce) {
            if (announce) {
                scrollToHex(Troop(doc_, s, i).col, Troop(doc_, s, i).row);
                request(REQ_WARNING, Wait::GiveUp, false, 1);
            }
            sendNote(TroopAddedNote{s, i});
            if (Troop(doc_, s, i).IsStandingOnMap())
                scoutAround(doc_, Troop(doc_, s, i).col, Troop(doc_, s, i).row, s, i);
        };
        hooks.cargoArrived = [this](int code, int i, bool announce) {
            if (announce) {
                scrollToHex(Troop(doc_, code, i).col, Troop(doc_, code, i).row);
                request(REQ_WARNING, Wait::GiveUp, false, 1);
            }
        };
        if (ArriveReinforcements(doc_, side, hooks) > 0) {
            refreshTroopLayers(doc_);
            markAllHexesDirty(doc_);
            refreshAll();
        }
    }
    if (!isStopRequested())
        ph.SetPhase(turnphase::COMMANDS);
}

void KVORGameMainThread::interceptAfterCommand(int side)
{
    InterceptIdleTroops(
        doc_, action_, link_, settings_, side, [this] { return isStopRequested(); },
        [this] { refreshAll(); });
    checkVictoryAfter();
}

void KVORGameMainThread::checkVictoryAfter()
{
    if (action_.outcome.changeBits == 0)
        return;
    VictoryInputs inputs;
    checkVictory(doc_, action_, link_, inputs);
    action_.outcome.changeBits = 0;
}

void KVORGameMainThread::commandFase()
{
    auto& ph = TurnPhase(doc_);
    int side = ph.GetCurrentSide();
    bool advance = true;
    if (side >= 0 && side < 8 && alive(side)) {
        auto& hand = doc_.turn().handOver();
        if (IsHumanSide(doc_, side) && hand.endRequest.load() == 0) {
            advance = WaitHumanTurn(doc_, [this] { return isStopRequested(); });
        } else {
            // A computer side (or a human side that asked for the end) is
            // played by the hook a tool installed, else by the registered
            // computer player; without either the phase ends at once.
            int result = think_ ? think_(doc_, side, stopRequest)
                                : RunComputerTurn(doc_, side, true, stopRequest, screens_);
            advance = !(result == 2 || result == 3 || result == 4);
        }
        if (advance && !ph.IsInterrupted() && !isStopRequested()) {
            busy_ = 1;
            interceptAfterCommand(side);
            busy_ = 0;
        }
    }
    if (ph.IsInterrupted()) {
        UpdateSituation(doc_);
        endGame();
        return;
    }
    if (advance && !isStopRequested())
        ph.SetPhase(turnphase::PRODUCTION);
}

void KVORGameMainThread::productionFase()
{
    busy_ = 1;
    auto& ph = TurnPhase(doc_);
    int side = ph.GetCurrentSide();
    bool keep = false;
    if (RuleOption(doc_, kOption1Production) != 0)
        RunStrategicAnalysis(doc_, side);
    if (RuleOption(doc_, kOption1Production) != 0 && alive(side)) {
        request(REQ_PRODUCTION, Wait::Blocking, true);
        busy_ = 0;
        if (IsHumanSide(doc_, side) && !isStopRequested()) {
            doc_.turn().handOver().endRequest.store(0);
            doc_.turn().handOver().endRequest2.store(0);
            keep = !WaitProduction(doc_, [this] { return isStopRequested(); });
        }
    }
    busy_ = 0;
    if (!keep && !isStopRequested())
        ph.SetPhase(turnphase::SIDE_END);
}

void KVORGameMainThread::endCountryFase()
{
    auto& ph = TurnPhase(doc_);
    doc_.turn().handOver().endRequest.store(0);
    doc_.turn().handOver().endRequest2.store(0);
    int cur = ph.GetCurrentSide();
    if (cur >= 0 && cur < 8) {
        bool human = IsHumanSide(doc_, cur);
        EndSidePhase(
            doc_, cur,
            [&](int i) {
                if (human)
                    request(REQ_WARNING, Wait::GiveUp, false, 0);
                const auto& t = doc_.sides().getTroop(cur, i);
                screens_.post(MSG_UNIT_INFO_REFRESH, 0, 0);
                if (screens_.hasSubWindow())
                    sendNote(DamageNote{{t.col, t.row}});
            },
            &action_.outcome);
        checkVictoryAfter();
    }
    // Every side's phase builds its capital distance maps anew on first use.
    freeAllDistanceMaps(doc_);
    if (ph.IsInterrupted()) {
        UpdateSituation(doc_);
        endGame();
        return;
    }
    int pos = ph.FindOrderPosition(cur);
    int next = -1;
    for (int i = (pos < 0 ? 8 : pos + 1); i < 8; ++i)
        if (alive(ph.bytes[kTurnOrderAt + i])) {
            next = ph.bytes[kTurnOrderAt + i];
            break;
        }
    if (next >= 0) {
        ph.SetCurrentSide(next);
        ph.SetPhase(turnphase::SIDE_START);
        if (!HasHumanSide(doc_) || IsHumanSide(doc_, next))
            ph.bytes[8] = uint8_t(next);
    } else {
        advanceTurn();
    }
    screens_.send(MSG_PHASE_END, 0, 0);
    request(REQ_SYNC, Wait::GiveUp);
}

bool KVORGameMainThread::advanceTurn()
{
    auto& ph = TurnPhase(doc_);
    UpdateSituation(doc_);
    ph.SetTurn(ph.GetTurn() + 1);
    if (ph.GetTurn() > TurnLimitOf(doc_)) {
        // Phase and side stay: the next pass runs this side's phase 7 again and ends the game.
        for (int s = 0; s < 8; ++s)
            if (alive(s))
                doc_.sides().getSide(s).SetWords58(
                    GetSideByte(doc_, s, SideByte::TimeLimitOutcome) == 1 ? 0 : 2, 3);
        ph.bytes[9] = 5;
        return true;
    }
    ph.SetCurrentSide(9);
    ph.SetPhase(turnphase::SIDE_START);
    for (int i = 0; i < 8; ++i)
        ph.bytes[kTurnOrderAt + i] = nextOrder_[i];
    screens_.send(MSG_NEW_TURN, 0, 0);
    return false;
}

void KVORGameMainThread::recordSituation()
{
    ov::model::SituationRecord r;
    for (int s = 0; s < 8; ++s) {
        if (!alive(s))
            continue;
        int bases = 0;
        for (int b = 0; b < BaseCount(doc_); ++b)
            if (Base(doc_, b).owner1 == s + 1)
                ++bases;
        int income = SideIncome(doc_, s);
        int troops = 0;
        for (int i = 0; i < doc_.sides().getTroopCount(s); ++i)
            if (doc_.sides().getTroop(s, i).IsValid())
                ++troops;
        r.values[s][SIT_BASES] = bases;
        r.values[s][SIT_INCOME] = income;
        r.values[s][SIT_TROOPS] = troops;
        r.values[s][SIT_TROOP_VALUE] = doc_.sumTroopValue(s);
    }
    doc_.sides().lists().situations.push_back(r);
}

void KVORGameMainThread::endGame()
{
    busy_ = 1;
    gameOver_ = 1;
    runGameEnd();
    stopRequest.store(1);
    busy_ = 0;
}

void KVORGameMainThread::runGameEnd()
{
    if (gameEndHook_) {
        gameEndHook_(doc_, [this] { return isStopRequested(); });
        return;
    }
    RunGameEnd(doc_, screens_, [this] { return isStopRequested(); });
    screens_.post(MSG_RETRY_STOP, 0, 0);
}

void RunGameEnd(KVORDocument& doc, TurnScreens& screens, const std::function<bool()>& stopping)
{
    // The scenario's end-of-game events: a game the human player has not
    // lost outright (result 0 or 1) gets kind 18 with 1, a game without a
    // human side still playing kind 18 with 2.
    uint32_t msg = HasHumanSideNotFinished(doc) ? REQ_GAME_OVER_OPEN : REQ_GAME_OVER;
    if (msg == REQ_GAME_OVER) {
        doc.events().applyListIfEnabled({18, 2, 0, 0, 0});
    } else if (int r = GameResult(doc); r == 0 || r == 1) {
        doc.events().applyListIfEnabled({18, 1, 0, 0, 0});
    }
    zqCEvent ev;
    screens.send(msg, 0, intptr_t(reinterpret_cast<uintptr_t>(&ev)));
    while (!(stopping && stopping()) && ev.wait(34) == 258) {
    }
}

} // namespace ov::rules
