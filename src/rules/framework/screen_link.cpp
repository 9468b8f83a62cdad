// Requests to the screens and the recording link.
#include "rules/framework/screen_link.h"

#include <cinttypes>
#include <cstdio>

namespace ov::rules {

bool IsGameStopping(KVORDocument& doc)
{
    auto& h = doc.turn().handOver();
    // The screen going away stops the turn thread (and clears the end
    // requests): a request it sent and the screen never took ends on that too.
    const ov::model::TurnThreadFlags* turn = doc.turn().getTurnThread();
    return h.endRequest.load() != 0 || h.endRequest2.load() != 0 || (turn && turn->stopRequest.load() != 0);
}

int SendRequestAndWait(KVORDocument& doc, ScreenLink& link, int number, intptr_t param)
{
    if (!link.hasSubWindow())
        return 1;
    zqCEvent ev;
    ev.setAnswer(1);
    link.sendRequest(number, param, ev);
    for (;;) {
        // The event first: an answer counts whatever the screen's busy byte
        // says (the map command thread holds that byte itself while it waits).
        if (ev.wait(0) == 0)
            return ev.answer();
        if (!link.hasSubWindow() || IsGameStopping(doc))
            return 1;
        if (ev.wait(34) == 0)
            return ev.answer();
    }
}

void RecordingScreenLink::sendRequest(int number, intptr_t param, zqCEvent& ev)
{
    log.push_back({'R', number, int64_t(param), 0, 0, 0});
    if (answerNow) {
        ev.setAnswer(answer);
        ev.signal();
    }
}

std::string RecordingScreenLink::text() const
{
    std::string out;
    char line[128];
    for (const Entry& e : log) {
        if (e.kind == 'R')
            std::snprintf(line, sizeof line, "request %d\n", e.number);
        else if (e.kind == 'N')
            std::snprintf(line, sizeof line, "notify %d %" PRId64 " %" PRId64 "\n", e.number, e.a, e.b);
        else if (e.kind == 'S')
            std::snprintf(line, sizeof line, "hidden enemy screens\n");
        else if (e.kind == 'H')
            std::snprintf(line, sizeof line, "hex command %d %" PRId64 " %" PRId64 "\n", e.number, e.b, e.c);
        else
            std::snprintf(line, sizeof line,
                          "occurrence %d %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", e.number, e.a,
                          e.b, e.c, e.d);
        out += line;
    }
    return out;
}

} // namespace ov::rules
