// The document's hand-over with the turn thread and the screens: the stop
// request and answer events, the idle and busy tests, think progress, the
// dirty hexes, and the system messages handed to the text-data manager.
#include "model/document_services.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

using namespace ov::model;
using namespace ov::model::test;

namespace {

TEST(TurnHandOver, StopReleasesAWaitingTurnThreadWithOneAnswerPerEvent)
{
    auto doc = std::make_unique<KVORDocument>();
    EXPECT_TRUE(doc->turn().isTurnThreadDone()); // no thread object
    EXPECT_TRUE(doc->turn().stopTurnThread());

    TurnThreadFlags thread;
    doc->turn().setTurnThread(&thread);
    EXPECT_FALSE(doc->turn().isTurnThreadDone());
    zqCEvent* events[3];
    for (int n = 0; n < 3; ++n) {
        events[n] = doc->turn().makeAnswerEvent(n);
        ASSERT_NE(events[n], nullptr);
        events[n]->setAnswer(77);
    }
    EXPECT_EQ(doc->turn().makeAnswerEvent(1), events[1]); // made once
    EXPECT_EQ(doc->turn().makeAnswerEvent(3), nullptr);

    // The turn thread waits for a screen's answer on the third event.
    int waited = -1, answer = -1;
    std::thread turn([&] {
        waited = events[2]->wait(10000);
        answer = events[2]->answer();
    });
    HandOver& h = doc->turn().handOver();
    h.running = 1;
    h.waitingForUi = 1;
    h.answerPending = 1;
    h.endRequest = 1;
    h.endRequest2 = 1;
    EXPECT_FALSE(doc->turn().stopTurnThread()); // the thread has not finished yet
    turn.join();
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(events[0]->answer(), 0);
    EXPECT_EQ(events[0]->wait(0), 0);   // signalled once...
    EXPECT_EQ(events[0]->wait(0), 258); // ...and auto-reset
    EXPECT_EQ(thread.stopRequest.load(), 1);
    EXPECT_EQ(thread.stopRequest2.load(), 0);
    EXPECT_EQ(h.running + h.waitingForUi + h.answerPending + h.endRequest + h.endRequest2, 0);

    thread.finished = 1;
    EXPECT_TRUE(doc->turn().isTurnThreadDone());
    EXPECT_TRUE(doc->turn().stopTurnThread());
    doc.reset(); // the document going away stops the thread for good
    EXPECT_EQ(thread.stopRequest2.load(), 1);
}

TEST(TurnHandOver, IdleAndBusyTests)
{
    KVORDocument doc;
    HandOver& h = doc.turn().handOver();
    EXPECT_TRUE(doc.turn().isInputIdle());
    EXPECT_FALSE(doc.turn().isTurnStepIdle());
    h.running = 1;
    EXPECT_FALSE(doc.turn().isInputIdle());
    h.waitingForUi = 1;
    EXPECT_TRUE(doc.turn().isInputIdle());
    h.mapCommandBusy = 1;
    EXPECT_FALSE(doc.turn().isInputIdle());
    h.answerPending = 1; // an answer is pending, but nobody can receive it yet
    EXPECT_FALSE(doc.turn().isInputIdle());
    doc.turn().makeAnswerEvent(2);
    EXPECT_TRUE(doc.turn().isInputIdle());
    h.answerPending = 0;
    EXPECT_FALSE(doc.turn().isTurnStepIdle());
    h.battleRecord = 1;
    EXPECT_TRUE(doc.turn().isTurnStepIdle());

    EXPECT_FALSE(doc.isUiBusy());
    std::atomic<uint8_t> mapBusy{1};
    doc.turn().setMapCommandBusyFlag(&mapBusy);
    EXPECT_TRUE(doc.isUiBusy());
    mapBusy = 0;
    bool subWindowBusy = true;
    doc.services().isMainSubWindowBusy = [&] { return subWindowBusy; };
    EXPECT_TRUE(doc.isUiBusy());
    subWindowBusy = false;
    EXPECT_FALSE(doc.isUiBusy());
}

TEST(TurnHandOver, ThinkProgressAnswersAtOnceWhenNothingRuns)
{
    KVORDocument doc;
    std::vector<int> posted;
    doc.services().reportThinkProgress = [&](int p) { posted.push_back(p); };
    zqCEvent event;
    doc.reportThinkProgress(50, &event);
    EXPECT_EQ(event.wait(0), 0);
    EXPECT_TRUE(posted.empty());
    doc.reportThinkProgress(50, nullptr); // nothing to answer: no effect

    doc.turn().handOver().running = 1;
    doc.reportThinkProgress(60, &event);
    EXPECT_EQ(doc.turn().thinkProgressEvent(), &event);
    EXPECT_EQ(event.wait(0), 258); // the main window answers it later
    EXPECT_EQ(posted, std::vector<int>{60});

    // Stepping reports every 4 percent or more: 25 troops of 4 percent each.
    posted.clear();
    doc.sides().setTroopArray(0, 25);
    for (int i = 0; i < 25; ++i) {
        doc.sides().getTroop(0, i).presence = 1;
        doc.sides().getTroop(0, i).members[0] = 10;
    }
    doc.beginThinkProgress(0);
    for (int i = 0; i < 3; ++i)
        doc.stepThinkProgress();
    EXPECT_EQ(posted, (std::vector<int>{4, 8, 12}));
}

TEST(TurnHandOver, ClearedMarksMakeTheirHexesDirty)
{
    KVORDocument doc;
    doc.map().createMap(4, 3);
    doc.map().getHexMark(1, 1) = 0x2001;
    doc.map().getHexMark(2, 2) = 0x0001;
    doc.turn().handOver().listMode = 1;
    doc.turn().handOver().listState = 1;
    doc.resetCommandLists();
    EXPECT_EQ(doc.map().getHexMark(1, 1), 0x0001);
    EXPECT_TRUE(doc.map().isHexDirty(1, 1));
    EXPECT_FALSE(doc.map().isHexDirty(2, 2)); // nothing changed there
    EXPECT_FALSE(doc.map().isHexDirty(9, 9));
    EXPECT_EQ(doc.turn().handOver().listMode + doc.turn().handOver().listState, 0);
    doc.map().clearDirtyHexes();
    EXPECT_FALSE(doc.map().isHexDirty(1, 1));
}

} // namespace
