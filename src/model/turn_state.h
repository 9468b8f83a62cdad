// TurnState: the turn: phase record, rule options, the random source, the hand-over state
// between the turn thread and the screens, the answer events, think progress,
// weather, battle-state flags and the command list.
#pragma once

#include "model/document_event.h"
#include "model/hex_record.h"
#include "model/rule_options.h"
#include "model/rule_tables.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov::model {

struct TurnThreadFlags;
class zqCEvent;

// The random source of the rules: the runtime generator, or a stored pool.
struct RandomPool
{
    std::array<uint8_t, 16384> pool{};
    uint8_t poolOn = 0;
    uint64_t position = 0;    // next 4-byte group, 0-4095
    uint64_t permutation = 0; // byte-order row, 0-23
    std::array<uint8_t, 16> extraState{};
};

// Hand-over state between the turn thread and the screens; each byte is
// written by one thread and read by others.
struct HandOver
{
    std::atomic<uint8_t> running{0}, waitingForUi{0}, answerPending{0}, endRequest{0}, endRequest2{0};
    std::atomic<uint8_t> mapCommandBusy{0}, listMode{0}, battleRecord{0}, firstCommand{0};
    std::atomic<int> listState{0};
    // Counts the waits for the screens begun; it grows before waitingForUi
    // is raised, so a reader that sees the flag sees which wait it is.
    std::atomic<uint32_t> waitSerial{0};
    // The side and phase of the open wait for the screens, (side << 8) | phase,
    // written by the waiting thread before it raises waitingForUi, so a
    // screen reads them without touching the turn record the thread writes.
    std::atomic<int> waitPhase{-1};
    void clear()
    {
        for (auto* b : {&running, &waitingForUi, &answerPending, &endRequest, &endRequest2, &mapCommandBusy,
                        &listMode, &battleRecord, &firstCommand})
            b->store(0);
        listState.store(0);
        waitPhase.store(-1);
    }
};

// Per-side totals of the running game that no stored record has room for:
// the funds received (the side's funds at the start plus its income) and the
// members lost. They live for the game and are not saved.
struct SideGameTotals
{
    int64_t receivedFunds = 0;
    uint32_t membersLost = 0;
};

class TurnState
{
public:
    TurnState() = default;
    TurnState(const TurnState&) = delete;
    TurnState& operator=(const TurnState&) = delete;

    bool isCampaign() const { return campaignFlag_ != 0; }
    void setCampaign(bool on) { campaignFlag_ = on; }
    bool isStory() const { return storyFlag_ != 0; }
    void setStory(bool on) { storyFlag_ = on; }
    // The story route (0 or 1; 0 after construction), set by the script controller.
    int getRoute() const { return route_; }
    void setRoute(int route) { route_ = route; }
    // How the last scenario ended: -1 before a game, else 0-4 (victory,
    // defeat, turn limit and special ends).
    int getGameOutcome() const { return gameOutcome_; }
    void setGameOutcome(int outcome) { gameOutcome_ = outcome; }
    // Options 8, 26 and 48 always read 0 here; getRuleOptionRaw gives the stored byte.
    int getRuleOption(int n) const { return n == 8 || n == 26 || n == 48 ? 0 : getRuleOptionRaw(n); }
    int getRuleOptionRaw(int n) const
    {
        return (n >= 0 && n + 1 < int(kRuleOptionBlockSize)) ? ruleOptions_[size_t(n) + 1] : 0;
    }
    void setRuleOption(int n, int value);
    // The rule class the block was filled from (its byte 0).
    int getRuleClassNumber() const { return ruleOptions_[0]; }
    std::array<uint8_t, kRuleOptionBlockSize>& ruleOptions() { return ruleOptions_; }
    PhaseRecord& phase() { return phase_; }
    const PhaseRecord& phase() const { return phase_; }

    int randomRange(int low, int high);
    RandomPool& randomPool() { return random_; }

