// How the rules reach the screens: numbered requests that wait for an answer
// event, notices (screen_notes.h), and the scenario occurrences of the tactical screen's
// event manager. The engine window provides the real link; the recording
// link answers at once and keeps what was sent, for headless runs and tests.
#pragma once

#include "model/document_event.h"
#include "rules/framework/doc_adapter.h"
#include "rules/framework/screen_notes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov::rules {

using ov::model::zqCEvent;

class ScreenLink
{
public:
    virtual ~ScreenLink() = default;
    // The engine window's sub-window exists (requests can be answered at all).
    virtual bool hasSubWindow() const = 0;
    // Sends request `number`; the screen writes the answer word and signals.
    virtual void sendRequest(int number, intptr_t param, zqCEvent& answer) = 0;
    // A notice's numbered message and words, as Notify (screen_notes.h)
    // encodes a note; the rules hand over notes, never words.
    virtual void notify(int number, int p1, int p2) = 0;
    virtual void trigger(int occurrence, int a, int b, int c, int d) = 0;
    // The battle screen's hex command dialog after a special action or an
    // occupation (command, the acting troop, the hex); nothing by default.
    virtual void showHexCommand(int /*command*/, int /*code*/, int /*troop*/, int /*col*/, int /*row*/) {}
    // A move ended next to an enemy the side could not see: the tactical
    // screen's forecast window goes to display setting 0 and the heads-up
    // windows and the key-assignment frame are shown; nothing by default.
    virtual void showHiddenEnemy() {}
};

// Sends a request and waits for its answer. The event is tested first and
// then waited for in 34 ms slices; the sub-window's busy byte does not hold
// the wait back (the waiting thread may hold it itself). The wait gives up, answering 1 (not
// refused), when there is no sub-window or the game is stopping.
int SendRequestAndWait(KVORDocument& doc, ScreenLink& link, int number, intptr_t param);
// The game is stopping: the end request is set, the game no longer runs, or
// the turn thread has been asked to stop.
bool IsGameStopping(KVORDocument& doc);

// A link that answers every request at once and records everything.
class RecordingScreenLink : public ScreenLink
{
public:
    struct Entry
    {
        char kind; // 'R' request, 'N' notification, 'T' occurrence, 'H' hex command dialog,
                   // 'S' hidden-enemy screen change
        int number;
        int64_t a, b, c, d;
    };
    bool subWindow = true;
    bool answerNow = true; // false: leave requests unanswered (a screen that never answers)
    int answer = 1;
    std::vector<Entry> log;

    bool hasSubWindow() const override { return subWindow; }
    void sendRequest(int number, intptr_t param, zqCEvent& ev) override;
    void notify(int number, int p1, int p2) override { log.push_back({'N', number, p1, p2, 0, 0}); }
    void trigger(int occurrence, int a, int b, int c, int d) override
    {
        log.push_back({'T', occurrence, a, b, c, d});
    }
    void showHexCommand(int command, int code, int troop, int col, int row) override
    {
        log.push_back({'H', command, (int64_t(troop) << 16) | code, col, row, 0});
    }
    void showHiddenEnemy() override { log.push_back({'S', 0, 0, 0, 0, 0}); }
    std::string text() const;
};

} // namespace ov::rules
