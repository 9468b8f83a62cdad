// How the turn thread reaches the tactical screen in the program: its posts
// and sends go to the application window through the message emulation, and
// the application hands them to the current screen's OnMessage.
#pragma once

#include "rules/turn/turn_screens.h"

#include <functional>

namespace ov::tactics {

class AppTurnScreens : public ov::rules::TurnScreens
{
public:
    void post(uint32_t msg, intptr_t wparam, intptr_t lparam) override;
    void send(uint32_t msg, intptr_t wparam, intptr_t lparam) override;
    // The screen answers every request itself, so the turn thread's polled
    // waits always count.
    bool hasSubWindow() const override { return true; }
    // Scenario occurrences go to the tactical screen's event manager.
    void trigger(int occurrence, int a, int b, int c, int d) override
    {
        if (onTrigger)
            onTrigger(occurrence, a, b, c, d);
    }
    std::function<void(int, int, int, int, int)> onTrigger;
    // The battle screen's hex command dialog, for actions of the turn thread.
    void showHexCommand(int command, int code, int troop, int col, int row) override
    {
        if (onHexCommand)
            onHexCommand(command, code, troop, col, row);
    }
    std::function<void(int, int, int, int, int)> onHexCommand;
};

// Runs the application window's queued messages on the main thread for up
// to ms milliseconds (at least one pass): the pump of a game being shut down.
void PumpAppMessages(int ms);

}  // namespace ov::tactics