    // The turn thread object while a game runs (the thread owns it).
    void setTurnThread(TurnThreadFlags* thread) { turnThread_ = thread; }
    TurnThreadFlags* getTurnThread() const { return turnThread_; }
    // Releases a waiting turn thread: stop request, answers 0, 0 and 1, hand-over
    // bytes cleared. The thread's finished byte, or true without a thread.
    bool stopTurnThread();
    bool isTurnThreadDone() const;
    // The three events on which the turn thread waits for the screens (0-2).
    zqCEvent* getAnswerEvent(int n) const;
    // Makes answer event n unless it exists; returns it (null for a bad n).
    zqCEvent* makeAnswerEvent(int n);
    // The map command thread's busy byte while that thread exists.
    void setMapCommandBusyFlag(const std::atomic<uint8_t>* busy) { mapCommandBusyFlag_ = busy; }
    zqCEvent* thinkProgressEvent() const { return progressEvent_; }
    // The screen has answered the held progress event.
    void dropThinkProgressEvent() { progressEvent_ = nullptr; }
    // Whether half 0 (attacker) or 1 (defender) of the last battle scored a
    // critical hit (the real-fight overlay shows it).
    bool getCriticalHitFlag(int half) const { return half >= 0 && half < 2 && criticalHit_[size_t(half)] != 0; }
    void setCriticalHitFlag(int half, bool on)
    {
        if (half >= 0 && half < 2)
            criticalHit_[size_t(half)] = on ? 1 : 0;
    }
    void markBattleStateA() { battleStateFlags_ |= 0x01; }
    void markBattleStateB() { battleStateFlags_ |= 0x02; }
    uint8_t battleStateFlags() const { return battleStateFlags_; }
    int getWeather() const { return weather_; }
    void setWeather(int w, int next)
    {
        weather_ = w;
        nextWeather_ = next;
    }
    int getViewSide() const { return phase_.GetViewSide(); }
    HandOver& handOver() { return handOver_; }
    std::array<SideGameTotals, 8>& sideTotals() { return sideTotals_; }
    bool isInterrupted() const { return phase_.IsInterrupted(); }
    bool isInputIdle() const;
    bool isTurnStepIdle() const;
    std::string getProductTableName() const;
    // The first flag byte: while 1 the stage set-up resets the rule options to the defaults.
    uint8_t getFirstFlagByte() const { return firstByte_; }
    void setFirstFlagByte(uint8_t v) { firstByte_ = v; }
    uint8_t getFourthFlagByte() const { return fourthByte_; }
    void setFourthFlagByte(uint8_t v) { fourthByte_ = v; }
    bool situationChanged() const { return situationChanged_ != 0; }
    void setSituationChanged(bool on) { situationChanged_ = on; }
    // The screens' next-troop (0) and next-base (1) selection cursors; -1
    // starts the selection from the beginning.
    int getCycleCursor(int n) const { return n == 0 || n == 1 ? cycleCursors_[size_t(n)] : -1; }
    void setCycleCursor(int n, int v)
    {
        if (n == 0 || n == 1)
            cycleCursors_[size_t(n)] = v;
    }
    void resetCycleCursors() { cycleCursors_ = {-1, -1}; }
    // The scroll slot: the event a scroll to a hex waits on until the screens
    // have brought the hex into view (or answered request 1179).
    void setScrollEvent(zqCEvent* e) { scrollEvent_.store(e); }
    // Takes the event out of the slot and signals it; nothing when empty.
    void releaseScrollEvent()
    {
        if (zqCEvent* e = scrollEvent_.exchange(nullptr))
            e->signal();
    }
    // Set when a side's phase 0 has run to its end.
    bool isPhaseStarted() const { return phaseStarted_ != 0; }
    void setPhaseStarted(bool on) { phaseStarted_ = on; }
    void clearCommandList();
    void setListMode() { handOver_.listState = 1; }
    std::vector<uint32_t>& commandList() { return commandList_; }
    // Set when a side's member total changed through lost members.
    bool membersChanged() const { return troopMembersChanged_ != 0; }
    void setMembersChanged(bool on) { troopMembersChanged_ = on; }
    // Bit 0x04 of the battle state: a troop with second-flag bit 1 had its strengths set.
    bool troopStrengthMarked() const { return (battleStateFlags_ & 0x04) != 0; }
    void setTroopStrengthMarked(bool on)
    {
        battleStateFlags_ = on ? (battleStateFlags_ | 0x04) : (battleStateFlags_ & ~0x04);
    }

private:
    std::array<uint8_t, 2> criticalHit_{};
    friend class KVORDocument;

    uint8_t troopMembersChanged_ = 0;

    uint8_t firstByte_ = 0, storyFlag_ = 0, campaignFlag_ = 0, fourthByte_ = 0;
    std::array<uint8_t, kRuleOptionBlockSize> ruleOptions_{};
    PhaseRecord phase_;
    RandomPool random_;
    HandOver handOver_;
    std::array<SideGameTotals, 8> sideTotals_{};
    TurnThreadFlags* turnThread_ = nullptr;
    std::array<std::unique_ptr<zqCEvent>, 3> answerEvents_;
    const std::atomic<uint8_t>* mapCommandBusyFlag_ = nullptr;
    zqCEvent* progressEvent_ = nullptr;
    uint8_t battleStateFlags_ = 0;
    uint8_t situationChanged_ = 0;
    uint8_t phaseStarted_ = 0;
    std::atomic<zqCEvent*> scrollEvent_{nullptr};
    std::array<int, 2> cycleCursors_{-1, -1};
    int thinkTotal_ = 0, thinkDone_ = 0, thinkLast_ = 0;
    std::vector<uint32_t> commandList_;
    int weather_ = 0, nextWeather_ = 0;
    int route_ = 0;
    int gameOutcome_ = -1;
};

} // namespace ov::model
