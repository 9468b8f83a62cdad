// The turn thread's loop and phase steps.
#include "rules/turn/game_main_thread.h"

#include "model/game_document.h"
#include "rules/capital_maps.h"
#include "rules/turn/computer_turn.h"
#include "rules/turn/phase_steps.h"
#include "rules/turn/reinforcements.h"
#include "rules/turn/troop_service.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace ov::rules {

namespace {

// One process-wide lock around each phase step: the document has none of its own.
std::mutex& TurnStepLock()
{
    static std::mutex m;
    return m;
}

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
        if (IsHumanSide(doc, s) && IsSideAlive(doc, s) && doc.sides().getSide(s).value58 != 1)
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
        if (IsHumanSide(doc, s) && IsSideAlive(doc, s) && doc.sides().getSide(s).value58 == 3)
            return 4;
    return late ? 1 : 0;
}

KVORGameMainThread::KVORGameMainThread(KVORDocument& doc, TurnScreens& screens) : doc_(doc), screens_(screens)
{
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

int KVORGameMainThread::request(uint32_t msg, Wait how, bool post)
{
    zqCEvent ev;
    ev.setAnswer(0);
    intptr_t e = intptr_t(reinterpret_cast<uintptr_t>(&ev));
    if (post)
        screens_.post(msg, 0, e);
    else
        screens_.send(msg, 0, e);
    // Every wait also ends on the stop request, so a stopped game never
    // leaves the thread behind on a request nobody answers.
    for (;;) {
        if (isStopRequested())
            return -1;
        if (how != Wait::Blocking && !screens_.hasSubWindow()) {
            if (how == Wait::GiveUp)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(34));
            continue;
        }
        if (ev.wait(34) != 258)
            return ev.answer();
    }
}

void KVORGameMainThread::run()
{
    SetTurnThreadName("KVORGameMainThread");
    if (TurnPhase(doc_).IsInterrupted())
        endGame();
    else
        gameOver_ = 0;
    while (!isStopRequested()) {
        runPass();
        if (isStopRequested())
            break;
        if (passSleepMs_ > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(passSleepMs_));
    }
    if (GetComputerTurnHook().threadEnded)
        GetComputerTurnHook().threadEnded(doc_);
    screens_.post(1202, 0, 0);
}

void KVORGameMainThread::runPass()
{
    auto& ph = TurnPhase(doc_);
    if (ph.GetTurn() == 0) {
        gameStart();
        return;
    }
    std::lock_guard<std::mutex> g(TurnStepLock());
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
    request(1211, Wait::Polled);
    recordSituation();
    auto& ph = TurnPhase(doc_);
    ph.SetTurn(1);
    ph.SetPhase(0);
    ph.SetCurrentSide(9);
    for (int i = 0; i < 8; ++i)
        ph.bytes[kTurnOrderAt + i] = uint8_t(i);
    for (int s = 0; s < 8; ++s) {
        auto& side = doc_.sides().getSide(s);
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
    if (RuleOption(doc_, 9) == 0)
        return;
    for (int i = 0; i < 8; ++i)
        std::swap(nextOrder_[i], nextOrder_[GetRandom(doc_, 0, 7)]);
    if (RuleOption(doc_, 10) != 0)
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
    screens_.send(1262, 0, 0);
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
    if (ph.GetTurn() >= 2)
        request(1211, Wait::Polled);
    recordSituation();
}

void KVORGameMainThread::startCountryFase()
{
    auto& ph = TurnPhase(doc_);
    if (ph.GetCurrentSide() > 7)
        startTurn();
    int side = ph.GetCurrentSide();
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
    if (side >= 0 && side < 8)
        CheckCargo(doc_, side);
    // The side display: the human side whose phase this is, else the view side.
    int shown = (side >= 0 && side < 8 && IsHumanSide(doc_, side)) ? side : ph.bytes[8];
    if (shown > 7)
        shown = -1;
    screens_.post(1183, shown, 0);
    screens_.post(1185, shown, 0);
    if (isStopRequested())
        return;
    request(1208, Wait::Blocking);
    if (isStopRequested())
        return;
    request(1211, Wait::Polled);
    if (isStopRequested())
        return;
    ph.SetPhase(1);
}

void KVORGameMainThread::missileFase()
{
    if (TurnPhase(doc_).IsInterrupted()) {
        UpdateSituation(doc_);
        endGame();
        return;
    }
    TurnPhase(doc_).SetPhase(2);
}

void KVORGameMainThread::incomeFase()
{
    auto& ph = TurnPhase(doc_);
    int side = ph.GetCurrentSide();
    if (ph.GetTurn() >= 2 && side >= 0 && side < 8) {
        auto& rec = doc_.sides().getSide(side);
        int income = SideIncome(doc_, side);
        rec.funds = FundsAfterIncome(rec.funds, income, rec.maxFunds);
        if (RuleOption(doc_, 3) != 0 && ph.GetTurn() > 3) {
            int level = GetSideByte(doc_, side, SideByte::PriceLevel);
            SetSideByte(doc_, side, SideByte::PriceLevel,
                        MarketPriceLevel(uint32_t(rec.int140), income, level));
        }
        rec.int140 = 0; // the spending of this turn (i32 at 140)
    }
    ph.SetPhase(3);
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
        if (RuleOption(doc_, 27) != 0)
            ResupplySide(doc_, side);
    }
    ph.SetPhase(4);
}

