// KVORDocument: the hand-over with the turn thread (stop request, answer
// events, idle and busy tests), think progress and the helper objects that
// bracket a game on the map.
#include "model/document_parts.h"

#include <algorithm>

namespace ov::model {

// Raises the turn thread's stop request, wakes waiters on the answer events and clears the
// hand-over flags that the idle tests read. It does not wait: the result says whether the thread
// has finished, so a caller may have to ask again. Think progress is set up by beginThinkProgress
// and advanced by stepThinkProgress, which reports through the document's services.
// createHelperObjects must run before reserveTroopLists, which writes through the lists object;
// destroyHelperObjects empties the lists again.
bool TurnState::stopTurnThread()
{
    if (turnThread_)
        turnThread_->stopRequest.store(1);
    // Each waiting request gets exactly one answer: 0 to the first two
    // events, 1 (give up) to the third.
    static constexpr int kAnswers[3] = {0, 0, 1};
    for (int n = 0; n < 3; ++n) {
        zqCEvent* e = answerEvents_[n].get();
        if (!e)
            continue;
        // The answer is set before the signal so that the woken thread finds it.
        e->setAnswer(kAnswers[n]);
        e->signal();
        if (n == 2)
            handOver_.answerPending.store(0);
    }
    handOver_.running.store(0);
    handOver_.waitingForUi.store(0);
    handOver_.endRequest.store(0);
    handOver_.endRequest2.store(0);
    handOver_.answerPending.store(0);
    return turnThread_ ? turnThread_->finished.load() != 0 : true;
}

bool TurnState::isTurnThreadDone() const
{
    return !turnThread_ || turnThread_->finished.load() != 0;
}

zqCEvent* TurnState::getAnswerEvent(int n) const
{
    return (n >= 0 && n < 3) ? answerEvents_[n].get() : nullptr;
}

zqCEvent* TurnState::makeAnswerEvent(int n)
{
    if (n < 0 || n >= 3)
        return nullptr;
    // An existing event is kept, so threads already waiting on it are not left with a destroyed
    // object.
    if (!answerEvents_[n])
        answerEvents_[n] = std::make_unique<zqCEvent>();
    return answerEvents_[n].get();
}

bool TurnState::isInputIdle() const
{
    if (!handOver_.running)
        return true;
    // While a map command or list mode is active, waiting for the UI does not count as idle.
    if (handOver_.waitingForUi && !handOver_.mapCommandBusy && !handOver_.listMode)
        return true;
    return handOver_.answerPending && answerEvents_[2];
}

bool TurnState::isTurnStepIdle() const
{
    // Unlike isInputIdle, no running turn means no here.
    if (!handOver_.running)
        return false;
    if (handOver_.firstCommand == 1 || handOver_.battleRecord == 1)
        return true;
    return isInputIdle();
}

bool KVORDocument::isUiBusy() const
{
    if (core_->services_.isMainSubWindowBusy && core_->services_.isMainSubWindowBusy())
        return true;
    return partTurn_->mapCommandBusyFlag_ && partTurn_->mapCommandBusyFlag_->load() != 0;
}

void KVORDocument::reportThinkProgress(int percent, zqCEvent* event)
{
    if (partTurn_->handOver_.running == 1) {
        partTurn_->progressEvent_ = event;
        if (core_->services_.reportThinkProgress)
            core_->services_.reportThinkProgress(percent);
    } else if (event) {
        // With no turn running nothing is posted, so the event is signalled at once to release its
        // waiter.
        event->signal();
    }
}

void KVORDocument::beginThinkProgress(int side)
{
    partTurn_->thinkTotal_ = sides().countValidTroops(side);
    partTurn_->thinkDone_ = 0;
    for (int i = 0; i < sides().getTroopCount(side); ++i) {
        const TroopRecord& t = sides().getTroop(side, i);
        // Troops that have already acted count as done: with 40 valid and 10 acted, the first step
        // reports 11 * 100 / 40 = 27.
        partTurn_->thinkDone_ += t.IsActive() && t.HasActed();
    }
    partTurn_->thinkLast_ = 0;
}

void KVORDocument::stepThinkProgress()
{
    ++partTurn_->thinkDone_;
    if (partTurn_->thinkTotal_ <= 0)
        return;
    int p = std::min(100, partTurn_->thinkDone_ * 100 / partTurn_->thinkTotal_);
    // Reports are at least 4 points apart: with 50 troops each step is 2 percent, so every second
    // step posts.
    if (p >= partTurn_->thinkLast_ + 4) {
        reportThinkProgress(p, nullptr);
        partTurn_->thinkLast_ = p;
    }
}

void KVORDocument::createHelperObjects()
{
    partSides_->lists_ = std::make_unique<DocumentLists>();
    partMap_->pillboxes_.clear();
    partMap_->bridges_.clear();
    partTurn_->handOver_.firstCommand.store(0);
}

void KVORDocument::reserveTroopLists()
{
    // Reserving only sets memory aside; the lists stay as they are.
    for (int s = 0; s < 8; ++s)
        if (partSides_->sideWeaponCapacity_[s] > 0)
            partSides_->lists_->orderLists[s].reserve(size_t(partSides_->sideWeaponCapacity_[s]));
    partSides_->lists_->orderLists[8].reserve(100);
    partSides_->lists_->extraB.reserve(500);
    partMap_->pillboxes_.reserve(16384);
    partMap_->bridges_.reserve(16384);
    if (partTurn_->storyFlag_)
        partSides_->lists_->sideTroops[0].reserve(100);
}

void KVORDocument::destroyHelperObjects()
{
    // The lists object is emptied rather than dropped, so an access between
    // two games finds empty lists instead of no object.
    partSides_->lists_ = std::make_unique<DocumentLists>();
    partMap_->pillboxes_.clear();
    partMap_->bridges_.clear();
    partMap_->dirtyHexes_.clear();
}

void HexMap::releasePointLists()
{
    // Swapping with an empty temporary frees the memory, which clear() would keep.
    for (auto& list : pointLists_)
        std::vector<HexPos>().swap(list);
}

void TurnState::clearCommandList()
{
    commandList_.clear();
    // Turns list mode on, whereas resetCommandLists turns it off and also removes the hex marks.
    handOver_.listMode.store(1);
    handOver_.listState.store(0);
}

void KVORDocument::resetCommandLists()
{
    partTurn_->commandList_.clear();
    map().clearHexMarks(0x2000);
    partTurn_->handOver_.listMode.store(0);
    partTurn_->handOver_.listState.store(0);
}

} // namespace ov::model
