// Unlimited waits that end when the game stops.
#include "rules/screen_waits.h"

#include <chrono>
#include <thread>

namespace ov::rules {

// Waits with no time limit that end early once the game is stopping.
int SendRequestAndWaitNoLimit(KVORDocument& doc, ScreenLink& link, int number, intptr_t param)
{
    zqCEvent ev;
    ev.setAnswer(1);
    link.sendRequest(number, param, ev);
    for (;;) {
        // A zero wait first, so an answer already given is returned even while the game stops;
        // otherwise the stop path returns 1, the preset answer.
        if (ev.wait(0) == 0)
            return ev.answer();
        if (IsGameStopping(doc))
            return 1;
        if (ev.wait(34) == 0)
            return ev.answer();
    }
}

bool YieldWhileBusy(KVORDocument& doc, const std::function<bool()>& busy)
{
    while (busy()) {
        if (IsGameStopping(doc))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ov::rules