void KVORGameMainThread::supplyFase()
{
    auto& ph = TurnPhase(doc_);
    int side = ph.GetCurrentSide();
    if (side >= 0 && side < 8) {
        for (int i = 0; i < doc_.sides().getTroopCount(side); ++i) {
            if (doc_.sides().getTroop(side, i).IsActive() && !doc_.sides().getTroop(side, i).IsCarried())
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
        ReinforcementHooks hooks;
        hooks.findPlace = [this](int s, int i, ReinforcementPlace& out) {
            return PlaceAtOwnHex(doc_, s, i, out);
        };
        ArriveReinforcements(doc_, side, hooks);
    }
    ph.SetPhase(5);
}

void KVORGameMainThread::commandFase()
{
    // A computer side (or a human side that asked for the end) is played by
    // the registered computer player; without one the phase ends at once, as
    // a human side's does in a headless game.
    auto& ph = TurnPhase(doc_);
    if (!ph.IsInterrupted() &&
        RunComputerTurn(doc_, ph.GetCurrentSide(), alive(ph.GetCurrentSide()), stopRequest, screens_) != 0)
        return; // stopped: the phase runs again on the next pass
    if (ph.IsInterrupted()) {
        UpdateSituation(doc_);
        endGame();
        return;
    }
    ph.SetPhase(6);
}

void KVORGameMainThread::productionFase()
{
    busy_ = 1;
    auto& ph = TurnPhase(doc_);
    if (RuleOption(doc_, 1) != 0) {
        RunStrategicAnalysis(doc_, ph.GetCurrentSide());
        if (alive(ph.GetCurrentSide()))
            request(1209, Wait::Blocking, true);
    }
    busy_ = 0;
    if (!isStopRequested())
        ph.SetPhase(7);
}

void KVORGameMainThread::endCountryFase()
{
    auto& ph = TurnPhase(doc_);
    int cur = ph.GetCurrentSide();
    if (cur >= 0 && cur < 8) {
        bool human = IsHumanSide(doc_, cur);
        EndSidePhase(doc_, cur, [&](int) {
            if (human)
                request(1197, Wait::GiveUp);
        });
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
        ph.SetPhase(0);
        if (!HasHumanSide(doc_) || IsHumanSide(doc_, next))
            ph.bytes[8] = uint8_t(next);
    } else {
        advanceTurn();
    }
    screens_.send(1207, 0, 0);
    request(1211, Wait::GiveUp);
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
    ph.SetPhase(0);
    for (int i = 0; i < 8; ++i)
        ph.bytes[kTurnOrderAt + i] = nextOrder_[i];
    screens_.send(1263, 0, 0);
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
    uint32_t msg = HasHumanSideNotFinished(doc_) ? 1194 : 1195;
    zqCEvent ev;
    screens_.send(msg, 0, intptr_t(reinterpret_cast<uintptr_t>(&ev)));
    while (!isStopRequested() && ev.wait(34) == 258) {
    }
    screens_.post(1149, 0, 0);
}

} // namespace ov::rules
