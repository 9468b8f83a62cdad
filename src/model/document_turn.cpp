// KVORDocument: the hand-over with the turn thread (stop request, answer
// events, idle and busy tests), think progress and the helper objects that
// bracket a game on the map.
#include "model/game_document.h"

#include <algorithm>

namespace ov::model {

bool KVORDocument::stopTurnThread()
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

bool KVORDocument::isTurnThreadDone() const
{
    return !turnThread_ || turnThread_->finished.load() != 0;
}

zqCEvent* KVORDocument::getAnswerEvent(int n) const
{
    return (n >= 0 && n < 3) ? answerEvents_[n].get() : nullptr;
}

zqCEvent* KVORDocument::makeAnswerEvent(int n)
{
    if (n < 0 || n >= 3)
        return nullptr;
    if (!answerEvents_[n])
        answerEvents_[n] = std::make_unique<zqCEvent>();
    return answerEvents_[n].get();
}

bool KVORDocument::isInputIdle() const
{
    if (!handOver_.running)
        return true;
    if (handOver_.waitingForUi && !handOver_.mapCommandBusy && !handOver_.listMode)
        return true;
    return handOver_.answerPending && answerEvents_[2];
}

bool KVORDocument::isTurnStepIdle() const
{
    if (!handOver_.running)
        return false;
    if (handOver_.firstCommand == 1 || handOver_.battleRecord == 1)
        return true;
    return isInputIdle();
}

bool KVORDocument::isUiBusy() const
{
    if (services_.isMainSubWindowBusy && services_.isMainSubWindowBusy())
        return true;
    return mapCommandBusyFlag_ && mapCommandBusyFlag_->load() != 0;
}

void KVORDocument::reportThinkProgress(int percent, zqCEvent* event)
{
    if (handOver_.running == 1) {
        progressEvent_ = event;
        if (services_.reportThinkProgress)
            services_.reportThinkProgress(percent);
    } else if (event) {
        event->signal();
    }
}

void KVORDocument::beginThinkProgress(int side)
{
    thinkTotal_ = countValidTroops(side);
    thinkDone_ = 0;
    for (int i = 0; i < getTroopCount(side); ++i) {
        const TroopRecord& t = getTroop(side, i);
        thinkDone_ += t.IsActive() && t.HasActed();
    }
    thinkLast_ = 0;
}

void KVORDocument::stepThinkProgress()
{
    ++thinkDone_;
    if (thinkTotal_ <= 0)
        return;
    int p = std::min(100, thinkDone_ * 100 / thinkTotal_);
    if (p >= thinkLast_ + 4) {
        reportThinkProgress(p, nullptr);
        thinkLast_ = p;
    }
}

void KVORDocument::createHelperObjects()
{
    lists_ = std::make_unique<DocumentLists>();
    pillboxes_.clear();
    bridges_.clear();
    handOver_.firstCommand.store(0);
}

void KVORDocument::reserveTroopLists()
{
    for (int s = 0; s < 8; ++s)
        if (sideWeaponCapacity_[s] > 0)
            lists_->orderLists[s].reserve(size_t(sideWeaponCapacity_[s]));
    lists_->orderLists[8].reserve(100);
    lists_->extraB.reserve(500);
    pillboxes_.reserve(16384);
    bridges_.reserve(16384);
    if (storyFlag_)
        lists_->sideTroops[0].reserve(100);
}

void KVORDocument::destroyHelperObjects()
{
    // The lists object is emptied rather than dropped, so an access between
    // two games finds empty lists instead of no object.
    lists_ = std::make_unique<DocumentLists>();
    pillboxes_.clear();
    bridges_.clear();
    dirtyHexes_.clear();
}

void KVORDocument::releasePointLists()
{
    for (auto& list : pointLists_)
        std::vector<HexPos>().swap(list);
}

void KVORDocument::clearCommandList()
{
    commandList_.clear();
    handOver_.listMode.store(1);
    handOver_.listState.store(0);
}

void KVORDocument::resetCommandLists()
{
    commandList_.clear();
    clearHexMarks(0x2000);
    handOver_.listMode.store(0);
    handOver_.listState.store(0);
}

} // namespace ov::model
